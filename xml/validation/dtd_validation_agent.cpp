/*
 * Answers the document's questions about its DTD from the model in FModel, adds declared default
 * attributes, and fills entity references with the nodes of their replacement text.
 * PrepareDtdModel calls Clear and then refills FModel from the doctype; until then, lookups find
 * only what Clear left. The three expansion entry points all go through FillReference.
 * FillReference works through nested references with an explicit stack, calls FillOne for each
 * one, charges characters and nodes to the expansion budget, and leaves the result read-only.
 * ExpandDocument sets FSkipExternal only for its own duration, and FillOne reads that flag to
 * leave unread external entities empty.
 */
#include "xml/validation/dtd_validation_agent.h"

#include "dom/document.h"
#include "dom/element.h"
#include "dom/other_nodes.h"
#include "dom/parse_errors.h"
#include "dom/uri_rules.h"
#include "dom/xml_rules.h"
#include "runtime/streams.h"
#include "dom/parse_errors.h"
#include "xml/canonical/xml_escape.h"
#include "xml/codecs/utf_codecs.h"
#include "xml/dtd/dtd_model_parser.h"
#include "xml/input/input_sources.h"
#include "xml/parser/xml_to_dom_parser.h"
#include "xml/validation/plain_document.h"

namespace velmora {

namespace {

// Children are taken from the last one backwards, and each is detached before it is freed, so the
// node never holds a freed child.
void FreeChildren(TDomNode* node) {
  while (TDomNode* child = node->lastChild()) {
    node->removeChild(child);
    child->Free();
  }
}

} // namespace

// Every method dereferences FDocument, so a null document is refused here rather than failing
// later.
TDtdValidationAgent::TDtdValidationAgent(TDomDocument* document) : FDocument(document) {
  if (!document) {
    throw ENot_Supported_Err(dom_messages::kNotSupported);
  }
}

TDtdValidationAgent::~TDtdValidationAgent() = default;

TDomImplementation* TDtdValidationAgent::Implementation() const {
  return FDocument->implementation();
}

// The flag is reset with the model, so an emptied model never counts as one prepared with external
// reading.
void TDtdValidationAgent::Clear() {
  FModel.Reset();
  FPreparedReadingExternal = false;
  FIds.Clear();
  FIdRefs.clear();
  FReportedRefs.clear();
}

TDtdAttributeDecl* TDtdValidationAgent::FindAttributeDecl(std::u16string_view elementType,
                                                          std::u16string_view attrName) const {
  return FModel.FindAttributeDecl(elementType, attrName);
}

TDtdElementDecl* TDtdValidationAgent::FindElementDecl(std::u16string_view name) const {
  return FModel.FindElementDecl(name);
}

TDtdEntityDecl* TDtdValidationAgent::FindEntityDecl(std::u16string_view name) const {
  return FModel.FindEntityDecl(name);
}

TDtdNotationDecl* TDtdValidationAgent::FindNotationDecl(std::u16string_view name) const {
  return FModel.FindNotationDecl(name);
}

// An undeclared element answers ctAny, the same as when the document has no declarations.
TDtdContentType TDtdValidationAgent::ContentType(std::u16string_view elementType) const {
  const TDtdElementDecl* decl = FModel.FindElementDecl(elementType);
  return decl ? decl->ContentType() : ctAny;
}

// With no doctype the rules apply. With an external identifier, they apply only when
// xmlStandalone() reports 0. With an internal subset only, they apply unless that subset uses
// parameter-entity references: a subset holding %p; gives false.
bool TDtdValidationAgent::StandaloneRulesApply() const {
  const TDomNode* node = FDocument->doctype();
  if (!node) {
    return true;
  }
  const auto* doctype = static_cast<const TDomDocumentTypeDecl*>(node);
  if (!doctype->systemId().empty() || !doctype->publicId().empty()) {
    return FDocument->xmlStandalone() == 0;
  }
  return !FModel.HasIntSubsetPERefs();
}

// Read-only is lifted only for the insertion, so defaults also reach elements inside filled entity
// content. It is restored on both paths, and the attribute is freed if the element did not take
// it. The result is always true.
bool TDtdValidationAgent::AddDefault(TDomElement* element, const TDtdAttributeDecl& decl,
                                     const WideString& value) {
  // The value is stored as a literal, like every attribute value: normalizing it again
  // gives the normalized default back.
  auto* attr = new TDomAttr(FDocument, false, decl.GetName());
  attr->takeValue(Escaped(value, esAttributeLiteral));
  const bool readOnly = element->isReadOnly();
  element->setReadOnly(false);
  try {
    element->setAttributeNode(attr);
  } catch (...) {
    element->setReadOnly(readOnly);
    attr->Free();
    throw;
  }
  element->setReadOnly(readOnly);
  return true;
}

// Only declarations with a dfValue or dfFixed default count, and only when the element lacks that
// attribute. A default that fails to normalize is skipped and makes the result false, but the
// remaining declarations are still applied.
bool TDtdValidationAgent::AddDefaultAttributes(TDomElement* element) {
  const TDtdAttDeclCollection* collection = FModel.FindAttListDecl(element->nodeName());
  if (!collection) {
    return true;
  }
  bool result = true;
  for (int i = 0; i < collection->Count(); ++i) {
    const TDtdAttributeDecl* decl = collection->Item(i);
    if ((decl->DefaultKind() != dfValue && decl->DefaultKind() != dfFixed) ||
        element->getAttributeNode(decl->GetName())) {
      continue;
    }
    WideString value;
    TXmlErrorType kind = ekNone;
    NormalizeDefaultValue(decl, value, kind);
    if (IsWarningKind(kind)) {
      AddDefault(element, *decl, value);
    } else {
      result = false;
    }
  }
  return result;
}

// Created on first use and reused for every fragment. The DOM implementation is set again on each
// call, so the parser follows the document's current one.
TXmlToDomParser& TDtdValidationAgent::FragmentParser() {
  if (!FFragmentParser) {
    FFragmentParser.reset(new TXmlToDomParser);
  }
  FFragmentParser->SetDOMImpl(Implementation());
  return *FFragmentParser;
}

// The text is handed over as raw UTF-16LE bytes, so the stream length is in bytes: 5 characters
// give 10 bytes. The parsed nodes land in a fragment, and appending the fragment moves them into
// target. The fragment is freed on success and on failure alike.
void TDtdValidationAgent::ParseInto(std::u16string_view text, TDomNode* target,
                                    const WideString& sourceUri) {
  auto* fragment = new TDomDocumentFragment(FDocument);
  try {
    TXmlToDomParser& parser = FragmentParser();
    TMemoryStream stream(text.data(), static_cast<int64_t>(text.size() * sizeof(char16_t)));
    TXmlSimpleInputSource source(&stream, WideString(), sourceUri, parser.BufferSize(),
                                 TUTF16LECodec::ClassRef(), 0, 0, 0, 0, 1, bdNone);
    parser.ParseFragmentInto(&source, fragment);
    target->appendChild(fragment);
  } catch (...) {
    fragment->Free();
    throw;
  }
  fragment->Free();
}

// Old children are dropped first, so a refill never duplicates content. When external entities are
// skipped, an unresolved external parsed entity stays empty and counts as success.
TXmlErrorType TDtdValidationAgent::FillOne(TDomEntityReference* ref) {
  ref->setReadOnly(false);
  FreeChildren(ref);
  const std::u16string_view name = ref->nodeName();
  if (FSkipExternal) {
    const TDtdEntityDecl* decl = FModel.FindEntityDecl(name);
    if (decl && decl->IsExternal() && decl->IsParsed() && !decl->Resolved()) {
      return ekNone;
    }
  }
  WideString text;
  uint64_t key = 0;
  bool isExternal = false;
  const TXmlErrorType kind = GetReplacementText(name, text, key, isExternal);
  if (!IsWarningKind(kind)) {
    return kind;
  }
  // One node plus the text length is charged before any nodes are built; an exhausted budget stops
  // the fill.
  if (!Charge(text.size(), 1)) {
    return LimitReached();
  }
  // A predefined entity such as amp becomes a single one-character text node. Plain text becomes
  // one text node, or no node when it is empty.
  if (const char16_t c = predefinedEntityChar(name); c != 0) {
    ref->appendChild(new TDomText(FDocument, WideString(1, c)));
  } else if (IsPlainReplacementText(text)) {
    if (!text.empty()) {
      ref->appendChild(new TDomText(FDocument, std::move(text)));
    }
  } else {
    try {
      // The text of an external entity is read as its own file, whose problems name it.
      const TDtdEntityDecl* decl = isExternal ? FModel.FindEntityDecl(name) : nullptr;
      ParseInto(text, ref, decl ? decl->ResolvedSystemId() : WideString());
    } catch (const Exception&) {
      // A parse failure drops whatever was appended before it, and only the kind is returned, not
      // the exception.
      FreeChildren(ref);
      return ekMalformedReplacementText;
    }
  }
  return kind;
}

// The pending list is LIFO, so nesting is filled depth first, and each nested reference carries
// its parent's depth plus one. Going beyond MaxEntityDepth ends the fill with the limit's kind.
TXmlErrorType TDtdValidationAgent::FillReference(TDomEntityReference* ref) {
  TBudgetScope scope(*this);
  struct TPending {
    TDomEntityReference* Ref;
    size_t Depth;
  };
  std::vector<TPending> pending{{ref, 0}};
  TXmlErrorType result = ekNone;
  while (!pending.empty() && IsWarningKind(result)) {
    const TPending item = pending.back();
    pending.pop_back();
    if (item.Depth > Limits().MaxEntityDepth) {
      result = LimitReached();
      break;
    }
    const TXmlErrorType kind = FillOne(item.Ref);
    // A failure always replaces the result. A warning is kept only if nothing was recorded before
    // it, and the loop stops at the first failure.
    if (!IsWarningKind(kind) || result == ekNone) {
      result = kind;
    }
    size_t nodes = 0;
    // Every node now under this reference is counted and charged as one batch, and the nested
    // references found are queued.
    for (TDomNode* n = item.Ref->firstChild(); n; n = NextInSubtree(n, item.Ref)) {
      ++nodes;
      if (n->nodeType() == nkEntityReference) {
        pending.push_back({static_cast<TDomEntityReference*>(n), item.Depth + 1});
      }
    }
    if (!Charge(0, nodes)) {
      result = LimitReached();
    }
  }
  const bool failed = !IsWarningKind(result);
  // On failure, the whole tree under the top reference is dropped, nested fills included, so a
  // failed reference is left empty.
  if (failed) {
    ref->setReadOnly(false);
    FreeChildren(ref);
  }
  for (TDomNode* n = ref->firstChild(); n; n = NextInSubtree(n, ref)) {
    n->setReadOnly(true);
  }
  ref->setReadOnly(true);
  return result;
}

TXmlErrorType TDtdValidationAgent::ExpandEntityReference(TDomEntityReference* entityRef) {
  return FillReference(entityRef);
}

// The first failing reference's kind and node are the ones kept. Later failures are ignored, but
// those references are still filled.
TXmlErrorType TDtdValidationAgent::ExpandEntityReferences(TDomNode* node,
                                                          TDomEntityReference** failed) {
  TBudgetScope scope(*this);
  TXmlErrorType result = ekNone;
  for (TDomNode* n = node; n;) {
    Budget()->GrantNode();
    if (n->nodeType() != nkEntityReference) {
      n = NextInSubtree(n, node);
      continue;
    }
    auto* ref = static_cast<TDomEntityReference*>(n);
    const TXmlErrorType kind = FillReference(ref);
    if (!IsWarningKind(kind) && IsWarningKind(result)) {
      result = kind;
      if (failed) {
        *failed = ref;
      }
    }
    n = NextInSubtree(n, node, true);
  }
  return result;
}

bool TDtdValidationAgent::ReportValidityError(TXmlErrorType errorKind, TDtdObject* dtdObject,
                                              TDomNode* node, std::u16string_view snippet,
                                              std::u16string_view clue) {
  // A record about a declaration alone is placed where the declaration stands.
  const TTextPlace* place = dtdObject && !node ? &dtdObject->Place() : nullptr;
  const TDomError error(errorKind, dtdObject, node, WideString(snippet), WideString(clue), place);
  if (TDomImplementation* implementation = Implementation()) {
    return implementation->handleError(this, &error);
  }
  // With no implementation to ask, processing goes on unless the error is fatal.
  return error.Severity() != svFatal;
}

bool TDtdValidationAgent::ExpandDocument(uint8_t options) {
  TBudgetScope scope(*this);
  const bool skipExternal = FSkipExternal;
  // TRestore puts the caller's FSkipExternal back on every exit, including early returns and
  // exceptions.
  FSkipExternal = (options & eoReadExternal) == 0;
  struct TRestore {
    bool& Flag;
    bool Value;
    ~TRestore() { Flag = Value; }
  } restore{FSkipExternal, skipExternal};
  TDomElement* root = FDocument->documentElement();
  bool sound = true;
  const auto report = [&](TXmlErrorType kind, TDtdObject* object, TDomNode* node,
                          std::u16string_view snippet) {
    const bool go =
        ReportValidityError(kind, object, node, snippet,
                            kind == ekRecursiveEntity ? FailureClue() : std::u16string_view());
    // sound turns false once any report says stop or any kind is fatal; the walk itself continues
    // only while reports say go.
    sound = sound && go && SeverityOf(kind) != svFatal;
    return go;
  };
  // Declared defaults are checked before the tree, and a stop there ends the operation before any
  // node is touched.
  if (!CheckDefaultValues([&](TXmlErrorType kind, TDtdAttributeDecl* decl,
                              std::u16string_view part) {
        return report(kind, decl, nullptr, part);
      })) {
    return false;
  }
  for (TDomNode* n = root; n;) {
    Budget()->GrantNode();
    if (n->nodeType() == nkEntityReference) {
      // Filled with everything inside, unless an enclosing reference filled it.
      const bool filled = n->isReadOnly() && n->hasChildNodes();
      if (!filled) {
        const TXmlErrorType kind = FillReference(static_cast<TDomEntityReference*>(n));
        if (!IsWarningKind(kind) &&
            !report(kind, FModel.FindEntityDecl(n->nodeName()), n, n->nodeName())) {
          return false;
        }
      }
    } else if (n->nodeType() == nkElement) {
      auto* element = static_cast<TDomElement*>(n);
      // A default that does not normalize makes the result false but does not stop the walk.
      if ((options & eoAddDefaults) != 0 && !AddDefaultAttributes(element)) {
        sound = false;
      }
      for (TCustomOwnedNode* item : element->attributeItems()) {
        auto* attr = static_cast<TDomAttr*>(item);
        const TDtdAttrType type = AttributeType(element->nodeName(), attr->nodeName());
        TXmlErrorType kind = ekNone;
        WideString value;
        NormalizeAttributeValue(attr->nodeValue(), type, kind, value);
        if (!IsWarningKind(kind)) {
          if (!report(kind, nullptr, attr, FailedPart(attr->nodeValue()))) {
            return false;
          }
        } else if ((options & eoRewriteValues) != 0) {
          WideString literal = Escaped(value, esAttributeLiteral);
          if (literal != attr->nodeValue()) {
            attr->setNodeValue(literal);
          }
        }
      }
    }
    n = NextInSubtree(n, root);
  }
  return sound;
}

void TDtdValidationAgent::PrepareDtdModel(bool readExternal) {
  // Clear runs first, so no declaration from an earlier model survives, whether or not a doctype
  // exists.
  Clear();
  TDomNode* doctype = FDocument->doctype();
  if (!doctype) {
    FModel.SetPrepStatus(psNoDeclarations);
    return;
  }
  // The model parser gets the agent's own limits and implementation, so errors and budgets during
  // reading follow the same rules as expansion.
  TOwned<TDtdToDtdModelParser> parser(new TDtdToDtdModelParser);
  parser->SetDOMImpl(Implementation());
  parser->SetBufferSize(4096);
  parser->SetLimits(Limits());
  parser->SetDtdModel(&FModel);
  parser->ParseDocTypeDecl(static_cast<TDomDocumentTypeDecl*>(doctype), readExternal);
  // This is set only after parsing returns; if parsing throws, the flag stays false from Clear.
  FPreparedReadingExternal = readExternal;
}

} // namespace velmora
