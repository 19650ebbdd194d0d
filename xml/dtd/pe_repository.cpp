/*
 * Holds parameter-entity declarations by name and hands out their replacement text. The Add
 * methods check each declaration and store it through Declare, which keeps the first one for a
 * name. Internal values have their character references resolved when added. An external entity is
 * read through the owner reader on the first GetPE that allows loading, and its text and error are
 * kept, so later calls reuse them without reading again.
 */
#include "xml/dtd/pe_repository.h"

#include "dom/dom_exceptions.h"
#include "dom/uri_rules.h"
#include "dom/xml_rules.h"
#include "runtime/exceptions.h"
#include "xml/signals/handlers.h"

namespace velmora {

namespace {

[[noreturn]] void RaiseInvalidCharacter() {
  throw EInvalid_Character_Err(dom_messages::kInvalidCharacter);
}

} // namespace

TDomPERepository::TDomPERepository(TXmlCustomReader* owner) : FOwner(owner) {
  // Every external read goes through the owner, so a repository without one is refused at
  // construction.
  if (!owner) {
    throw EAccessViolation("AOwner not specified.");
  }
}

TDomPERepository::~TDomPERepository() = default;

void TDomPERepository::LoadExternalPE(std::u16string_view baseUri, const WideString& publicId,
                                      TXmlErrorType& kind, WideString& text,
                                      const WideString& systemId) {
  FOwner->ReadExternalEntity(baseUri, publicId, kind, text, systemId);
}

void TDomPERepository::Clear() {
  FEntities.clear();
}

TXmlErrorType TDomPERepository::GetPE(std::u16string_view name, bool loadExternal,
                                      TPEReplacement& replacement) {
  replacement = TPEReplacement();
  if (!conformsToName(name)) {
    return ekInvalidPEName;
  }
  const auto found = FEntities.find(name);
  if (found == FEntities.end()) {
    return ekUndeclaredPE;
  }
  TDomPEInfoObject& entity = *found->second;
  if (entity.FEntityKind == pekExternal) {
    if (!entity.FUpdateAttempted) {
      // Returned without marking the attempt, so a later call that allows loading still reads the
      // entity.
      if (!loadExternal) {
        return ekResourceNotFound;
      }
      // Marked before the read, so a failed read is not retried on later calls.
      entity.FUpdateAttempted = true;
      try {
        LoadExternalPE(entity.FBaseUri, entity.FPublicId, entity.FUpdateError, entity.FValue,
                       entity.FSystemId);
      } catch (const ENot_Found_Err&) {
        // An implementation without a resource resolver finds nothing.
        entity.FUpdateError = ekResourceNotFound;
        entity.FValue.clear();
      }
    }
    // A kept error that is not a warning is returned alone, with the replacement left empty by the
    // reset above.
    if (SeverityOf(entity.FUpdateError) != svWarning) {
      return entity.FUpdateError;
    }
    replacement.IsExternal = true;
    replacement.PublicId = entity.FPublicId;
    // If the system id cannot be resolved against the declaration's base, it is handed on as
    // declared.
    if (!resolveUri(entity.FBaseUri, entity.FSystemId, replacement.SystemId)) {
      replacement.SystemId = entity.FSystemId;
    }
  }
  replacement.Value = entity.FValue;
  return entity.FEntityKind == pekExternal ? entity.FUpdateError : ekNone;
}

TDomPEInfoObject* TDomPERepository::Declare(std::u16string_view name, TDomPEKind kind) {
  if (!conformsToName(name)) {
    RaiseInvalidCharacter();
  }
  // A repeated name returns nullptr and leaves the earlier declaration in place.
  if (FEntities.find(name) != FEntities.end()) {
    return nullptr;
  }
  auto entity = std::make_unique<TDomPEInfoObject>(this, WideString(name), kind);
  TDomPEInfoObject* const result = entity.get();
  FEntities.emplace(result->FName, std::move(entity));
  return result;
}

bool TDomPERepository::AddInternalPE(std::u16string_view name, std::u16string_view value) {
  WideString resolved;
  try {
    // Resolved before Declare, so a bad reference throws without declaring the name, even when the
    // name is already taken.
    resolved = resolveCharRefs(value);
  } catch (const EConvertError&) {
    RaiseInvalidCharacter();
  }
  TDomPEInfoObject* const entity = Declare(name, pekInternal);
  if (!entity) {
    return false;
  }
  entity->FValue = std::move(resolved);
  return true;
}

bool TDomPERepository::AddExternalPE(std::u16string_view name, std::u16string_view baseUri,
                                     std::u16string_view systemId, std::u16string_view publicId) {
  // Checked before declaring, so bad identifiers throw and leave no entry; the text itself is read
  // later by GetPE.
  if (!conformsToSystemLiteralChars(systemId) || !conformsToPubidChars(publicId)) {
    RaiseInvalidCharacter();
  }
  TDomPEInfoObject* const entity = Declare(name, pekExternal);
  if (!entity) {
    return false;
  }
  entity->FBaseUri = baseUri;
  entity->FSystemId = systemId;
  entity->FPublicId = publicId;
  return true;
}

} // namespace velmora
