// How a node is kept: its memory in its document's arena, its owner, the objects it owns, and
// the parts few nodes have (a live view of the children, kept positions) in the arena's side
// table.

#include "dom/dom_node.h"

#include "dom/document.h"
#include "dom/dom_arena.h"
#include "dom/node_lists.h"
#include "dom/rare_parts.h"
#include "runtime/format.h"

namespace velmora {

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
  if (owner && owner == TDomArena::HeaderOf(this).Document) {
    // Made for the document of the arena it lives in, the one expected on this thread: the
    // common case, which needs none of the bookkeeping below.
    auto* document = static_cast<TDomCustomDocument*>(owner);
    SetFlag(kOwnedByDocument, true);
    ++document->FOwnedNodes;
    ++document->FNodes;
    return;
  }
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
    host->AddLent(this, family);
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
    return HasFlag(kLent) ? arena()->LentDocument(this) : TDomArena::HeaderOf(this).Document;
  }
  return nullptr;
}

TDomCustomDocument* TDomNode::ownerDocument() const {
  if (HasFlag(kOwnedByDocument)) {
    return HasFlag(kLent) ? arena()->LentDocument(this) : TDomArena::HeaderOf(this).Document;
  }
  return foreignOwnerDocument();
}

TDomCustomDocument* TDomNode::FamilyDocument() const {
  if (kind() == nkDocument) {
    return static_cast<TDomCustomDocument*>(const_cast<TDomNode*>(this));
  }
  if (HasFlag(kOwnedByDocument)) {
    return ownerDocument();
  }
  if (HasFlag(kForeignOwner)) {
    // Made in its family's arena, or lent by another arena, which keeps the family.
    return HasFlag(kLent) ? arena()->LentDocument(this) : TDomArena::HeaderOf(this).Document;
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
  // The node knows its family itself: this owner may have left its own owner already.
  auto* node = static_cast<TDomNode*>(object);
  if (TDomCustomDocument* family = node->FamilyDocument()) {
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
      arena()->SetLentDocument(this, nullptr);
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
    rare->LongWalks = 0;
  }
}

const TChildPositions* TDomNode::ChildPositions(bool make) const {
  if (!make) {
    const TDomRareParts* rare = FindRareParts();
    return rare ? rare->ChildPositions.get() : nullptr;
  }
  TDomRareParts& rare = const_cast<TDomNode*>(this)->RareParts();
  const_cast<TDomNode*>(this)->SetFlag(kHasChildView, true); // hears of changes from here
  // Counting every position costs far more than one walk: a list changed between every two
  // questions is walked, one asked again and again counts its positions.
  if (!rare.ChildPositions && ++rare.LongWalks >= 2) {
    auto positions = std::make_unique<TChildPositions>();
    uint32_t index = 0;
    for (const TCustomOwnedNode* child = firstTreeChild(); child;
         child = child->nextTreeSibling()) {
      positions->emplace(child, index++);
    }
    rare.ChildPositions = std::move(positions);
  }
  return rare.ChildPositions.get();
}

} // namespace velmora
