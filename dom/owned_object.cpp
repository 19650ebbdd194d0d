#include "dom/owned_object.h"

#include <new>
#include <vector>

#include "runtime/format.h"

namespace velmora {

TCustomOwnedObject::TCustomOwnedObject(TCustomOwnedObject* owner) {
  // A node of a document is adopted by its own constructor, once its fields are there.
  if (owner && !inRegion()) {
    if (owner->inRegion()) {
      throw ENot_Supported_Err(dom_messages::kNotSupported);
    }
    owner->addOwned(this);
  }
}

TCustomOwnedObject::~TCustomOwnedObject() {
  // Only a constructor that failed after the adoption gets here still owned.
  if (!inRegion()) {
    LeaveOwner();
  }
}

void* TCustomOwnedObject::operator new(size_t size) {
  void* memory = ::operator new(sizeof(THeapLinks) + size);
  return new (memory) THeapLinks + 1;
}

void TCustomOwnedObject::operator delete(void* memory, size_t size) noexcept {
  THeapLinks* links = static_cast<THeapLinks*>(memory) - 1;
  links->~THeapLinks();
  ::operator delete(links, sizeof(THeapLinks) + size);
}

void TCustomOwnedObject::Free() {
  TFirstFailure failures;
  Release(failures);
  failures.Raise();
}

void TCustomOwnedObject::Release(TFirstFailure& failures) noexcept {
  BeforeDestruction(false, failures);
  DestroyContents(failures);
  LeaveOwner();
  delete this;
}

void TCustomOwnedObject::BeforeDestruction(bool, TFirstFailure&) noexcept {}

void TCustomOwnedObject::DestroyContents(TFirstFailure& failures) noexcept {
  freeOwnedObjects(failures);
}

void TCustomOwnedObject::clear() {
  TFirstFailure failures;
  freeOwnedObjects(failures);
  failures.Raise();
}

void TCustomOwnedObject::beforeAddOwned(TCustomOwnedObject*) {}

TCustomOwnedObject* TCustomOwnedObject::GetOwner() const {
  return HeapLinks().Owner;
}

int TCustomOwnedObject::ownedObjectCount() const {
  return static_cast<int>(HeapLinks().OwnedCount);
}

TCustomOwnedObject* TCustomOwnedObject::ownedObject(int index) const {
  if (index < 0 || index >= ownedObjectCount()) {
    throw EListError(Format("List index out of bounds (%d)", {index}));
  }
  TCustomOwnedObject* object = HeapLinks().FirstOwned;
  for (int i = 0; i < index; ++i) {
    object = object->HeapLinks().NextOwned;
  }
  return object;
}

TCustomOwnedObject* TCustomOwnedObject::LastOwned() const {
  return HeapLinks().LastOwned;
}

void TCustomOwnedObject::addOwned(TCustomOwnedObject* object) {
  beforeAddOwned(object);
  THeapLinks& links = HeapLinks();
  THeapLinks& item = object->HeapLinks();
  item.Owner = this;
  item.PrevOwned = links.LastOwned;
  item.NextOwned = nullptr;
  if (links.LastOwned) {
    links.LastOwned->HeapLinks().NextOwned = object;
  } else {
    links.FirstOwned = object;
  }
  links.LastOwned = object;
  ++links.OwnedCount;
}

void TCustomOwnedObject::removeOwned(TCustomOwnedObject* object) noexcept {
  THeapLinks& links = HeapLinks();
  THeapLinks& item = object->HeapLinks();
  if (item.PrevOwned) {
    item.PrevOwned->HeapLinks().NextOwned = item.NextOwned;
  } else {
    links.FirstOwned = item.NextOwned;
  }
  if (item.NextOwned) {
    item.NextOwned->HeapLinks().PrevOwned = item.PrevOwned;
  } else {
    links.LastOwned = item.PrevOwned;
  }
  item = THeapLinks{nullptr,        nullptr,         nullptr,  item.FirstOwned,
                    item.LastOwned, item.OwnedCount, item.Rare};
  --links.OwnedCount;
}

void TCustomOwnedObject::LeaveOwner() noexcept {
  if (TCustomOwnedObject* owner = HeapLinks().Owner) {
    owner->removeOwned(this);
  }
}

void TCustomOwnedObject::freeOwnedObjects(TFirstFailure& failures) noexcept {
  // Freeing one object may free others it holds (a node frees its subtree); those leave
  // the list themselves, so the walk always takes the current last one.
  while (TCustomOwnedObject* last = LastOwned()) {
    removeOwned(last);
    last->Release(failures);
  }
}

TCustomOwnedNode::TCustomOwnedNode(TCustomOwnedObject* owner) : TCustomOwnedObject(owner) {}

int TCustomOwnedNode::childCount() const {
  int count = 0;
  for (const TCustomOwnedNode* child = firstTreeChild(); child; child = child->nextTreeSibling()) {
    ++count;
  }
  return count;
}

TCustomOwnedNode* TCustomOwnedNode::treeChild(size_t index) const {
  TCustomOwnedNode* child = firstTreeChild();
  for (; child && index > 0; --index) {
    child = child->nextTreeSibling();
  }
  return child;
}

size_t TCustomOwnedNode::indexInParent() const {
  size_t index = 0;
  for (const TCustomOwnedNode* node = previousTreeSibling(); node;
       node = node->previousTreeSibling()) {
    if (++index == kShortWalk || index == kLongWalk) {
      if (const TChildPositions* positions = treeParent()->ChildPositions(index == kLongWalk)) {
        return positions->at(this);
      }
    }
  }
  return index;
}

int TCustomOwnedNode::indexOfTreeChild(const TCustomOwnedNode* node) const {
  return node && node->treeParent() == this ? static_cast<int>(node->indexInParent()) : -1;
}

bool TCustomOwnedNode::precedesSibling(const TCustomOwnedNode* sibling) const {
  // Four walks at once, from both nodes towards both ends: the first to meet the other node
  // or to reach an end decides, in time of the shortest of them; past a few steps the
  // positions of the list do.
  const TCustomOwnedNode* thisAhead = this;
  const TCustomOwnedNode* thisBehind = this;
  const TCustomOwnedNode* siblingAhead = sibling;
  const TCustomOwnedNode* siblingBehind = sibling;
  for (size_t steps = 0;; ++steps) {
    if (steps == kShortWalk || steps == kLongWalk) {
      if (const TChildPositions* positions = treeParent()->ChildPositions(steps == kLongWalk)) {
        return positions->at(this) < positions->at(sibling);
      }
    }
    thisAhead = thisAhead->nextTreeSibling();
    if (thisAhead == sibling || !thisAhead) {
      return thisAhead == sibling; // met going on, or this is the last
    }
    siblingAhead = siblingAhead->nextTreeSibling();
    if (siblingAhead == this || !siblingAhead) {
      return !siblingAhead; // the sibling is the last, or met going on
    }
    thisBehind = thisBehind->previousTreeSibling();
    if (thisBehind == sibling || !thisBehind) {
      return !thisBehind; // this is the first, or met going back
    }
    siblingBehind = siblingBehind->previousTreeSibling();
    if (siblingBehind == this || !siblingBehind) {
      return siblingBehind == this; // met going back, or the sibling is the first
    }
  }
}

bool TCustomOwnedNode::hasAncestor(const TCustomOwnedNode* node) const {
  for (const TCustomOwnedNode* p = treeParent(); p; p = p->treeParent()) {
    if (p == node) {
      return true;
    }
  }
  return false;
}

void TCustomOwnedNode::raiseTreeError(TTreeError error) const {
  RaiseTreeError(error);
}

void TCustomOwnedNode::checkAssigned(const TCustomOwnedNode* node) const {
  if (!node) {
    raiseTreeError(teNotAssigned);
  }
}

void TCustomOwnedNode::checkSameOwner(const TCustomOwnedNode* node) const {
  const TCustomOwnedObject* owner = node->GetOwner();
  if (GetOwner() != owner && owner != this) {
    raiseTreeError(teWrongOwner);
  }
}

void TCustomOwnedNode::checkHierarchy(const TCustomOwnedNode* node) const {
  // A node without children cannot be an ancestor of anything: no walk needed.
  if (node == this || (node->hasTreeChildren() && hasAncestor(node))) {
    raiseTreeError(teHierarchyRequest);
  }
}

void TCustomOwnedNode::checkWritable() const {
  // A node that goes keeps its children until they go with it, whatever a handler asks.
  if (isReadOnly() || HasFlag(kGoing)) {
    raiseTreeError(teNoModificationAllowed);
  }
}

void TCustomOwnedNode::checkSourceWritable(const TCustomOwnedNode* node) const {
  const TCustomOwnedNode* parent = node->treeParent();
  if ((parent && (parent->isReadOnly() || parent->HasFlag(kGoing))) || node->HasFlag(kGoing)) {
    raiseTreeError(teNoModificationAllowed);
  }
}

void TCustomOwnedNode::checkIsChild(const TCustomOwnedNode* node) const {
  if (!node || node->treeParent() != this) {
    raiseTreeError(teNotFound);
  }
}

void TCustomOwnedNode::ListInsert(TDomRef& first, TCustomOwnedNode* item,
                                  TCustomOwnedNode* ref) noexcept {
  const TDomRef self = TDomRegion::RefOf(item);
  if (ref) {
    item->FNext = TDomRegion::RefOf(ref);
    item->FPrev = ref->FPrev;
    if (ref->HasFlag(kFirstChild)) {
      ref->SetFlag(kFirstChild, false);
      item->SetFlag(kFirstChild, true);
      first = self;
    } else {
      TDomRegion::At<TCustomOwnedNode>(ref->FPrev)->FNext = self;
    }
    ref->FPrev = self;
  } else if (TCustomOwnedNode* head = TDomRegion::At<TCustomOwnedNode>(first)) {
    TDomRegion::At<TCustomOwnedNode>(head->FPrev)->FNext = self;
    item->FPrev = head->FPrev;
    item->FNext = 0;
    head->FPrev = self;
  } else {
    first = self;
    item->FPrev = self; // alone, it is its own last
    item->FNext = 0;
    item->SetFlag(kFirstChild, true);
  }
}

void TCustomOwnedNode::ListRemove(TDomRef& first, TCustomOwnedNode* item) noexcept {
  TCustomOwnedNode* next = TDomRegion::At<TCustomOwnedNode>(item->FNext);
  if (item->HasFlag(kFirstChild)) {
    first = item->FNext;
    if (next) {
      next->FPrev = item->FPrev; // the last
      next->SetFlag(kFirstChild, true);
    }
  } else {
    TDomRegion::At<TCustomOwnedNode>(item->FPrev)->FNext = item->FNext;
    if (next) {
      next->FPrev = item->FPrev;
    } else {
      TDomRegion::At<TCustomOwnedNode>(first)->FPrev = item->FPrev; // the new last
    }
  }
  item->FParent = item->FNext = item->FPrev = 0;
  item->SetFlag(kFirstChild, false);
}

void TCustomOwnedNode::link(TCustomOwnedNode* child, TCustomOwnedNode* ref) {
  // Nodes of the heap have no place in a tree, nor has any child below a node whose slot
  // holds its value.
  if (!inRegion() || !child->inRegion() || HasFlag(kSlotHoldsValue)) {
    raiseTreeError(teHierarchyRequest);
  }
  if (child->treeParent()) {
    unlink(child);
  }
  attach(child, ref);
}

void TCustomOwnedNode::attach(TCustomOwnedNode* child, TCustomOwnedNode* ref) noexcept {
  ListInsert(FFirst, child, ref);
  child->FParent = TDomRegion::RefOf(this);
  if (HasFlag(kHasChildView)) {
    ChildListChanged();
  }
}

void TCustomOwnedNode::unlink(TCustomOwnedNode* child) noexcept {
  TCustomOwnedNode* parent = TDomRegion::At<TCustomOwnedNode>(child->FParent);
  ListRemove(parent->FFirst, child);
  if (parent->HasFlag(kHasChildView)) {
    parent->ChildListChanged();
  }
}

void TCustomOwnedNode::DetachFromParent(TCustomOwnedNode* node) {
  // A moving node leaves its old parent with that parent's removal hooks, so that whoever
  // watches the old place hears of it.
  if (TCustomOwnedNode* oldParent = node->treeParent()) {
    oldParent->hookBeforeRemove(node);
    unlink(node);
    oldParent->hookAfterRemove(node);
  }
}

void TCustomOwnedNode::checkInsertable(const TCustomOwnedNode* node) const {
  checkAssigned(node);
  checkSameOwner(node);
  checkHierarchy(node);
  checkWritable();
  checkSourceWritable(node);
}

TCustomOwnedNode* TCustomOwnedNode::appendChildNode(TCustomOwnedNode* node) {
  checkInsertable(node);
  DetachFromParent(node);
  hookBeforeInsert(node);
  link(node, nullptr);
  hookAfterInsert(node);
  return node;
}

TCustomOwnedNode* TCustomOwnedNode::insertChildNodeBefore(TCustomOwnedNode* node,
                                                          TCustomOwnedNode* refNode) {
  checkInsertable(node);
  if (node == refNode) {
    raiseTreeError(teHierarchyRequest);
  }
  if (refNode) {
    checkIsChild(refNode);
  }
  DetachFromParent(node);
  hookBeforeInsert(node);
  link(node, refNode);
  hookAfterInsert(node);
  return node;
}

TCustomOwnedNode* TCustomOwnedNode::removeChildNode(TCustomOwnedNode* node) {
  checkAssigned(node);
  checkWritable();
  checkIsChild(node);
  checkSourceWritable(node);
  hookBeforeRemove(node);
  unlink(node);
  hookAfterRemove(node);
  return node;
}

TCustomOwnedNode* TCustomOwnedNode::replaceChildNode(TCustomOwnedNode* newNode,
                                                     TCustomOwnedNode* oldNode) {
  // Both missing nodes raise the same failure, so the order of the two checks is moot.
  checkAssigned(oldNode);
  checkInsertable(newNode);
  checkIsChild(oldNode);
  checkSourceWritable(oldNode);
  if (newNode == oldNode) {
    return oldNode;
  }
  DetachFromParent(newNode);
  TCustomOwnedNode* next = oldNode->nextTreeSibling();
  hookBeforeRemove(oldNode);
  unlink(oldNode);
  hookAfterRemove(oldNode);
  hookBeforeInsert(newNode);
  link(newNode, next);
  hookAfterInsert(newNode);
  return oldNode;
}

void TCustomOwnedNode::clear() {
  checkWritable();
  hookBeforeClear();
  TFirstFailure failures;
  ClearContents(failures);
  hookAfterClear();
  failures.Raise();
}

void TCustomOwnedNode::ClearContents(TFirstFailure& failures) noexcept {
  freeOwnedObjects(failures);
  if (hasTreeChildren()) {
    // A copy: the nodes hear of their end while they are still in the list.
    std::vector<TCustomOwnedNode*> children;
    failures.Run([&] {
      for (TCustomOwnedNode* child = firstTreeChild(); child; child = child->nextTreeSibling()) {
        children.push_back(child);
      }
    });
    FreeNodes(children, failures);
  }
}

void TCustomOwnedNode::hookBeforeInsert(TCustomOwnedNode*) {}
void TCustomOwnedNode::hookAfterInsert(TCustomOwnedNode*) {}
void TCustomOwnedNode::hookBeforeRemove(TCustomOwnedNode*) {}
void TCustomOwnedNode::hookAfterRemove(TCustomOwnedNode*) {}
void TCustomOwnedNode::hookBeforeClear() {}
void TCustomOwnedNode::hookAfterClear() {}

void TCustomOwnedNode::SubtreesFreeing(TCustomOwnedNode*, TCustomOwnedNode*) noexcept {}
void TCustomOwnedNode::SubtreesFreed() noexcept {}

void TCustomOwnedNode::Release(TFirstFailure& failures) noexcept {
  if (HasFlag(kGoing)) {
    return; // a handler asks again for a node that goes already
  }
  TCustomOwnedNode* self = this;
  FreeNodes(std::span<TCustomOwnedNode* const>(&self, 1), failures);
}

void TCustomOwnedNode::FreeNodes(std::span<TCustomOwnedNode* const> nodes,
                                 TFirstFailure& failures) noexcept {
  if (nodes.empty()) {
    return;
  }
  TCustomOwnedNode* watcher = nodes.front()->TreeWatcher();
  if (watcher) {
    size_t runStart = 0;
    for (size_t i = 1; i <= nodes.size(); ++i) {
      if (i == nodes.size() || nodes[i]->previousTreeSibling() != nodes[i - 1]) {
        watcher->SubtreesFreeing(nodes[runStart], nodes[i - 1]);
        runStart = i;
      }
    }
  }
  for (TCustomOwnedNode* node : nodes) {
    node->SetFlag(kGoing, true);
  }
  for (auto node = nodes.rbegin(); node != nodes.rend(); ++node) {
    (*node)->BeforeDestruction(false, failures);
  }
  for (TCustomOwnedNode* node : nodes) {
    // A handler may have moved one meanwhile: it leaves its new place.
    if (node->treeParent()) {
      unlink(node);
    }
  }
  for (auto node = nodes.rbegin(); node != nodes.rend(); ++node) {
    (*node)->DestroyContents(failures);
    (*node)->LeaveOwner();
    delete *node;
  }
  if (watcher) {
    watcher->SubtreesFreed();
  }
}

void TCustomOwnedNode::DestroyContents(TFirstFailure& failures) noexcept {
  freeOwnedObjects(failures);
  FreeDescendants(failures);
}

void TCustomOwnedNode::FreeDescendants(TFirstFailure& failures) noexcept {
  // Each descendant hears of its end when the walk reaches it (while its subtree is whole)
  // and goes when its last child has gone; children go last first. Reached, it goes: no
  // handler can move it or change its children any more (checkWritable).
  TCustomOwnedNode* node = this;
  while (true) {
    if (node->hasTreeChildren()) {
      node = node->lastTreeChild();
      node->SetFlag(kGoing, true);
      node->BeforeDestruction(false, failures);
      continue;
    }
    if (node == this) {
      break;
    }
    TCustomOwnedNode* parent = node->treeParent();
    ReleaseLeaf(node, failures);
    node = parent;
  }
}

void TCustomOwnedNode::ReleaseLeaf(TCustomOwnedNode* node, TFirstFailure& failures) noexcept {
  node->freeOwnedObjects(failures);
  if (node->treeParent()) {
    unlink(node);
  }
  node->LeaveOwner();
  delete node;
}

} // namespace velmora
