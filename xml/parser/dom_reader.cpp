/*
 * Replays an existing DOM subtree as the signals a parser would send, so that a handler chain such
 * as a DOM builder can copy it. ReadNode sends a start document or start fragment signal, WalkNode
 * visits the subtree depth first without recursion, and SendCompleted ends the stream; a failure
 * sends an aborted signal instead. Every signal carries FCurrentNode and one shared location whose
 * URI is the current node's document URI. Before an element starts, a start mapping is sent for
 * each xmlns: attribute, and after the element ends the matching end mappings follow in reverse
 * order.
 */
#include "xml/parser/dom_reader.h"

#include <new>

#include "dom/document.h"
#include "dom/element.h"
#include "dom/other_nodes.h"

namespace velmora {

namespace {

const WideString kNoUri;

} // namespace

bool DeclaredPrefix(std::u16string_view attributeName, std::u16string_view& prefix) {
  // Example: "xmlns:p" gives "p", the text after the six characters; "xmlns" and "xml:lang" give
  // false; "xmlns:" gives true with an empty prefix.
  if (!attributeName.starts_with(u"xmlns:")) {
    return false;
  }
  prefix = attributeName.substr(6);
  return true;
}

// Uri starts at the empty kNoUri, so SourceUri has a string to return before the first call to
// Here().
TXmlStandardDomReader::TNodeLocation::TNodeLocation() : Uri(&kNoUri) {
  FValues = TLocationValues{0, 0, 0, 1, 0, nullptr, nullptr, 0, 0, 0, 1, 0};
}

const WideString& TXmlStandardDomReader::CurrentUri() const {
  if (!FCurrentNode) {
    return kNoUri;
  }
  // A document node is its own source. Any other node uses its owner document, and a node without
  // one reports kNoUri.
  if (FCurrentNode->nodeType() == nkDocument) {
    return static_cast<TDomCustomDocument*>(FCurrentNode)->documentURI();
  }
  const TDomCustomDocument* document = FCurrentNode->ownerDocument();
  return document ? document->documentURI() : kNoUri;
}

const TextLocation* TXmlStandardDomReader::Here() {
  // The single FLocation is reused by every signal; only its Uri is refreshed.
  FLocation.Uri = &CurrentUri();
  return &FLocation;
}

void TXmlStandardDomReader::SendAborted() {
  // Each Send method builds its signal on the stack at Here(), tags it with FCurrentNode, fills in
  // its fields and sends it down the chain.
  TXmlAbortedSignal signal(this, Here());
  signal.SetDomNode(FCurrentNode);
  Send(signal);
}

void TXmlStandardDomReader::SendAttribute(uint8_t attrType, std::u16string_view name,
                                          std::u16string_view value) {
  TXmlAttributeSignal signal(this, Here());
  signal.SetDomNode(FCurrentNode);
  signal.AttrType = attrType;
  signal.AttrName = name;
  signal.AttrValue = value;
  Send(signal);
}

void TXmlStandardDomReader::SendCData(std::u16string_view text) {
  TXmlCDATASignal signal(this, Here());
  signal.SetDomNode(FCurrentNode);
  signal.Text = text;
  Send(signal);
}

void TXmlStandardDomReader::SendComment(std::u16string_view text) {
  TXmlCommentSignal signal(this, Here());
  signal.SetDomNode(FCurrentNode);
  signal.Text = text;
  Send(signal);
}

void TXmlStandardDomReader::SendDoctype(std::u16string_view name, std::u16string_view publicId,
                                        std::u16string_view systemId,
                                        std::u16string_view internalSubset) {
  TXmlDoctypeSignal signal(this, Here());
  signal.SetDomNode(FCurrentNode);
  signal.DeclName = name;
  signal.PublicId = publicId;
  signal.SystemId = systemId;
  signal.InternalSubset = internalSubset;
  Send(signal);
}

void TXmlStandardDomReader::SendEndElement(std::u16string_view tagName) {
  TXmlEndElementSignal signal(this, Here());
  signal.SetDomNode(FCurrentNode);
  signal.TagName = tagName;
  Send(signal);
}

void TXmlStandardDomReader::SendEndPrefixMapping(std::u16string_view prefix) {
  TXmlEndPrefixMappingSignal signal(this, Here());
  signal.SetDomNode(FCurrentNode);
  signal.MappedPrefix = prefix;
  Send(signal);
}

void TXmlStandardDomReader::SendEntityRef(std::u16string_view name) {
  TXmlEntityRefSignal signal(this, Here());
  signal.SetDomNode(FCurrentNode);
  signal.RefName = name;
  Send(signal);
}

void TXmlStandardDomReader::SendCompleted() {
  TXmlCompletedSignal signal(this, Here());
  signal.SetDomNode(FCurrentNode);
  Send(signal);
}

void TXmlStandardDomReader::SendPCData(std::u16string_view text, bool charRefFlag) {
  TXmlPCDATASignal signal(this, Here());
  signal.SetDomNode(FCurrentNode);
  signal.IsCharRef = charRefFlag;
  signal.Text = text;
  Send(signal);
}

void TXmlStandardDomReader::SendPI(std::u16string_view target, std::u16string_view data) {
  TXmlProcessingInstructionSignal signal(this, Here());
  signal.SetDomNode(FCurrentNode);
  signal.PITarget = target;
  signal.PIData = data;
  Send(signal);
}

void TXmlStandardDomReader::SendStartDocument(std::u16string_view actualEncoding,
                                              std::u16string_view version, uint8_t standalone,
                                              std::u16string_view declaredEncoding) {
  TXmlStartDocumentSignal signal(this, Here());
  signal.SetDomNode(FCurrentNode);
  signal.ActualEncoding = actualEncoding;
  signal.DeclaredVersion = version;
  signal.DeclaredStandalone = standalone;
  signal.DeclaredEncoding = declaredEncoding;
  Send(signal);
}

void TXmlStandardDomReader::SendStartFragment(std::u16string_view encoding) {
  TXmlStartDocumentFragmentSignal signal(this, Here());
  signal.SetDomNode(FCurrentNode);
  signal.ActualEncoding = encoding;
  Send(signal);
}

void TXmlStandardDomReader::SendStartElement(std::u16string_view tagName) {
  TXmlStartElementSignal signal(this, Here());
  signal.SetDomNode(FCurrentNode);
  signal.TagName = tagName;
  Send(signal);
}

void TXmlStandardDomReader::SendStartPrefixMapping(std::u16string_view prefix,
                                                   std::u16string_view uri) {
  TXmlStartPrefixMappingSignal signal(this, Here());
  signal.SetDomNode(FCurrentNode);
  signal.MappedPrefix = prefix;
  signal.MappedUri = uri;
  Send(signal);
}

// The prefixes the element declares are mapped before its start, so that a copy into a
// namespace-aware document finds them; a plain xmlns maps nothing.
void TXmlStandardDomReader::SendElementStart(TDomElement* element) {
  // Mappings come before the start signal so the receiver can resolve the element's own prefix
  // even when this element declares it.
  for (const TDomAttr* attribute = element->firstAttribute(); attribute;
       attribute = attribute->nextAttribute()) {
    std::u16string_view prefix;
    if (DeclaredPrefix(attribute->nodeName(), prefix)) {
      SendStartPrefixMapping(prefix, attribute->nodeValue());
    }
  }
  SendStartElement(element->nodeName());
  TDomCustomDocument* document = element->ownerDocument();
  for (const TDomAttr* attribute = element->firstAttribute(); attribute;
       attribute = attribute->nextAttribute()) {
    if (FIgnoreUnspecified && !attribute->specified()) {
      continue;
    }
    // The attribute type comes from the owner document, or is 0 without one; a DOM builder
    // registers atId attributes in its ID list.
    const int attrType =
        document ? document->attributeType(element->nodeName(), attribute->nodeName()) : 0;
    SendAttribute(static_cast<uint8_t>(attrType), attribute->nodeName(), attribute->nodeValue());
  }
}

void TXmlStandardDomReader::LeaveElement(TDomElement* element) {
  // FCurrentNode may be a descendant at this point, so the end signal is anchored at the element
  // again.
  FCurrentNode = element;
  SendEndElement(element->nodeName());
  // Walking the attributes backward ends the mappings in reverse order, which matches a
  // stack-based receiver such as the DOM builder popping the innermost first.
  for (const TDomAttr* attribute = element->lastAttribute(); attribute;
       attribute = attribute->previousAttribute()) {
    std::u16string_view prefix;
    if (DeclaredPrefix(attribute->nodeName(), prefix)) {
      SendEndPrefixMapping(prefix);
    }
  }
}

bool TXmlStandardDomReader::ReplaysContent(const TDomNode* node) const {
  // A reference is replayed only when ReplayEntityContent is on and the reference has children; an
  // empty reference is still sent as a reference.
  return FReplayEntityContent && node->nodeType() == nkEntityReference && node->hasTreeChildren();
}

void TXmlStandardDomReader::EnterNode(TDomNode* node) {
  FCurrentNode = node;
  switch (node->nodeType()) {
  case nkElement:
    SendElementStart(static_cast<TDomElement*>(node));
    return;
  case nkText:
    SendPCData(node->nodeValue(), static_cast<TDomText*>(node)->fromCharacterReference());
    return;
  case nkCDATASection:
    SendCData(node->nodeValue());
    return;
  case nkEntityReference:
    // A replayed reference sends nothing itself: WalkNode sends its children in its place, and no
    // end signal follows.
    if (!ReplaysContent(node)) {
      SendEntityRef(node->nodeName());
    }
    return;
  case nkProcessingInstruction:
    SendPI(node->nodeName(), node->nodeValue());
    return;
  case nkComment:
    SendComment(node->nodeValue());
    return;
  // A document sends nothing here: ReadNode already sent its start signal.
  case nkDocument:
    return;
  case nkDocumentType: {
    const auto* doctype = static_cast<TDomDocumentTypeDecl*>(node);
    SendDoctype(doctype->name(), doctype->publicId(), doctype->systemId(),
                doctype->internalSubset());
    return;
  }
  default:
    throw EParserException("Internal Parser error.");
  }
}

// Depth first along the tree's own links: elements and the document are entered, their
// children walked, and elements left again.
void TXmlStandardDomReader::WalkNode(TDomNode* node) {
  // On a normal return the caller's current node is restored, so a nested WalkNode leaves it
  // unchanged.
  TDomNode* const saved = FCurrentNode;
  TDomNode* current = node;
  for (;;) {
    EnterNode(current);
    const TDomNodeType type = current->nodeType();
    // Only elements, the document and replayed references descend; a childless element goes
    // straight to the leaving loop and still gets its end signal.
    const bool walksChildren = type == nkElement || type == nkDocument || ReplaysContent(current);
    if (walksChildren && current->hasTreeChildren()) {
      current = static_cast<TDomNode*>(current->firstTreeChild());
      continue;
    }
    // Leave the nodes that are done, innermost first, until one has a next sibling.
    for (;;) {
      if (current->nodeType() == nkElement) {
        LeaveElement(static_cast<TDomElement*>(current));
      }
      // The walk stops at node itself and never moves on to its siblings or parent. Example: for
      // document D with child a, which holds b and then text t, the order is enter D, a, b; leave
      // b; enter t; leave a; reach D and return.
      if (current == node) {
        FCurrentNode = saved;
        return;
      }
      if (TCustomOwnedNode* next = current->nextTreeSibling()) {
        current = static_cast<TDomNode*>(next);
        break;
      }
      current = static_cast<TDomNode*>(current->treeParent());
    }
  }
}

bool TXmlStandardDomReader::ReadNode(TDomNode* node) {
  if (!node) {
    // A null node throws before the try, so no signal is sent.
    throw EAccessViolation("Source node not specified.");
  }
  try {
    if (node->nodeType() == nkDocument) {
      auto* document = static_cast<TDomCustomDocument*>(node);
      FCurrentNode = document;
      SendStartDocument(document->inputEncoding(), document->xmlVersion(),
                        document->xmlStandalone(), document->xmlEncoding());
      // The newline is sent as document-level text, which a DOM builder building into a document
      // drops.
      SendPCData(u"\n", false);
    } else {
      FCurrentNode = nullptr;
      const TDomCustomDocument* document = node->ownerDocument();
      std::u16string_view encoding;
      if (document) {
        // The declared encoding is preferred, with the input encoding used when none was declared;
        // a node without an owner document gives an empty encoding.
        encoding = document->xmlEncoding().empty() ? std::u16string_view(document->inputEncoding())
                                                   : std::u16string_view(document->xmlEncoding());
      }
      SendStartFragment(encoding);
    }
    WalkNode(node);
    SendCompleted();
    return true;
  } catch (const std::bad_alloc&) {
    // Memory that ran out is no fault of the document: the caller reports it.
    SendAborted();
    throw;
  } catch (const std::exception&) {
    SendAborted();
    // Other standard exceptions, including those thrown by handlers during Send, end with the
    // aborted signal and a false result; exceptions not derived from std::exception pass through
    // without it.
    return false;
  }
}

} // namespace velmora
