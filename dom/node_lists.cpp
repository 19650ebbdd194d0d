/*
 * Holds the node list classes. A plain list reads a vector that it does not own. The element lists
 * walk the descendants of their start node and keep the matches until the document's tree version
 * changes. The named node map passes work on to its owner element's attribute list: a
 * TDomListCursor answers questions about positions, and the element's findAttribute,
 * detachAttribute and appendAttribute carry out changes. The cursor keeps its counts until
 * listChanged resets it. Before a map operation changes anything, it checks the namespace mode,
 * then whether writing is allowed, then the node itself.
 */
#include "dom/node_lists.h"

#include <algorithm>

#include "dom/document.h"
#include "dom/element.h"

namespace velmora {

int TDomNodeList::length() const {
  // A list with no vector counts as empty.
  return FList ? static_cast<int>(FList->size()) : 0;
}

int TDomNodeList::indexOf(const TDomNode* node) const {
  if (!FList || !node) {
    return -1;
  }
  const auto found = std::find(FList->begin(), FList->end(), node);
  return found == FList->end() ? -1 : static_cast<int>(found - FList->begin());
}

TDomNode* TDomNodeList::item(int index) const {
  if (!FList || index < 0 || static_cast<size_t>(index) >= FList->size()) {
    return nullptr;
  }
  return static_cast<TDomNode*>((*FList)[static_cast<size_t>(index)]);
}

TDomElementsNodeList::TDomElementsNodeList(const WideString& queryName, TDomNode* startNode)
    : TDomNodeList(nullptr), FStartNode(startNode),
      FDocument(startNode ? startNode->referenceDocument() : nullptr), FQueryName(queryName) {}

bool TDomElementsNodeList::Matches(const TDomNode* node) const {
  // A query of "*" matches every element; any other name must equal nodeName exactly.
  return IsElementNode(node) && (FQueryName == u"*" || node->nodeName() == FQueryName);
}

const std::vector<TDomNode*>& TDomElementsNodeList::Matches() const {
  // Only a change in the start node's own document can change the matches.
  if (FDocument && FVersion == FDocument->treeVersion()) {
    return FMatches;
  }
  // The start node's descendants in document order, without the start node.
  FMatches.clear();
  const TDomNode* node = FStartNode ? FStartNode->firstChild() : nullptr;
  while (node) {
    if (Matches(node)) {
      FMatches.push_back(const_cast<TDomNode*>(node));
    }
    if (node->hasChildNodes()) {
      node = node->firstChild();
      continue;
    }
    // The climb stops at the start node, so the start node's own siblings are never visited.
    while (node != FStartNode && !node->nextSibling()) {
      node = node->parentNode();
    }
    node = node == FStartNode ? nullptr : node->nextSibling();
  }
  // With no document, FVersion stays UINT64_MAX and the check above fails every time, so each
  // question walks the tree again.
  FVersion = FDocument ? FDocument->treeVersion() : UINT64_MAX;
  return FMatches;
}

int TDomElementsNodeList::length() const {
  return static_cast<int>(Matches().size());
}

int TDomElementsNodeList::indexOf(const TDomNode* node) const {
  // A node that is not an element can never match, so the answer comes without a walk.
  if (!IsElementNode(node)) {
    return -1;
  }
  const std::vector<TDomNode*>& matches = Matches();
  const auto found = std::find(matches.begin(), matches.end(), node);
  return found == matches.end() ? -1 : static_cast<int>(found - matches.begin());
}

TDomNode* TDomElementsNodeList::item(int index) const {
  const std::vector<TDomNode*>& matches = Matches();
  return index >= 0 && static_cast<size_t>(index) < matches.size()
             ? matches[static_cast<size_t>(index)]
             : nullptr;
}

TDomElementsNodeListNS::TDomElementsNodeListNS(const WideString& queryNamespaceURI,
                                               const WideString& queryLocalName,
                                               TDomNode* startNode)
    : TDomElementsNodeList(WideString(), startNode), FQueryNamespaceURI(queryNamespaceURI),
      FQueryLocalName(queryLocalName) {}

bool TDomElementsNodeListNS::Matches(const TDomNode* node) const {
  // Each part can be "*" on its own, so ("*", "x") matches x in any namespace.
  return IsElementNode(node) &&
         (FQueryNamespaceURI == u"*" || node->namespaceURI() == FQueryNamespaceURI) &&
         (FQueryLocalName == u"*" || node->localName() == FQueryLocalName);
}

TDomNamedNodeMap::TDomNamedNodeMap(TDomElement* ownerElement)
    : TDomNodeList(nullptr), FOwner(ownerElement) {}

namespace {

// These adapters give the untyped cursor the links of the attribute list.
const void* NextAttribute(const void* attr) {
  return static_cast<const TDomAttr*>(attr)->nextAttribute();
}
const void* PreviousAttribute(const void* attr) {
  return static_cast<const TDomAttr*>(attr)->previousAttribute();
}

} // namespace

int TDomNamedNodeMap::length() const {
  return FCursor.Length(FOwner->firstAttribute(), NextAttribute);
}

int TDomNamedNodeMap::indexOf(const TDomNode* node) const {
  // Ownership is checked first, because IndexOf walks back from the node and assumes it belongs to
  // this list.
  if (!node || node->kind() != nkAttribute ||
      static_cast<const TDomAttr*>(node)->ownerElement() != FOwner) {
    return -1;
  }
  return FCursor.IndexOf(node, PreviousAttribute);
}

TDomNode* TDomNamedNodeMap::item(int index) const {
  const void* found = FCursor.Item(index, FOwner->firstAttribute(), FOwner->lastAttribute(),
                                   NextAttribute, PreviousAttribute);
  return static_cast<TDomAttr*>(const_cast<void*>(found));
}

TDomNode* TDomNamedNodeMap::ownerNode() const {
  return FOwner;
}

bool TDomNamedNodeMap::namespaceAware() const {
  return FOwner->namespaceAware();
}

bool TDomNamedNodeMap::readOnly() const {
  return FOwner->isReadOnly();
}

void TDomNamedNodeMap::CheckMode(bool namespaceOperation) const {
  // A Level 1 call on a namespace-aware map, or a namespace call on a plain one, throws a
  // namespace error.
  if (namespaceOperation != namespaceAware()) {
    throw ENamespace_Err(dom_messages::kNamespace);
  }
}

void TDomNamedNodeMap::CheckWritable() const {
  if (readOnly()) {
    throw ENo_Modification_Allowed_Err(dom_messages::kNoModificationAllowed);
  }
}

// The checks run in this order: writability, null, document, kind, owner. An attribute this
// element already holds passes them, and SetItem then returns nullptr.
void TDomNamedNodeMap::CheckSettable(TDomNode* node) const {
  CheckWritable();
  if (!node) {
    throw ENot_Supported_Err(dom_messages::kTreeNodeNotSpecified);
  }
  if (node->referenceDocument() != FOwner->referenceDocument()) {
    throw EWrong_Document_Err(dom_messages::kWrongDocument);
  }
  // An element's map holds attributes only.
  if (node->kind() != nkAttribute) {
    throw EHierarchy_Request_Err(dom_messages::kHierarchyRequest);
  }
  const TDomElement* holder = static_cast<const TDomAttr*>(node)->ownerElement();
  if (holder && holder != FOwner) {
    throw EInuse_Err(dom_messages::kInuseAttribute);
  }
}

TDomNode* TDomNamedNodeMap::getNamedItem(std::u16string_view name) const {
  CheckMode(false);
  return FOwner->getAttributeNode(name);
}

TDomNode* TDomNamedNodeMap::getNamedItemNS(std::u16string_view namespaceURI,
                                           std::u16string_view localName) const {
  CheckMode(true);
  return FOwner->getAttributeNodeNS(namespaceURI, localName);
}

TDomNode* TDomNamedNodeMap::SetItem(TDomNode* node) {
  auto* attr = static_cast<TDomAttr*>(node);
  // Looks for the existing attribute by the same key the map uses: namespace and local name, or
  // node name with a null second part.
  TDomAttr* existing = namespaceAware()
                           ? FOwner->findAttribute(attr->namespaceURIKey(), attr->localNameKey())
                           : FOwner->findAttribute(attr->nodeNameKey(), nullptr);
  if (existing == attr) {
    return nullptr;
  }
  // The old attribute is detached before the new one is appended, so the map never holds both
  // under one key.
  if (existing) {
    FOwner->detachAttribute(existing);
  }
  FOwner->appendAttribute(attr);
  return existing;
}

TDomNode* TDomNamedNodeMap::setNamedItem(TDomNode* node) {
  CheckMode(false);
  CheckSettable(node);
  return SetItem(node);
}

TDomNode* TDomNamedNodeMap::setNamedItemNS(TDomNode* node) {
  CheckMode(true);
  CheckSettable(node);
  return SetItem(node);
}

TDomNode* TDomNamedNodeMap::removeNamedItem(std::u16string_view name) {
  CheckMode(false);
  CheckWritable();
  // A missing name throws not-found rather than returning null.
  TDomNode* node = getNamedItem(name);
  if (!node) {
    throw ENot_Found_Err(dom_messages::kNodeNotFound);
  }
  FOwner->detachAttribute(static_cast<TDomAttr*>(node));
  return node;
}

TDomNode* TDomNamedNodeMap::removeNamedItemNS(std::u16string_view namespaceURI,
                                              std::u16string_view localName) {
  CheckMode(true);
  CheckWritable();
  TDomNode* node = getNamedItemNS(namespaceURI, localName);
  if (!node) {
    throw ENot_Found_Err(dom_messages::kNodeNotFound);
  }
  FOwner->detachAttribute(static_cast<TDomAttr*>(node));
  return node;
}

TDomNode* TDomNamedNodeMap::removeItem(TDomNode* node) {
  // Works in either mode, because the node itself is given; it must be an attribute of this owner.
  CheckWritable();
  if (!node || node->kind() != nkAttribute ||
      static_cast<const TDomAttr*>(node)->ownerElement() != FOwner) {
    throw ENot_Found_Err(dom_messages::kNodeNotFound);
  }
  FOwner->detachAttribute(static_cast<TDomAttr*>(node));
  return node;
}

} // namespace velmora
