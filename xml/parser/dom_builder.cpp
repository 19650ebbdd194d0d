/*
 * Turns a stream of parser or reader signals into DOM nodes appended below a reference node. The
 * reference node starts as the target document or fragment, moves down into each element at its
 * start and back to the parent at its end. Text, CDATA that is not kept and predefined entities
 * that are not kept are buffered, then placed as one text node when another signal, a new
 * reference node or completion forces it. Prefix mappings form a stack with a per-prefix index, so
 * names in a namespace-aware document resolve to the innermost URI.
 */
#include "xml/parser/dom_builder.h"

#include "dom/document.h"
#include "dom/element.h"
#include "dom/other_nodes.h"
#include "dom/xml_rules.h"
#include "xml/validation/dtd_validation_agent.h"
#include "xml/validation/plain_document.h"

namespace velmora {

namespace {

// The prefix of a qualified name (empty without a colon) and its local part.
void SplitName(std::u16string_view name, std::u16string_view& prefix,
               std::u16string_view& localName) {
  // For "a:b:c" the first colon splits it into prefix "a" and local part "b:c"; a leading colon
  // gives the same empty prefix as no colon.
  const size_t colon = name.find(u':');
  if (colon == std::u16string_view::npos) {
    prefix = std::u16string_view();
    localName = name;
  } else {
    prefix = name.substr(0, colon);
    localName = name.substr(colon + 1);
  }
}

// Frees a node that could not be placed, unless a tree holds it.
struct TUnplacedNode {
  TDomNode* Node;
  ~TUnplacedNode() {
    // A successful appendChild gives the node a parent; without one, because appendChild threw,
    // the node is freed as the guard unwinds.
    if (Node && !Node->parentNode()) {
      TFirstFailure failures; // a guard that unwinds has no one to pass a handler's failure to
      Node->Free(failures);
    }
  }
};

} // namespace

TXmlDomBuilder::TXmlDomBuilder(TComponent* owner) : TXmlCustomHandler(owner) {}

void TXmlDomBuilder::SetReferenceNode(TDomNode* node) {
  // Pending text belongs to the old reference node, so it is placed there before the target
  // changes.
  FlushText();
  FReferenceNode = node;
  FDocument = node ? node->referenceDocument() : nullptr;
  const TDomDocumentFlavor flavor = FDocument ? FDocument->flavor() : dfCustom;
  // At most one of the two typed pointers is set, and StartElement and AddAttribute choose their
  // path by which one it is.
  FPlainDocument = flavor == dfPlain ? static_cast<TDomDocument*>(FDocument) : nullptr;
  FNamespaceDocument =
      flavor == dfNamespaceAware ? static_cast<TDomDocumentNS*>(FDocument) : nullptr;
}

void TXmlDomBuilder::Reset() {
  // Both mapping structures are cleared together, so no recorded place can point past
  // FPrefixMappings.
  FPrefixMappings.clear();
  FMappingPlaces.clear();
  FText.clear();
  FTextFromCharRef = false;
}

void TXmlDomBuilder::AppendText(bool charRefFlag, std::u16string_view text) {
  FText.addWideString(text);
  FTextFromCharRef = FTextFromCharRef || charRefFlag;
}

void TXmlDomBuilder::FlushText() {
  // Without a reference node the text stays buffered; empty text makes no node.
  if (FText.length() == 0 || !FReferenceNode) {
    return;
  }
  const std::u16string_view text = FText.view();
  // Text that follows a text node already there joins it (never a CDATA section).
  auto* last = static_cast<TDomNode*>(FReferenceNode->lastTreeChild());
  // Example: PCData "ab" followed by CDATA "cd" with KeepCDATASections off collects as "abcd"; if
  // the last child is already the text node "x", that node becomes "xabcd".
  if (last && last->kind() == nkText) {
    auto* textNode = static_cast<TDomText*>(last);
    textNode->appendData(text);
    if (FTextFromCharRef) {
      textNode->setFromCharacterReference(true);
    }
  } else {
    auto* textNode = new TDomText(FDocument, text);
    TUnplacedNode guard{textNode};
    textNode->setFromCharacterReference(FTextFromCharRef);
    FReferenceNode->appendChild(textNode);
  }
  // The buffer is cleared only after placement, so a throwing append leaves the text buffered.
  FText.clear();
  FTextFromCharRef = false;
}

void TXmlDomBuilder::AppendNew(TDomNode* node) {
  // AppendNew owns node from here: on failure the guard frees it, so the caller must not.
  TUnplacedNode guard{node};
  FReferenceNode->appendChild(node);
}

std::u16string_view TXmlDomBuilder::MappedNamespace(std::u16string_view prefix) const {
  if (FPrefixMappings.empty()) {
    return std::u16string_view();
  }
  // Example: pushing ("p","a") and then ("p","b") leaves places {0, 1} for "p", so "b" is found;
  // after one PopMapping the places are {0} and "a" is found again.
  const auto places = FMappingPlaces.find(prefix);
  return places == FMappingPlaces.end() ? std::u16string_view()
                                        : FPrefixMappings[places->second.back()].second;
}

void TXmlDomBuilder::PushMapping(std::u16string_view prefix, std::u16string_view uri) {
  FMappingPlaces[WideString(prefix)].push_back(FPrefixMappings.size());
  FPrefixMappings.emplace_back(prefix, uri);
}

void TXmlDomBuilder::PopMapping() {
  if (FPrefixMappings.empty()) {
    return;
  }
  // The innermost pair is always the last place of its prefix, so both structures pop in step; a
  // prefix with no places left is erased so that lookups report it unmapped.
  const auto places = FMappingPlaces.find(FPrefixMappings.back().first);
  places->second.pop_back();
  if (places->second.empty()) {
    FMappingPlaces.erase(places);
  }
  FPrefixMappings.pop_back();
}

void TXmlDomBuilder::StartDocument(const TXmlStartDocumentSignal& signal) {
  Reset();
  if (FReferenceNode->kind() != nkDocument) {
    return;
  }
  FDocument->setInputEncoding(WideString(signal.ActualEncoding));
  FDocument->setXmlEncoding(WideString(signal.DeclaredEncoding));
  FDocument->setXmlStandalone(signal.DeclaredStandalone);
  FDocument->setXmlVersion(WideString(signal.DeclaredVersion));
  FDocument->setDocumentURI(signal.SourceUri());
  if (FNamespaceDocument) {
    // IDs from an earlier build are dropped before AddAttribute registers this document's IDs.
    FNamespaceDocument->clearIds();
  }
}

void TXmlDomBuilder::StartElement(const TXmlStartElementSignal& signal) {
  TDomElement* element;
  if (FNamespaceDocument) {
    std::u16string_view prefix;
    std::u16string_view localName;
    SplitName(signal.TagName, prefix, localName);
    // An unprefixed name looks up the empty prefix, so it gets a namespace only if a mapping was
    // pushed for that prefix.
    element = new TDomElement(FNamespaceDocument, MappedNamespace(prefix), signal.TagName);
  } else {
    element = new TDomElement(FPlainDocument, signal.TagName);
  }
  AppendNew(element);
  FReferenceNode = element;
}

void TXmlDomBuilder::AddAttribute(const TXmlAttributeSignal& signal) {
  auto* element = static_cast<TDomElement*>(FReferenceNode);
  const std::u16string_view value = signal.AttrValue;
  if (!FNamespaceDocument) {
    element->setAttribute(signal.AttrName, value);
    return;
  }
  std::u16string_view namespaceURI;
  // Bare xmlns and xmlns: attributes get the xmlns namespace and xml: attributes the XML
  // namespace; unprefixed attributes get none, not the default.
  if (signal.AttrName == kXmlnsName) {
    namespaceURI = XmlnsNamespaceURI;
  } else {
    std::u16string_view prefix;
    std::u16string_view localName;
    SplitName(signal.AttrName, prefix, localName);
    if (prefix == kXmlPrefix) {
      namespaceURI = XmlNamespaceURI;
    } else if (prefix == kXmlnsName) {
      namespaceURI = XmlnsNamespaceURI;
    } else if (!prefix.empty()) {
      namespaceURI = MappedNamespace(prefix);
    }
  }
  TDomAttr* attribute = element->setAttributeNS(namespaceURI, signal.AttrName, value);
  // Only ID-typed attributes that setAttributeNS returned are registered, keyed by their stored
  // value.
  if (FBuildIDList && signal.AttrType == atId && attribute) {
    FNamespaceDocument->addId(WideString(attribute->nodeValue()), element);
  }
}

void TXmlDomBuilder::AddDoctype(const TXmlDoctypeSignal& signal) {
  if (FDocTypeDeclTreatment == dtIgnore) {
    return;
  }
  auto* doctype = new TDomDocumentTypeDecl(FDocument, signal.DeclName, signal.PublicId,
                                           signal.SystemId, signal.InternalSubset);
  doctype->IntSubsetStartByte = signal.SubsetByte;
  doctype->IntSubsetStartChar = signal.SubsetChar;
  doctype->IntSubsetStartColumn = signal.SubsetColumn;
  doctype->IntSubsetStartLine = signal.SubsetLine;
  // The doctype is appended before the DTD is prepared, so it stays in the tree even when
  // preparation aborts and the exception below is thrown.
  AppendNew(doctype);
  // The DTD model is prepared only for a plain document built at its top level.
  if (FPlainDocument && FReferenceNode == FDocument) {
    const bool validating = FDocTypeDeclTreatment == dtCheckValidity;
    TDtdValidationAgent& agent = FPlainDocument->validationAgent();
    agent.PrepareDtdModel(validating);
    if (agent.DtdModel().PrepStatus() == psAborted) {
      throw EParserException(validating ? "Non-wellformed or invalid DTD."
                                        : "Non-wellformed DTD.");
    }
  }
}

void TXmlDomBuilder::ProcessSignal(TXmlSignal& signal) {
  // The signals of every node take a short path; the rest is out of line.
  if (FReferenceNode) {
    switch (signal.Kind()) {
    case skPCData: {
      const auto& text = static_cast<TXmlPCDATASignal&>(signal);
      // Text directly under a document node, such as whitespace between top-level nodes, is
      // dropped.
      if (FReferenceNode->kind() != nkDocument) {
        AppendText(text.IsCharRef, text.Text);
      }
      return;
    }
    case skAttribute:
      AddAttribute(static_cast<TXmlAttributeSignal&>(signal));
      return;
    case skStartElement:
      FlushText();
      StartElement(static_cast<TXmlStartElementSignal&>(signal));
      return;
    case skEndElement:
      FlushText();
      // An end signal for a node without a parent leaves the reference node where it is.
      if (TDomNode* parent = FReferenceNode->parentNode()) {
        FReferenceNode = parent;
      }
      return;
    default:
      break;
    }
  }
  ProcessOtherSignal(signal);
}

void TXmlDomBuilder::ProcessOtherSignal(TXmlSignal& signal) {
  const TXmlSignalKind kind = signal.Kind();
  if (!FReferenceNode) {
    switch (kind) {
    case skStartDocument:
    case skStartDocumentFragment:
    case skAborted:
      Reset();
      return;
    case skStartPrefixMapping: {
      const auto& mapping = static_cast<TXmlStartPrefixMappingSignal&>(signal);
      PushMapping(mapping.MappedPrefix, mapping.MappedUri);
      return;
    }
    case skEndPrefixMapping:
      PopMapping();
      return;
    default:
      return;
    }
  }
  switch (kind) {
  case skEntityRef: {
    const std::u16string_view name = static_cast<TXmlEntityRefSignal&>(signal).RefName;
    const char16_t predefined = predefinedEntityChar(name);
    // predefinedEntityChar gives zero for names it does not know, so only predefined entities can
    // join the text; all other references become nodes.
    if (!FKeepEntityRefs && predefined != 0) {
      AppendText(false, std::u16string_view(&predefined, 1));
      return;
    }
    FlushText();
    AppendNew(new TDomEntityReference(FDocument, name));
    return;
  }
  case skCData: {
    const std::u16string_view text = static_cast<TXmlCDATASignal&>(signal).Text;
    if (!FKeepCDATASections) {
      AppendText(false, text);
      return;
    }
    FlushText();
    auto* section = new TDomCDATASection(FDocument, text);
    TUnplacedNode guard{section};
    FReferenceNode->appendChild(section);
    return;
  }
  default:
    break;
  }
  // Every signal below ends a text run, so pending text is placed first; for skCompleted this
  // places the final run.
  FlushText();
  switch (kind) {
  case skStartDocument:
    StartDocument(static_cast<TXmlStartDocumentSignal&>(signal));
    return;
  case skStartDocumentFragment:
  case skAborted:
    Reset();
    return;
  case skComment: {
    if (!FKeepComments) {
      return;
    }
    auto* comment = new TDomComment(FDocument, static_cast<TXmlCommentSignal&>(signal).Text);
    TUnplacedNode guard{comment};
    FReferenceNode->appendChild(comment);
    return;
  }
  case skProcessingInstruction: {
    const auto& pi = static_cast<TXmlProcessingInstructionSignal&>(signal);
    auto* node = new TDomProcessingInstruction(FDocument, pi.PITarget, WideString(pi.PIData));
    TUnplacedNode guard{node};
    FReferenceNode->appendChild(node);
    return;
  }
  case skDoctype:
    AddDoctype(static_cast<TXmlDoctypeSignal&>(signal));
    return;
  case skStartPrefixMapping: {
    const auto& mapping = static_cast<TXmlStartPrefixMappingSignal&>(signal);
    PushMapping(mapping.MappedPrefix, mapping.MappedUri);
    return;
  }
  case skEndPrefixMapping:
    PopMapping();
    return;
  case skCompleted:
    return;
  default:
    // Signals allowed in a document context are ignored; any other kind raises EParserException.
    if ((signal.AllowedContexts() & kDocumentContext) == 0) {
      throw EParserException("Internal Parser Exception");
    }
    return;
  }
}

} // namespace velmora
