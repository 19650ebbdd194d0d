/*
 * Turns the declaration signals that reach the end of a DTD reading chain into declarations of the
 * target TDtdModel, and tracks the model's preparation status. ProcessSignal dispatches by signal
 * kind. Start signals set the context (internal or external subset) and the standalone value.
 * Declaration signals go to the Add methods, and skCompleted ends the subset with a cycle check
 * and a status change. Duplicate, invalid and recursive declarations are reported through Report
 * to the reader that sent the signal, while FContext, FStandalone, FSkipDeclarations and
 * FCycleFreeUpTo carry state from one signal to the next.
 */
#include "xml/dtd/dtd_model_builder.h"

#include "dom/dom_exceptions.h"
#include "dom/xml_rules.h"
#include "xml/dtd/dtd_model.h"
#include "xml/dtd/dtd_signals.h"

namespace velmora {

namespace {

constexpr const char* kInternalParserException = "Internal Parser Exception";

// Chooses the content type from a trimmed content specification: the exact words EMPTY and ANY,
// otherwise ctMixed whenever #PCDATA occurs anywhere, so "(#PCDATA|b)*" gives ctMixed and "(a,b?)"
// gives ctElementContent.
TDtdContentType ContentTypeOf(std::u16string_view model) {
  if (model == u"EMPTY") {
    return ctEmpty;
  }
  if (model == u"ANY") {
    return ctAny;
  }
  return model.find(u"#PCDATA") != std::u16string_view::npos ? ctMixed : ctElementContent;
}

} // namespace

// Returns the builder, not the model, to idle; a zero FCycleFreeUpTo makes the next cycle check
// look at every entity, and after construction this is the only place FSkipDeclarations is
// cleared.
void TXmlDtdModelBuilder::Reset() {
  FCycleFreeUpTo = 0;
  FContext = wfIdle;
  FStandalone = 2;
  FSkipDeclarations = false;
}

void TXmlDtdModelBuilder::BuildMixedModel(TDtdElementDecl* elementDecl,
                                          std::u16string_view contentModel) {
  velmora::BuildMixedModel(*elementDecl, contentModel);
}

void TXmlDtdModelBuilder::BuildChildrenModel(TDtdElementDecl* elementDecl,
                                             std::u16string_view contentModel) {
  velmora::BuildChildrenModel(*elementDecl, contentModel);
}

TDtdOrigin TXmlDtdModelBuilder::OriginOf(bool inParameterEntity) const {
  return FContext == wfExternalDtd || inParameterEntity ? orExternal : orInternal;
}

// Sending to the signal's reader leaves it to that reader's error handling whether reading goes
// on; without a reader, fatal kinds throw and all other kinds are dropped.
void TXmlDtdModelBuilder::Report(TXmlSignal& signal, TXmlErrorType kind,
                                 std::u16string_view snippet, const TextLocation* place) {
  TXmlErrorDetail detail;
  detail.Kind = kind;
  detail.Location = place ? place : &signal;
  detail.Snippet = snippet;
  if (TXmlCustomReader* origin = signal.Origin()) {
    origin->SendError(detail);
  } else if (SeverityOf(kind) == svFatal) {
    throw EParserException("Signal Processing Exception");
  }
}

void TXmlDtdModelBuilder::AddElementDecl(TXmlElementTypeDeclarationSignal& signal) {
  // Only the choice of content type uses the trimmed text; the model builders below are given the
  // untrimmed ContentSpec.
  const WideString model = trimWhiteSpace(signal.ContentSpec);
  const TDtdContentType contentType = ContentTypeOf(model);
  TDtdElementDecl* decl = nullptr;
  bool added = false;
  bool failed = false;
  // The model's AddElementDecl can throw for bad characters (added stays false, decl null), and
  // the model builders can throw for a malformed content model (added is true); both cases end as
  // failed.
  try {
    added = FModel->AddElementDecl(signal.DeclName, contentType, decl,
                                   OriginOf(signal.InParameterEntity));
    if (added && contentType == ctElementContent) {
      BuildChildrenModel(decl, signal.ContentSpec);
    } else if (added && contentType == ctMixed) {
      BuildMixedModel(decl, signal.ContentSpec);
    }
  } catch (const Exception&) {
    failed = true; // the declaration stays, without a model
  }
  if (added) {
    decl->SetPlace(signal);
  }
  signal.SetDtdObject(decl);
  // failed is checked first, so an invalid declaration is never also reported as a duplicate.
  if (failed) {
    Report(signal, ekInvalidElementDecl, signal.DeclName);
  } else if (!added) {
    Report(signal, ekDuplicateElementDecl, signal.DeclName);
  }
}

void TXmlDtdModelBuilder::AddAttributeDecl(TXmlAttributeDefinitionSignal& signal) {
  const std::vector<WideString> enumeration(signal.EnumTokens.begin(), signal.EnumTokens.end());
  TDtdAttributeDecl* decl = nullptr;
  if (!FModel->AddAttributeDecl(signal.ElemType, signal.AttrName, decl,
                                OriginOf(signal.InParameterEntity), signal.DefaultKind,
                                signal.AttrType, enumeration, signal.DefaultValue)) {
    signal.SetDtdObject(decl);
    Report(signal, ekDuplicateAttributeDecl, signal.AttrName);
    return;
  }
  decl->SetPlace(signal);
}

void TXmlDtdModelBuilder::AddEntityDecl(TXmlEntityDeclarationSignal& signal) {
  const WideString value = resolveCharRefs(signal.ValueText);
  TDtdEntityDecl* decl = nullptr;
  const bool added = FModel->AddEntityDecl(signal.DeclName, value, decl,
                                           OriginOf(signal.InParameterEntity), signal.DeclBaseUri,
                                           signal.NDataName, signal.SystemId, signal.PublicId);
  signal.SetDtdObject(decl);
  if (!added) {
    Report(signal, ekDuplicateEntityDecl, signal.DeclName);
    return;
  }
  decl->SetPlace(signal);
  // Whether it closes a cycle of references is asked once the subset is read: asked after
  // every declaration, a chain of references would be walked again each time.
}

void TXmlDtdModelBuilder::AddNotationDecl(TXmlNotationDeclarationSignal& signal) {
  TDtdNotationDecl* decl = nullptr;
  if (!FModel->AddNotationDecl(signal.DeclName, signal.PublicId, decl,
                               OriginOf(signal.InParameterEntity), signal.SystemId)) {
    signal.SetDtdObject(decl);
    Report(signal, ekDuplicateNotationDecl, signal.DeclName);
    return;
  }
  decl->SetPlace(signal);
}

void TXmlDtdModelBuilder::SkipAfterExternalReference() {
  if (FContext != wfInternalDtd) {
    throw EParserException(kInternalParserException);
  }
  // A standalone document may not depend on what it does not contain: its declarations
  // all count. Any other may, so nothing after the reference is taken.
  if (FStandalone == 0) {
    // In the standalone case declarations keep being taken, and only the status records that a
    // parameter entity went unread.
    FModel->SetPrepStatus(psExtSubsetUnread);
  } else {
    // FSkipDeclarations survives Complete, so the declarations of an external subset read
    // afterwards are dropped too, until Reset.
    FSkipDeclarations = true;
    FModel->SetPrepStatus(psIncomplete);
  }
}

void TXmlDtdModelBuilder::ReportNewCycles(TXmlSignal& signal) {
  // Worked: if the internal subset made keys 1 to 5, FCycleFreeUpTo becomes 5 after it, and the
  // check after the external subset looks only at cycles holding a key of 6 or above, so no cycle
  // is reported twice.
  const std::vector<TDtdEntityDecl*> closing = FModel->EntitiesClosingCycles(FCycleFreeUpTo);
  FCycleFreeUpTo = FModel->LastKey();
  for (TDtdEntityDecl* entity : closing) {
    Report(signal, ekRecursiveEntity, entity->GetName(), &entity->Place());
  }
}

void TXmlDtdModelBuilder::Complete(TXmlSignal& signal) {
  if (FContext == wfInternalDtd || FContext == wfExternalDtd) {
    ReportNewCycles(signal);
  }
  if (FContext == wfInternalDtd) {
    // A status already lowered to psIncomplete or psExtSubsetUnread by an unread reference is
    // kept.
    if (FModel->PrepStatus() == psInProgress) {
      FModel->SetPrepStatus(psIntSubsetComplete);
    }
  } else if (FContext == wfExternalDtd) {
    FModel->SetPrepStatus(psComplete);
  } else {
    throw EParserException(kInternalParserException);
  }
  FContext = wfIdle;
  FStandalone = 2;
}

void TXmlDtdModelBuilder::ProcessSignal(TXmlSignal& signal) {
  if (!FModel) {
    return;
  }
  switch (signal.Kind()) {
  case skElementTypeDeclaration:
    if (!FSkipDeclarations) {
      AddElementDecl(static_cast<TXmlElementTypeDeclarationSignal&>(signal));
    }
    return;
  case skAttributeDefinition:
    if (!FSkipDeclarations) {
      AddAttributeDecl(static_cast<TXmlAttributeDefinitionSignal&>(signal));
    }
    return;
  case skEntityDeclaration:
    if (!FSkipDeclarations) {
      AddEntityDecl(static_cast<TXmlEntityDeclarationSignal&>(signal));
    }
    return;
  case skNotationDeclaration:
    if (!FSkipDeclarations) {
      AddNotationDecl(static_cast<TXmlNotationDeclarationSignal&>(signal));
    }
    return;
  case skPEReferenceFound:
    if (FContext == wfInternalDtd) {
      FModel->SetHasIntSubsetPERefs(true);
    }
    return;
  case skExternalPEReference:
    SkipAfterExternalReference();
    return;
  case skStartExtDtd: {
    const TDtdPrepStatus status = FModel->PrepStatus();
    // Other statuses, such as psIncomplete, psExtSubsetUnread or psAborted, are left as they are
    // while the external subset is read; Complete then sets psComplete regardless.
    if (status == psUnprepared || status == psIntSubsetComplete || status == psComplete ||
        status == psNoDeclarations) {
      FModel->SetPrepStatus(psInProgress);
    }
    FModel->SetExtSubsetSystemId(static_cast<TXmlStartExtDtdSignal&>(signal).SystemId);
    FContext = wfExternalDtd;
    return;
  }
  case skStartIntDtd: {
    const auto& start = static_cast<TXmlStartIntDtdSignal&>(signal);
    FModel->SetPrepStatus(psInProgress);
    FModel->SetIntSubsetSystemId(start.SystemId);
    FStandalone = start.DeclaredStandalone;
    FContext = wfInternalDtd;
    return;
  }
  case skCompleted:
    Complete(signal);
    return;
  case skAborted:
    // Only the builder's state is reset; the model keeps whatever was declared before the abort.
    Reset();
    return;
  default:
    // Signals allowed in a DTD context but not handled here pass silently; any other kind means
    // the chain delivered a signal the builder cannot take.
    if ((signal.AllowedContexts() & kDtdContext) == 0) {
      throw EParserException(kInternalParserException);
    }
    return;
  }
}

} // namespace velmora
