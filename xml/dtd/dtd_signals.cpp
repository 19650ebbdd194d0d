/*
 * Checks each DTD signal's fields against the XML rules for names, literals and values, and clones
 * the signals for another reader. Each TestWellformedness stops at the first rule that fails and
 * leaves only that fault, with the offending text or the declaration name as snippet. So the order
 * of the tests decides which fault a declaration with several problems reports. Each CloneSignal
 * builds the copy from the source's location and the new origin. It then passes every view field
 * through the clone's own Keep and assigns flags and codes directly, so a view field added to a
 * class needs the same step here.
 */
#include "xml/dtd/dtd_signals.h"

#include "dom/parse_errors.h"
#include "dom/xml_rules.h"
#include "xml/dtd/element_cm_tokenizer.h"

namespace velmora {

namespace {

// The identifiers of a declaration: a system literal and public-identifier characters.
void TestExternalId(std::u16string_view publicId, std::u16string_view systemId,
                    TSignalFault& fault) {
  // The system literal is tested first, so when both identifiers are bad only ekInvalidSystemId is
  // reported, with the system identifier as snippet.
  if (!conformsToSystemLiteralChars(systemId)) {
    fault.Set(ekInvalidSystemId, systemId);
  } else if (!conformsToPubidChars(publicId)) {
    fault.Set(ekInvalidPublicId, publicId);
  }
}

} // namespace

// The start of a subset.

void TXmlStartExtDtdSignal::TestWellformedness(TSignalFault& fault) const {
  // Encoding and version are optional, so an empty one passes; when both are bad, the encoding
  // fault wins. ActualEncoding is not tested.
  if (!DeclaredEncoding.empty() && !conformsToEncName(DeclaredEncoding)) {
    fault.Set(ekInvalidEncodingName, DeclaredEncoding);
  } else if (!DeclaredVersion.empty() && !conformsToVersionNum(DeclaredVersion)) {
    fault.Set(ekInvalidVersion, DeclaredVersion);
  }
}

std::unique_ptr<TXmlSignal> TXmlStartExtDtdSignal::CloneSignal(TXmlCustomReader* origin) const {
  auto clone = std::make_unique<TXmlStartExtDtdSignal>(*this, origin);
  clone->DeclaredEncoding = clone->Keep(DeclaredEncoding);
  clone->ActualEncoding = clone->Keep(ActualEncoding);
  clone->PublicId = clone->Keep(PublicId);
  clone->SystemId = clone->Keep(SystemId);
  clone->DeclaredVersion = clone->Keep(DeclaredVersion);
  return clone;
}

std::unique_ptr<TXmlSignal> TXmlStartIntDtdSignal::CloneSignal(TXmlCustomReader* origin) const {
  auto clone = std::make_unique<TXmlStartIntDtdSignal>(*this, origin);
  clone->SystemId = clone->Keep(SystemId);
  // DeclaredStandalone is a plain code and is assigned; SystemId is the only view in this signal.
  clone->DeclaredStandalone = DeclaredStandalone;
  return clone;
}

// Element types and their attributes.

void TXmlElementTypeDeclarationSignal::TestWellformedness(TSignalFault& fault) const {
  // A bad name ends the test, so the content model of a misnamed element is not checked.
  if (!conformsToName(DeclName)) {
    fault.Set(ekInvalidElementDeclName, DeclName);
    return;
  }
  // TestContentModel resets the fault and then holds the model's first fault, e.g. "(a,b|c)" fails
  // at "|".
  TestContentModel(ContentSpec, fault);
}

std::unique_ptr<TXmlSignal>
TXmlElementTypeDeclarationSignal::CloneSignal(TXmlCustomReader* origin) const {
  auto clone = std::make_unique<TXmlElementTypeDeclarationSignal>(*this, origin);
  clone->ContentSpec = clone->Keep(ContentSpec);
  clone->DeclName = clone->Keep(DeclName);
  clone->InParameterEntity = InParameterEntity;
  return clone;
}

void TXmlAttributeDefinitionSignal::TestWellformedness(TSignalFault& fault) const {
  if (!conformsToName(AttrName)) {
    fault.Set(ekInvalidAttDefName, AttrName);
    return;
  }
  if (!conformsToName(ElemType)) {
    fault.Set(ekInvalidAttDefElementType, ElemType);
    return;
  }
  for (std::u16string_view token : EnumTokens) {
    // NOTATION values must be Names, while enumerated values need only be Nmtokens, so "(1a)"
    // passes as an enumeration but fails as a NOTATION type; the first bad token is reported.
    if (AttrType == atNotation ? !conformsToName(token) : !conformsToNmtoken(token)) {
      fault.Set(AttrType == atNotation ? ekInvalidNotationToken : ekInvalidEnumToken, token);
      return;
    }
  }
  TestAttValueText(DefaultValue, fault);
}

std::unique_ptr<TXmlSignal>
TXmlAttributeDefinitionSignal::CloneSignal(TXmlCustomReader* origin) const {
  auto clone = std::make_unique<TXmlAttributeDefinitionSignal>(*this, origin);
  clone->AttrName = clone->Keep(AttrName);
  clone->AttrType = AttrType;
  clone->DefaultKind = DefaultKind;
  clone->DefaultValue = clone->Keep(DefaultValue);
  // The clone's constructor copies only the base, so its vector starts empty and is refilled
  // through Keep in the source's order.
  clone->EnumTokens.reserve(EnumTokens.size());
  for (std::u16string_view token : EnumTokens) {
    clone->EnumTokens.push_back(clone->Keep(token));
  }
  clone->ElemType = clone->Keep(ElemType);
  clone->InParameterEntity = InParameterEntity;
  return clone;
}

// Entities and notations.

void TXmlEntityDeclarationSignal::TestWellformedness(TSignalFault& fault) const {
  if (!conformsToName(DeclName)) {
    fault.Set(ekInvalidEntityDeclName, DeclName);
    return;
  }
  // An empty value skips this test, which lets an external entity without value text reach the
  // identifier checks.
  if (!ValueText.empty() && !conformsToEntityValueChars(ValueText)) {
    fault.Set(ekInvalidEntityValue, ValueText);
    return;
  }
  // The value's character references are resolved when the entity is declared.
  TestCharRefs(ValueText, fault);
  // TestCharRefs reports through the same fault, so its outcome is read from fault.Kind; both
  // tests above return on failure, so any fault here is its own.
  if (fault.Kind != ekNone) {
    return;
  }
  // A value together with a public id, system id or NDATA name is reported against DeclName rather
  // than the conflicting text; e.g. value "x" with system id "a.dtd" gives
  // ekEntityValueAndExternalId.
  if (!ValueText.empty() && (!PublicId.empty() || !SystemId.empty() || !NDataName.empty())) {
    fault.Set(ekEntityValueAndExternalId, DeclName);
  } else {
    TestExternalId(PublicId, SystemId, fault);
    // The NDATA name is tested only when it is non-empty and both identifiers passed.
    if (fault.Kind == ekNone && !NDataName.empty() && !conformsToName(NDataName)) {
      fault.Set(ekInvalidNDataName, NDataName);
    }
  }
}

std::unique_ptr<TXmlSignal>
TXmlEntityDeclarationSignal::CloneSignal(TXmlCustomReader* origin) const {
  auto clone = std::make_unique<TXmlEntityDeclarationSignal>(*this, origin);
  clone->DeclBaseUri = clone->Keep(DeclBaseUri);
  clone->ValueText = clone->Keep(ValueText);
  clone->PublicId = clone->Keep(PublicId);
  clone->NDataName = clone->Keep(NDataName);
  clone->DeclName = clone->Keep(DeclName);
  clone->SystemId = clone->Keep(SystemId);
  clone->InParameterEntity = InParameterEntity;
  return clone;
}

// Same order as general entities, without the character-reference test and the NDATA check, for
// which this signal has no field.
void TXmlParameterEntityDeclarationSignal::TestWellformedness(TSignalFault& fault) const {
  if (!conformsToName(DeclName)) {
    fault.Set(ekInvalidPEDeclName, DeclName);
  } else if (!ValueText.empty() && !conformsToEntityValueChars(ValueText)) {
    fault.Set(ekInvalidPEValue, ValueText);
  } else if (!ValueText.empty() && (!PublicId.empty() || !SystemId.empty())) {
    fault.Set(ekPEValueAndExternalId, DeclName);
  } else {
    TestExternalId(PublicId, SystemId, fault);
  }
}

std::unique_ptr<TXmlSignal>
TXmlParameterEntityDeclarationSignal::CloneSignal(TXmlCustomReader* origin) const {
  auto clone = std::make_unique<TXmlParameterEntityDeclarationSignal>(*this, origin);
  clone->DeclBaseUri = clone->Keep(DeclBaseUri);
  clone->DeclName = clone->Keep(DeclName);
  clone->ValueText = clone->Keep(ValueText);
  clone->PublicId = clone->Keep(PublicId);
  clone->SystemId = clone->Keep(SystemId);
  return clone;
}

void TXmlNotationDeclarationSignal::TestWellformedness(TSignalFault& fault) const {
  if (!conformsToName(DeclName)) {
    fault.Set(ekInvalidNotationDeclName, DeclName);
    return;
  }
  TestExternalId(PublicId, SystemId, fault);
}

std::unique_ptr<TXmlSignal>
TXmlNotationDeclarationSignal::CloneSignal(TXmlCustomReader* origin) const {
  auto clone = std::make_unique<TXmlNotationDeclarationSignal>(*this, origin);
  clone->DeclName = clone->Keep(DeclName);
  clone->PublicId = clone->Keep(PublicId);
  clone->SystemId = clone->Keep(SystemId);
  clone->InParameterEntity = InParameterEntity;
  return clone;
}

// Parameter-entity references.

void TXmlExternalPEReferenceSignal::TestWellformedness(TSignalFault& fault) const {
  if (!conformsToName(RefName)) {
    fault.Set(ekInvalidPEName, RefName);
  }
}

std::unique_ptr<TXmlSignal>
TXmlExternalPEReferenceSignal::CloneSignal(TXmlCustomReader* origin) const {
  auto clone = std::make_unique<TXmlExternalPEReferenceSignal>(*this, origin);
  clone->RefName = clone->Keep(RefName);
  return clone;
}

std::unique_ptr<TXmlSignal>
TXmlPEReferenceFoundSignal::CloneSignal(TXmlCustomReader* origin) const {
  // The signal has no fields beyond the base, so copying the source's location and taking the new
  // origin is the whole clone.
  return std::make_unique<TXmlPEReferenceFoundSignal>(*this, origin);
}

} // namespace velmora
