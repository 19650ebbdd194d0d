#include "dom/dom_node.h"

#include <algorithm>

#include "dom/document.h"
#include "dom/dom_arena.h"
#include "dom/element.h"
#include "dom/node_lists.h"
#include "dom/other_nodes.h"
#include "dom/rare_parts.h"
#include "dom/uri_rules.h"
#include "dom/xml_rules.h"
#include "runtime/format.h"

namespace velmora {

const WideString XmlNamespaceURI = u"http://www.w3.org/XML/1998/namespace";
const WideString XmlnsNamespaceURI = u"http://www.w3.org/2000/xmlns/";

namespace {

const WideString& EmptyString() {
  return TDomNameTable::Empty();
}

bool IsFragment(const TDomNode* node) {
  return node->kind() == nkDocumentFragment;
}

// The deepest last descendant of node (node itself when it has no children).
const TDomNode* DeepestLast(const TDomNode* node) {
  while (const TDomNode* last = node->lastChild()) {
    node = last;
  }
  return node;
}

bool SameNameNS(const TDomNode* node, std::u16string_view namespaceURI,
                std::u16string_view localName) {
  return node->namespaceURI() == namespaceURI && node->localName() == localName;
}

} // namespace

// The live view of a node's children; positions are counted from where it was last asked.
class TDomNode::TChildNodeList : public TDomNodeList {
public:
  explicit TChildNodeList(const TDomNode* node) : TDomNodeList(nullptr), FNode(node) {}
  int length() const override { return FCursor.Length(FNode->firstChild(), Next); }
  int indexOf(const TDomNode* node) const override {
    return node && node->parentNode() == FNode ? static_cast<int>(node->indexInParent()) : -1;
  }
  TDomNode* item(int index) const override {
    const void* found =
        FCursor.Item(index, FNode->firstChild(), FNode->lastChild(), Next, Previous);
    return static_cast<TDomNode*>(const_cast<void*>(found));
  }
  void Changed() noexcept { FCursor.Reset(); }

private:
  static const void* Next(const void* node) {
    return static_cast<const TDomNode*>(node)->nextTreeSibling();
  }
  static const void* Previous(const void* node) {
    return static_cast<const TDomNode*>(node)->previousTreeSibling();
  }

  const TDomNode* FNode;
  mutable TDomListCursor FCursor;
};

void TDomCustomNode::raiseTreeError(TTreeError error) const {
  RaiseDomTreeError(error);
}

void* TDomNode::operator new(size_t size) {
  return TDomArena::ForNewNode()->AllocateNode(size);
}

void TDomNode::operator delete(void* memory, size_t size) noexcept {
  TDomArena* arena = TDomArena::OfNode(memory);
  arena->FreeNode(memory, size);
  if (arena->LentCount() > 0) {
    arena->RemoveLent(memory); // the last block lent from a gone document frees the arena
  }
}

TDomNode::TDomNode(TCustomOwnedObject* owner) : TDomCustomNode(owner) {
  if (inRegion()) {
    AdoptInRegion(owner);
  }
}

TDomNode::TDomNode(TDocumentNode) : TDomCustomNode(nullptr) {}

void TDomNode::AdoptInRegion(TCustomOwnedObject* owner) {
  TDomArena* host = TDomArena::OfNode(this);
  TDomCustomDocument* family = nullptr;
  TDomNode* ownerNode = nullptr;
  if (owner) {
    if (!owner->inRegion()) {
      throw ENot_Supported_Err(dom_messages::kNotSupported);
    }
    if (owner->isDocumentObject()) {
      family = static_cast<TDomCustomDocument*>(owner);
    } else {
      ownerNode = static_cast<TDomNode*>(owner);
      family = ownerNode->FamilyDocument();
    }
  }
  TDomArena* home = family ? family->arena() : nullptr;
  if (home != host || !home) {
    // Made in an arena other than its document's (or for no document): that arena keeps it.
    host->AddLent(this, ownerNode ? nullptr : owner);
    SetFlag(kLent, true);
    if (home) {
      try {
        home->AddBorrowed(this);
      } catch (...) {
        host->RemoveLent(this);
        throw;
      }
    }
  }
  if (ownerNode) {
    try {
      ownerNode->addOwned(this);
    } catch (...) {
      if (home && home != host) {
        home->RemoveBorrowed(this);
      }
      throw; // the lent entry goes with the block
    }
  } else if (family) {
    SetFlag(kOwnedByDocument, true);
    ++family->FOwnedNodes;
  }
  if (family) {
    ++family->FNodes;
  }
  TDomArena::Expect(home ? home : host);
}

TDomArena* TDomNode::arena() const {
  if (!inRegion()) {
    return nullptr;
  }
  return kind() == nkDocument ? TDomArena::OfDocument(this) : TDomArena::OfNode(this);
}

TCustomOwnedObject* TDomNode::GetOwner() const {
  if (!inRegion()) {
    return TCustomOwnedObject::GetOwner();
  }
  if (HasFlag(kForeignOwner)) {
    return FindRareParts()->Owner;
  }
  if (HasFlag(kOwnedByDocument)) {
    return HasFlag(kLent) ? arena()->LentOwner(this) : TDomArena::HeaderOf(this).Document;
  }
  return nullptr;
}

TDomCustomDocument* TDomNode::ownerDocument() const {
  if (HasFlag(kOwnedByDocument)) {
    return HasFlag(kLent) ? static_cast<TDomCustomDocument*>(arena()->LentOwner(this))
                          : TDomArena::HeaderOf(this).Document;
  }
  return foreignOwnerDocument();
}

TDomCustomDocument* TDomNode::FamilyDocument() const {
  if (kind() == nkDocument) {
    return static_cast<TDomCustomDocument*>(const_cast<TDomNode*>(this));
  }
  for (const TCustomOwnedObject* owner = GetOwner(); owner; owner = owner->GetOwner()) {
    if (owner->isDocumentObject()) {
      return static_cast<TDomCustomDocument*>(const_cast<TCustomOwnedObject*>(owner));
    }
    if (!owner->inRegion()) {
      return nullptr;
    }
  }
  return nullptr;
}

void TDomNode::addOwned(TCustomOwnedObject* object) {
  if (!inRegion()) {
    TCustomOwnedObject::addOwned(object);
    return;
  }
  // Only nodes of documents come here: the constructor of a node owned by this one.
  auto* node = static_cast<TDomNode*>(object);
  TDomRareParts& parts = RareParts();
  TDomRareParts& nodeParts = node->RareParts();
  parts.Owned.push_back(node);
  nodeParts.Owner = this;
  nodeParts.OwnedSlot = parts.Owned.size();
  node->SetFlag(kForeignOwner, true);
  SetFlag(kOwnsObjects, true);
}

void TDomNode::removeOwned(TCustomOwnedObject* object) noexcept {
  if (!inRegion()) {
    TCustomOwnedObject::removeOwned(object);
    return;
  }
  auto* node = static_cast<TDomNode*>(object);
  if (TDomCustomDocument* family = FamilyDocument()) {
    node->LeaveFamily(family);
  }
  TDomRareParts* parts = FindRareParts();
  TDomRareParts* nodeParts = node->FindRareParts();
  if (parts && nodeParts && nodeParts->OwnedSlot > 0) {
    parts->Owned[nodeParts->OwnedSlot - 1] = nullptr;
    ++parts->OwnedGaps;
    // The gaps at the end go at once, so that freeing last first stays linear.
    while (!parts->Owned.empty() && !parts->Owned.back()) {
      parts->Owned.pop_back();
      --parts->OwnedGaps;
    }
    if (parts->Owned.empty()) {
      SetFlag(kOwnsObjects, false);
    }
  }
  if (nodeParts) {
    nodeParts->Owner = nullptr;
    nodeParts->OwnedSlot = 0;
  }
  node->SetFlag(kForeignOwner, false);
}

TCustomOwnedObject* TDomNode::LastOwned() const {
  if (!inRegion()) {
    return TCustomOwnedObject::LastOwned();
  }
  if (!HasFlag(kOwnsObjects)) {
    return nullptr;
  }
  const TDomRareParts* parts = FindRareParts();
  return parts && !parts->Owned.empty() ? parts->Owned.back() : nullptr;
}

int TDomNode::ownedObjectCount() const {
  if (!inRegion()) {
    return TCustomOwnedObject::ownedObjectCount();
  }
  const TDomRareParts* parts = HasFlag(kOwnsObjects) ? FindRareParts() : nullptr;
  return parts ? static_cast<int>(parts->Owned.size() - parts->OwnedGaps) : 0;
}

TCustomOwnedObject* TDomNode::ownedObject(int index) const {
  if (!inRegion()) {
    return TCustomOwnedObject::ownedObject(index);
  }
  if (index >= 0 && index < ownedObjectCount()) {
    for (TCustomOwnedObject* object : FindRareParts()->Owned) {
      if (object && index-- == 0) {
        return object;
      }
    }
  }
  throw EListError(Format("List index out of bounds (%d)", {index}));
}

void TDomNode::LeaveOwner() noexcept {
  if (!inRegion()) {
    TCustomOwnedObject::LeaveOwner();
    return;
  }
  if (HasFlag(kForeignOwner)) {
    if (auto* owner = static_cast<TDomNode*>(FindRareParts()->Owner)) {
      owner->removeOwned(this);
    }
  } else if (HasFlag(kOwnedByDocument)) {
    TDomCustomDocument* document = ownerDocument();
    LeaveFamily(document);
    --document->FOwnedNodes;
    if (HasFlag(kLent)) {
      arena()->SetLentOwner(this, nullptr);
    }
    SetFlag(kOwnedByDocument, false);
  }
}

void TDomNode::LeaveFamily(TDomCustomDocument* family) noexcept {
  --family->FNodes;
  if (HasFlag(kLent) && family->arena() != arena()) {
    family->arena()->RemoveBorrowed(this);
  }
}

TDomNode::~TDomNode() {
  if (!inRegion()) {
    delete static_cast<TDomRareParts*>(HeapLinks().Rare);
    return;
  }
  LeaveOwner(); // a constructor that failed leaves its owner here
  TDomArena* home = arena();
  if (HasFlag(kHasRareParts)) {
    if (HasFlag(kHasUserData)) {
      home->UnregisterUserData(this);
    }
    home->EraseRare(this);
  }
  if (HasFlag(kSlotHoldsValue)) {
    TDomValueString(FFirst, *home).release();
  }
}

TDomRareParts* TDomNode::FindRareParts() const {
  if (!inRegion()) {
    return static_cast<TDomRareParts*>(HeapLinks().Rare);
  }
  return HasFlag(kHasRareParts) ? arena()->FindRare(this) : nullptr;
}

TDomRareParts& TDomNode::RareParts() {
  if (!inRegion()) {
    void*& rare = HeapLinks().Rare;
    if (!rare) {
      rare = new TDomRareParts;
    }
    return *static_cast<TDomRareParts*>(rare);
  }
  TDomRareParts& parts = arena()->Rare(this);
  SetFlag(kHasRareParts, true);
  return parts;
}

TDomNode::TRareExtra* TDomNode::rareExtra() const {
  const TDomRareParts* rare = HasFlag(kHasExtra) ? FindRareParts() : nullptr;
  return rare ? rare->Extra.get() : nullptr;
}

TDomNode::TRareExtra& TDomNode::setRareExtra(std::unique_ptr<TRareExtra> extra) {
  TDomRareParts& rare = RareParts();
  rare.Extra = std::move(extra);
  SetFlag(kHasExtra, true);
  return *rare.Extra;
}

TDomNodeList* TDomNode::childNodes() {
  TDomRareParts& rare = RareParts();
  if (!rare.ChildNodes) {
    rare.ChildNodes = std::make_unique<TChildNodeList>(this);
    SetFlag(kHasChildView, true);
  }
  return rare.ChildNodes.get();
}

void TDomNode::ChildListChanged() noexcept {
  if (TDomRareParts* rare = FindRareParts()) {
    if (rare->ChildNodes) {
      static_cast<TChildNodeList*>(rare->ChildNodes.get())->Changed();
    }
    rare->ChildPositions.reset();
  }
}

const TChildPositions* TDomNode::ChildPositions(bool make) const {
  if (!make) {
    const TDomRareParts* rare = FindRareParts();
    return rare ? rare->ChildPositions.get() : nullptr;
  }
  TDomRareParts& rare = const_cast<TDomNode*>(this)->RareParts();
  if (!rare.ChildPositions) {
    auto positions = std::make_unique<TChildPositions>();
    uint32_t index = 0;
    for (const TCustomOwnedNode* child = firstTreeChild(); child;
         child = child->nextTreeSibling()) {
      positions->emplace(child, index++);
    }
    rare.ChildPositions = std::move(positions);
    const_cast<TDomNode*>(this)->SetFlag(kHasChildView, true);
  }
  return rare.ChildPositions.get();
}

TDomNodeKinds TDomNode::allowedChildKinds() const {
  switch (kind()) {
  case nkNone:
    return kPlainNodeChildKinds;
  case nkElement:
  case nkEntityReference:
  case nkDocumentFragment:
    return kElementChildKinds;
  case nkDocument:
    return kDocumentChildKinds;
  default:
    return 0;
  }
}

const WideString& TDomNode::nodeName() const {
  return EmptyString();
}
const WideString& TDomNode::localName() const {
  return EmptyString();
}
const WideString& TDomNode::namespaceURI() const {
  return EmptyString();
}
const WideString& TDomNode::prefix() const {
  return EmptyString();
}
const WideString& TDomNode::xpathName() const {
  return EmptyString();
}

void TDomNode::checkNotReadOnly() const {
  if (isReadOnly()) {
    throw ENo_Modification_Allowed_Err(dom_messages::kNoModificationAllowed);
  }
}

void TDomNode::confirmAdmission() {
  if (TCustomOwnedObject* owner = GetOwner()) {
    owner->beforeAddOwned(this);
  }
}

void TDomNode::setNodeValue(std::u16string_view value) {
  checkNotReadOnly();
  // A node of kind 0 keeps its value beside it; the other kinds without a slot for one have
  // none.
  if (kind() == nkNone) {
    RareParts().OwnValue.assign(value);
    holdOwnValue();
  }
}

std::u16string_view TDomNode::ownValue() const {
  const TDomRareParts* rare = FindRareParts();
  return rare ? std::u16string_view(rare->OwnValue) : std::u16string_view();
}

TDomValueString TDomValueNode::Value() {
  return TDomValueString(FFirst, *arena());
}

void TDomValueNode::setNodeValue(std::u16string_view value) {
  checkNotReadOnly();
  Value().assign(value);
}

void TDomNode::setPrefix(const WideString&) {
  checkNotReadOnly();
}

bool TDomNode::hasAttributes() {
  if (kind() == nkElement) {
    return static_cast<const TDomElement*>(this)->firstAttribute() != nullptr;
  }
  const TDomNamedNodeMap* map = attributes();
  return map && map->length() > 0;
}
int64_t TDomNode::documentOrderIndex() const {
  // Steps back through document order to the document, counting the steps.
  int64_t index = 0;
  const TDomNode* current = this;
  for (;;) {
    const TDomNodeType kind = current->kind();
    if (kind == nkDocument) {
      return index;
    }
    if (kind == nkDocumentFragment) {
      return -1;
    }
    if (const TDomNode* previous = current->previousSibling()) {
      current = DeepestLast(previous);
    } else if (const TDomNode* parent = current->parentNode()) {
      current = parent;
    } else {
      return -1;
    }
    ++index;
  }
}

int64_t TDomNode::level() const {
  int64_t depth = 0;
  for (const TDomNode* current = this;; current = current->parentNode(), ++depth) {
    const TDomNodeType kind = current->kind();
    if (kind == nkDocument) {
      return depth;
    }
    if (kind == nkDocumentFragment || !current->parentNode()) {
      return -1;
    }
  }
}

WideString TDomNode::baseURI() const {
  switch (nodeType()) {
  case nkText:
  case nkCDATASection:
  case nkEntityReference:
  case nkProcessingInstruction:
  case nkComment:
  case nkDocumentType:
    return parentNode() ? parentNode()->baseURI() : WideString();
  default:
    return WideString();
  }
}

WideString TDomNode::language() const {
  // Up the tree to the nearest "xml:lang", by the rule of each kind on the way.
  const TDomNode* current = this;
  while (current) {
    switch (current->kind()) {
    case nkElement: {
      const auto* element = static_cast<const TDomElement*>(current);
      const TDomAttr* lang = element->namespaceAware()
                                 ? element->getAttributeNodeNS(XmlNamespaceURI, u"lang")
                                 : element->getAttributeNode(u"xml:lang");
      if (lang) {
        return lang->normalizedValue();
      }
      current = current->parentNode();
      break;
    }
    case nkAttribute:
      current = static_cast<const TDomAttr*>(current)->ownerElement();
      break;
    case nkXPathNamespace:
      current = current->positionParent();
      break;
    case nkText:
    case nkCDATASection:
    case nkEntityReference:
    case nkProcessingInstruction:
    case nkComment:
      current = current->parentNode();
      break;
    default:
      return WideString();
    }
  }
  return WideString();
}

WideString TDomNode::lookupNamespaceURI(const WideString& prefix) const {
  if (prefix == u"xml") {
    return XmlNamespaceURI;
  }
  if (prefix == u"xmlns") {
    return XmlnsNamespaceURI;
  }
  return WideString();
}

WideString TDomNode::textContent() const {
  switch (nodeType()) {
  case nkElement:
  case nkEntityReference:
  case nkDocumentFragment:
    break;
  case nkAttribute:
  case nkText:
  case nkCDATASection:
  case nkProcessingInstruction:
  case nkComment:
    return WideString(nodeValue());
  default:
    return WideString();
  }
  // The text and CDATA descendants in document order, without recursion; comments and
  // processing instructions have no children, so skipping them skips nothing else.
  WideString text;
  const TDomNode* node = firstChild();
  while (node) {
    const TDomNodeType kind = node->kind();
    if (kind == nkText || kind == nkCDATASection) {
      text += node->nodeValue();
    }
    if (node->hasChildNodes()) {
      node = node->firstChild();
      continue;
    }
    while (node != this && !node->nextSibling()) {
      node = node->parentNode();
    }
    node = node == this ? nullptr : node->nextSibling();
  }
  return text;
}

WideString TDomNode::xpathStringValue() const {
  switch (nodeType()) {
  case nkElement:
    return textContent();
  case nkText:
  case nkCDATASection:
  case nkProcessingInstruction:
  case nkComment:
  case nkXPathNamespace:
    return WideString(nodeValue());
  default:
    return WideString();
  }
}

void TDomNode::checkChildKind(const TDomNode* node) const {
  if (!node) {
    return;
  }
  const TDomNodeType kind = node->kind();
  if (kind > 15 || !(allowedChildKinds() & NodeKindBit(kind))) {
    throw EHierarchy_Request_Err(
        Format(dom_messages::kChildKindNotAllowed, {node->ClassName(), ClassName()}));
  }
}

TDomNode* TDomNode::appendChild(TDomNode* newChild) {
  checkChildKind(newChild);
  if (!newChild || !IsFragment(newChild)) {
    return static_cast<TDomNode*>(appendChildNode(newChild));
  }
  return MoveFragmentChildren(newChild, nullptr, false);
}

TDomNode* TDomNode::insertBefore(TDomNode* newChild, TDomNode* refChild) {
  checkChildKind(newChild);
  if (!newChild || !IsFragment(newChild)) {
    return static_cast<TDomNode*>(insertChildNodeBefore(newChild, refChild));
  }
  if (newChild == refChild) {
    raiseTreeError(teHierarchyRequest);
  }
  return MoveFragmentChildren(newChild, refChild, true);
}

TDomNode* TDomNode::MoveFragmentChildren(TDomNode* fragment, TDomNode* refChild, bool checked) {
  checkSameOwner(fragment);
  // Moving a fragment's children into the fragment itself would never end.
  if (fragment == this) {
    raiseTreeError(teHierarchyRequest);
  }
  while (TDomNode* child = fragment->firstChild()) {
    if (checked) {
      insertBefore(child, refChild);
    } else {
      appendChildNode(child);
    }
  }
  return fragment;
}

TDomNode* TDomNode::replaceChild(TDomNode* newChild, TDomNode* oldChild) {
  checkChildKind(newChild);
  if (!newChild || !IsFragment(newChild)) {
    return static_cast<TDomNode*>(replaceChildNode(newChild, oldChild));
  }
  checkSameOwner(newChild);
  checkIsChild(oldChild);
  if (newChild == this) {
    raiseTreeError(teHierarchyRequest);
  }
  TDomNode* last = newChild->lastChild();
  if (!last) {
    return removeChild(oldChild);
  }
  replaceChild(last, oldChild);
  while (TDomNode* child = newChild->firstChild()) {
    insertBefore(child, last);
  }
  return oldChild;
}

TDomNode* TDomNode::removeChild(TDomNode* oldChild) {
  return static_cast<TDomNode*>(removeChildNode(oldChild));
}

TDomNode* TDomNode::cloneNode(bool deep) {
  TDomCustomDocument* document = referenceDocument();
  if (!document) {
    throw ENot_Supported_Err(dom_messages::kNotSupported);
  }
  TDomNode* copy = document->copyNode(this, deep);
  callUserDataHandlers(udCloned, this, copy);
  return copy;
}

void TDomNode::normalize() {
  // Merges adjacent texts below every element of the subtree; other nodes merge nothing
  // themselves. The walk goes down the tree without recursion and merges a node's children
  // before it visits them; the merged texts of one element go together, in one pass over
  // its child list.
  TFirstFailure failures;
  std::vector<TCustomOwnedNode*> gone;
  TDomNode* node = this;
  while (node) {
    if (node->kind() == nkElement) {
      gone.clear();
      const bool goOn = node->MergeTextRuns(gone, failures);
      FreeNodes(node, gone, failures);
      if (!goOn) {
        break;
      }
    }
    if (node->hasChildNodes()) {
      node = node->firstChild();
      continue;
    }
    while (node != this && !node->nextSibling()) {
      node = node->parentNode();
    }
    node = node == this ? nullptr : node->nextSibling();
  }
  failures.Raise();
}

void TDomNode::mergeChildTexts() {
  TFirstFailure failures;
  std::vector<TCustomOwnedNode*> gone;
  MergeTextRuns(gone, failures);
  FreeNodes(this, gone, failures);
  failures.Raise();
}

bool TDomNode::MergeTextRuns(std::vector<TCustomOwnedNode*>& gone, TFirstFailure& failures) {
  // From the last child to the first, as the merges of pairs from the right would go.
  TDomNode* child = lastChild();
  while (child) {
    TDomNode* runEnd = child;
    while (child->previousSibling() && child->kind() == nkText &&
           child->previousSibling()->kind() == nkText) {
      child = child->previousSibling();
    }
    if (child != runEnd) {
      // child starts a run of texts that ends at runEnd: one merge for the whole run.
      auto* first = static_cast<TDomText*>(child);
      WideString rest;
      bool fromReference = first->fromCharacterReference();
      const size_t runStart = gone.size();
      for (TDomNode* t = first->nextSibling();; t = t->nextSibling()) {
        rest += t->nodeValue();
        fromReference = fromReference || static_cast<TDomText*>(t)->fromCharacterReference();
        gone.push_back(t);
        if (t == runEnd) {
          break;
        }
      }
      if (first->isReadOnly()) {
        // Refused before anything changes: this run stays, and normalizing ends here.
        gone.resize(runStart);
        failures.Run([&] { first->appendData(rest); });
        std::reverse(gone.begin(), gone.end());
        return false;
      }
      // Stored before the change is reported: a failing handler loses no text.
      failures.Run([&] { first->appendData(rest); });
      first->setFromCharacterReference(fromReference);
      std::reverse(gone.begin() + static_cast<std::ptrdiff_t>(runStart), gone.end());
    }
    child = child->previousSibling();
  }
  // Gathered last first; freeing wants them in child order.
  std::reverse(gone.begin(), gone.end());
  return true;
}

TDomDocumentPosition TDomNode::compareDocumentPosition(const TDomNode* other) const {
  if (!other) {
    throw ENot_Supported_Err(dom_messages::kNotSupported);
  }
  if (other == this) {
    return dpEquivalent | dpSameNode;
  }
  // Depths and roots, with attributes and namespace nodes below their owner element.
  int64_t depthA = 0;
  int64_t depthB = 0;
  const TDomNode* rootA = this;
  const TDomNode* rootB = other;
  while (const TDomNode* p = rootA->positionParent()) {
    rootA = p;
    ++depthA;
  }
  while (const TDomNode* p = rootB->positionParent()) {
    rootB = p;
    ++depthB;
  }
  if (rootA != rootB) {
    return dpDisconnected;
  }
  const TDomNode* a = this;
  const TDomNode* b = other;
  for (; depthA > depthB; --depthA) {
    a = a->positionParent();
  }
  for (; depthB > depthA; --depthB) {
    b = b->positionParent();
  }
  if (a == other) {
    return dpContains | dpPreceding;
  }
  if (b == this) {
    return dpContainedBy | dpFollowing;
  }
  while (a->positionParent() != b->positionParent()) {
    a = a->positionParent();
    b = b->positionParent();
  }
  // a and b now start the two branches below the common ancestor: namespace nodes come
  // first, then attributes, then children in child order.
  for (const TDomNodeType kind : {nkXPathNamespace, nkAttribute}) {
    if (a->kind() == kind) {
      return b->kind() == kind ? dpEquivalent : dpFollowing;
    }
    if (b->kind() == kind) {
      return dpPreceding;
    }
  }
  return a->precedesSibling(b) ? dpFollowing : dpPreceding;
}

namespace {

using TStep = TDomNode* (TDomNode::*)() const;

struct TAnyElement {
  bool operator()(const TDomNode*) const { return true; }
};

struct TNamed {
  std::u16string_view Name;
  bool operator()(const TDomNode* node) const { return node->nodeName() == Name; }
};

struct TNamedNS {
  std::u16string_view NamespaceURI;
  std::u16string_view LocalName;
  bool operator()(const TDomNode* node) const { return SameNameNS(node, NamespaceURI, LocalName); }
};

// The first element met from node on, stepping with step, that match accepts.
template <class TMatch> TDomElement* FindElement(TDomNode* node, TStep step, TMatch match) {
  for (; node; node = (node->*step)()) {
    if (IsElementNode(node) && match(node)) {
      return static_cast<TDomElement*>(node);
    }
  }
  return nullptr;
}

} // namespace

TDomElement* TDomNode::firstChildElement() const {
  return FindElement(firstChild(), &TDomNode::nextSibling, TAnyElement{});
}

TDomElement* TDomNode::lastChildElement() const {
  return FindElement(lastChild(), &TDomNode::previousSibling, TAnyElement{});
}

TDomElement* TDomNode::nextSiblingElement() const {
  return FindElement(nextSibling(), &TDomNode::nextSibling, TAnyElement{});
}

TDomElement* TDomNode::previousSiblingElement() const {
  return FindElement(previousSibling(), &TDomNode::previousSibling, TAnyElement{});
}

TDomElement* TDomNode::parentElement() const {
  return FindElement(parentNode(), &TDomNode::parentNode, TAnyElement{});
}

TDomElement* TDomNode::firstChildElementByName(std::u16string_view name) const {
  return FindElement(firstChild(), &TDomNode::nextSibling, TNamed{name});
}

TDomElement* TDomNode::firstChildElementByNameNS(std::u16string_view namespaceURI,
                                                 std::u16string_view localName) const {
  return FindElement(firstChild(), &TDomNode::nextSibling, TNamedNS{namespaceURI, localName});
}

TDomElement* TDomNode::lastChildElementByName(std::u16string_view name) const {
  return FindElement(lastChild(), &TDomNode::previousSibling, TNamed{name});
}

TDomElement* TDomNode::lastChildElementByNameNS(std::u16string_view namespaceURI,
                                                std::u16string_view localName) const {
  return FindElement(lastChild(), &TDomNode::previousSibling, TNamedNS{namespaceURI, localName});
}

TDomElement* TDomNode::nextSiblingElementByName(std::u16string_view name) const {
  return FindElement(nextSibling(), &TDomNode::nextSibling, TNamed{name});
}

TDomElement* TDomNode::nextSiblingElementByNameNS(std::u16string_view namespaceURI,
                                                  std::u16string_view localName) const {
  return FindElement(nextSibling(), &TDomNode::nextSibling, TNamedNS{namespaceURI, localName});
}

TDomElement* TDomNode::previousSiblingElementByName(std::u16string_view name) const {
  return FindElement(previousSibling(), &TDomNode::previousSibling, TNamed{name});
}

TDomElement* TDomNode::previousSiblingElementByNameNS(std::u16string_view namespaceURI,
                                                      std::u16string_view localName) const {
  return FindElement(previousSibling(), &TDomNode::previousSibling,
                     TNamedNS{namespaceURI, localName});
}

TDomElement* TDomNode::ancestorElementByName(std::u16string_view name) const {
  return FindElement(parentNode(), &TDomNode::parentNode, TNamed{name});
}

TDomElement* TDomNode::ancestorElementByNameNS(std::u16string_view namespaceURI,
                                               std::u16string_view localName) const {
  return FindElement(parentNode(), &TDomNode::parentNode, TNamedNS{namespaceURI, localName});
}

TDomUserData TDomNode::getUserData(std::u16string_view key) const {
  TDomRareParts* rare = HasFlag(kHasUserData) ? FindRareParts() : nullptr;
  if (!rare) {
    return nullptr;
  }
  const TDomUserDataTable::TEntry* entry = rare->UserData.Find(key);
  return entry ? entry->Data : nullptr;
}

TDomUserData TDomNode::setUserData(const WideString& key, TDomUserData data,
                                   TDomUserDataHandler handler) {
  TDomRareParts* rare = HasFlag(kHasUserData) ? FindRareParts() : nullptr;
  if (!data) {
    TDomUserDataTable::TEntry* entry = rare ? rare->UserData.Find(key) : nullptr;
    if (!entry) {
      return nullptr;
    }
    TDomUserData old = entry->Data;
    rare->UserData.Remove(*entry);
    if (rare->UserData.Empty()) {
      if (TDomArena* home = arena()) {
        home->UnregisterUserData(this);
      }
      rare->UserData = TDomUserDataTable();
      SetFlag(kHasUserData, false);
    }
    return old;
  }
  if (!rare) {
    rare = &RareParts();
    if (TDomArena* home = arena()) {
      home->RegisterUserData(this);
    }
    SetFlag(kHasUserData, true);
  }
  return rare->UserData.Set(key, data, std::move(handler));
}

void TDomNode::callUserDataHandlers(TDomUserDataOperation operation, TDomNode* source,
                                    TDomNode* destination) {
  const TDomRareParts* rare = HasFlag(kHasUserData) ? FindRareParts() : nullptr;
  if (!rare) {
    return;
  }
  // A handler may change the user data; work on a copy of the entries.
  for (const TDomUserDataTable::TEntry& entry : rare->UserData.Entries()) {
    if (entry.Handler) {
      entry.Handler(operation, entry.Key, entry.Data, source, destination);
    }
  }
}

TDomUserDataTable::TEntry* TDomUserDataTable::Find(std::u16string_view key) {
  if (!FIndex.empty()) {
    const auto found = FIndex.find(key);
    return found == FIndex.end() ? nullptr : &FEntries[found->second];
  }
  for (TEntry& entry : FEntries) {
    if (entry.Data && entry.Key == key) {
      return &entry;
    }
  }
  return nullptr;
}

TDomUserData TDomUserDataTable::Set(const WideString& key, TDomUserData data,
                                    TDomUserDataHandler handler) {
  if (TEntry* entry = Find(key)) {
    entry->Handler = std::move(handler);
    return std::exchange(entry->Data, data);
  }
  FEntries.push_back({key, data, std::move(handler)});
  ++FLive;
  if (!FIndex.empty()) {
    FIndex.emplace(key, FEntries.size() - 1);
  } else if (FLive > kIndexed) {
    Reindex();
  }
  return nullptr;
}

void TDomUserDataTable::Remove(TEntry& entry) {
  if (!FIndex.empty()) {
    FIndex.erase(entry.Key);
  }
  entry = TEntry();
  --FLive;
  // Compacted once the deleted are the majority, so that keys coming and going stay linear.
  if (FEntries.size() > kIndexed && FLive * 2 < FEntries.size()) {
    std::erase_if(FEntries, [](const TEntry& e) { return !e.Data; });
    Reindex();
  }
}

void TDomUserDataTable::Reindex() {
  FIndex.clear();
  if (FLive <= kIndexed) {
    return;
  }
  for (size_t i = 0; i < FEntries.size(); ++i) {
    if (FEntries[i].Data) {
      FIndex.emplace(FEntries[i].Key, i);
    }
  }
}

std::vector<TDomUserDataTable::TEntry> TDomUserDataTable::Entries() const {
  std::vector<TEntry> live;
  for (const TEntry& entry : FEntries) {
    if (entry.Data) {
      live.push_back(entry);
    }
  }
  return live;
}

bool TDomNode::isSupported(std::u16string_view feature, std::u16string_view version) const {
  const bool xml = feature.size() == 3 && (feature[0] | 0x20) == 'x' &&
                   (feature[1] | 0x20) == 'm' && (feature[2] | 0x20) == 'l';
  return xml && (version.empty() || version == u"1.0" || version == u"2.0");
}

void TDomNode::hookAfterInsert(TCustomOwnedNode* node) {
  if (TDomCustomDocument* document = referenceDocument()) {
    document->bumpTreeVersion();
    document->doNodeInserted(static_cast<TDomNode*>(node));
  }
}

void TDomNode::hookBeforeRemove(TCustomOwnedNode* node) {
  if (TDomCustomDocument* document = referenceDocument()) {
    document->doNodeRemoving(static_cast<TDomNode*>(node));
  }
}

void TDomNode::hookAfterRemove(TCustomOwnedNode*) {
  if (TDomCustomDocument* document = referenceDocument()) {
    document->bumpTreeVersion();
  }
}

void TDomNode::hookBeforeClear() {
  if (TDomCustomDocument* document = referenceDocument()) {
    document->doNodeClearing(this);
  }
}

TCustomOwnedNode* TDomNode::TreeWatcher() const noexcept {
  // Iterators, walkers and live lists must never hold on to a node that goes. A node made
  // for another node rather than a document answers through its owners.
  TDomCustomDocument* document = referenceDocument();
  for (const TCustomOwnedObject* owner = GetOwner(); !document && owner;
       owner = owner->GetOwner()) {
    if (const TDomNode* node = owner->asDomNode()) {
      document = node->referenceDocument();
    }
  }
  return document == this ? nullptr : document;
}

void TDomNode::BeforeDestruction(bool, TFirstFailure& failures) noexcept {
  failures.Run([&] { callUserDataHandlers(udDeleted, nullptr, nullptr); });
}

} // namespace velmora
