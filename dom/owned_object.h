#pragma once
// The generic layer under the object model: objects that own other objects (freed with
// them, last adopted first), and tree nodes with an ordered child list.
//
// Two kinds of objects share the layer. Objects of the heap (XPath results and the namespace
// nodes they own, and whatever else derives from it) keep their owner and their owned objects
// in links of their own, allocated in front of the object. The nodes of documents lie in
// their document's arena (dom/dom_arena.h) and keep nothing of the kind: a node's owner is
// its document, found through the arena, and what few nodes own or are owned by another
// node lies in the arena's side tables. A document frees its nodes with its arena, in one
// sweep.
//
// Tree nodes refer to each other by 32-bit references into the object model's range
// (dom/dom_region.h): parent, next and previous sibling, first child (the first child's
// previous sibling is the last child). Every change of a child list is O(1); positions in a
// child list are counted when asked for (a long list keeps them until it changes).
//
// Freeing never recurses along the tree: a subtree is freed by an iterative walk. Every tree
// node goes through one routine, FreeNodes, which tells the node's watcher (its document)
// before anything goes.

#include <cstdint>
#include <exception>
#include <memory>
#include <span>
#include <unordered_map>
#include <utility>

#include "dom/dom_exceptions.h"
#include "dom/dom_region.h"

namespace velmora {

class TDomNode;

// Runs steps that must all run, whatever fails on the way, and keeps the first failure to
// pass it on once they are done: freeing never stops half-way, and never swallows what a
// handler raised.
class TFirstFailure {
public:
  template <class TStep> void Run(TStep&& step) noexcept {
    try {
      step();
    } catch (...) {
      if (!FFailure) {
        FFailure = std::current_exception();
      }
    }
  }
  // Raises the failure kept, if there is one.
  void Raise() {
    if (FFailure) {
      std::rethrow_exception(std::exchange(FFailure, nullptr));
    }
  }

private:
  std::exception_ptr FFailure;
};

class TCustomOwnedObject {
public:
  // Adopted by owner (if any) before anything else happens, so that a failure later in a
  // constructor leaves nothing unowned. An object of the heap may be owned by any object, a
  // node of a document only by a document or another such node (ENot_Supported_Err).
  explicit TCustomOwnedObject(TCustomOwnedObject* owner);
  TCustomOwnedObject(const TCustomOwnedObject&) = delete;
  TCustomOwnedObject& operator=(const TCustomOwnedObject&) = delete;

  // Objects of the heap carry their ownership links in front of them; the nodes of documents
  // come from their arena instead (TDomNode). Such objects are always made with new.
  static void* operator new(size_t size);
  static void operator delete(void* memory, size_t size) noexcept;

  // Runs the object's notifications while it is whole, frees what it owns (and, for a tree
  // node, its subtree), leaves its owner and releases it. A handler that fails on the way
  // stops nothing; its exception passes on once everything is gone.
  void Free();
  // The same, keeping a handler's failure in failures.
  void Free(TFirstFailure& failures) noexcept { Release(failures); }

  virtual TCustomOwnedObject* GetOwner() const;
  virtual const char* ClassName() const { return "TCustomOwnedObject"; }
  // Whether this object is a document (the owner its nodes take as their document).
  virtual bool isDocumentObject() const { return false; }
  // This object as a DOM node, or none; none also while a node's constructors run, as a
  // cast would give.
  virtual const TDomNode* asDomNode() const { return nullptr; }

  // Frees every owned object, last adopted first; failures as for Free.
  virtual void clear();
  virtual void beforeAddOwned(TCustomOwnedObject* object);

  virtual int ownedObjectCount() const;
  // The owned object at index in adoption order (a document: in the order its arena keeps
  // them); EListError "List index out of bounds (%d)".
  virtual TCustomOwnedObject* ownedObject(int index) const;
  // The first owned object, or none.
  TCustomOwnedObject* firstOwned() const {
    return ownedObjectCount() > 0 ? ownedObject(0) : nullptr;
  }

  // Whether the object lies in the object model's range: a node of a document.
  bool inRegion() const { return TDomRegion::Contains(this); }

protected:
  virtual ~TCustomOwnedObject();

  // Frees this object: its notifications, what it owns, its place with its owner, its
  // memory.
  virtual void Release(TFirstFailure& failures) noexcept;
  // The first step of freeing each object, while it is whole. ownerGoes: the owner frees
  // everything it owns in one go, so tree maintenance and change notifications are skipped.
  virtual void BeforeDestruction(bool ownerGoes, TFirstFailure& failures) noexcept;
  // Frees what the object owns (tree nodes: and their subtree).
  virtual void DestroyContents(TFirstFailure& failures) noexcept;

  // The bookkeeping of ownership: object joins (or leaves) what this object owns.
  virtual void addOwned(TCustomOwnedObject* object);
  virtual void removeOwned(TCustomOwnedObject* object) noexcept;
  // Frees every owned object, the last adopted first.
  void freeOwnedObjects(TFirstFailure& failures) noexcept;
  // The last owned object, or none.
  virtual TCustomOwnedObject* LastOwned() const;

  // Leaves the owner without further ado.
  virtual void LeaveOwner() noexcept;

  // The links of an object of the heap: its owner, its place among its owner's objects and
  // what it owns.
  struct THeapLinks {
    TCustomOwnedObject* Owner = nullptr;
    TCustomOwnedObject* PrevOwned = nullptr;
    TCustomOwnedObject* NextOwned = nullptr;
    TCustomOwnedObject* FirstOwned = nullptr;
    TCustomOwnedObject* LastOwned = nullptr;
    size_t OwnedCount = 0;
    void* Rare = nullptr; // what a node of the heap keeps beside (TDomNode)
  };
  THeapLinks& HeapLinks() const {
    return *(reinterpret_cast<THeapLinks*>(const_cast<TCustomOwnedObject*>(this)) - 1);
  }
};

class TCustomOwnedNode;
// The positions of a node's children, counted once and kept until its child list changes.
using TChildPositions = std::unordered_map<const TCustomOwnedNode*, uint32_t>;

class TCustomOwnedNode : public TCustomOwnedObject {
public:
  explicit TCustomOwnedNode(TCustomOwnedObject* owner);
  const char* ClassName() const override { return "TCustomOwnedNode"; }

  // Navigation in constant time; positions are counted.
  TCustomOwnedNode* treeParent() const {
    return (FFlags & kParentIsOwner) ? nullptr : TDomRegion::At<TCustomOwnedNode>(FParent);
  }
  TCustomOwnedNode* firstTreeChild() const {
    return (FFlags & kSlotHoldsValue) ? nullptr : TDomRegion::At<TCustomOwnedNode>(FFirst);
  }
  TCustomOwnedNode* lastTreeChild() const {
    const TCustomOwnedNode* first = firstTreeChild();
    return first ? TDomRegion::At<TCustomOwnedNode>(first->FPrev) : nullptr;
  }
  // An attribute's links chain its element's attributes: it has no siblings in the tree.
  TCustomOwnedNode* nextTreeSibling() const {
    return (FFlags & kParentIsOwner) ? nullptr : TDomRegion::At<TCustomOwnedNode>(FNext);
  }
  TCustomOwnedNode* previousTreeSibling() const {
    return (FFlags & (kFirstChild | kParentIsOwner)) ? nullptr
                                                     : TDomRegion::At<TCustomOwnedNode>(FPrev);
  }
  bool hasTreeChildren() const { return firstTreeChild() != nullptr; }
  // The number of children and the child at index: counted along the list.
  int childCount() const;
  TCustomOwnedNode* treeChild(size_t index) const;
  // The index of node among the children, or -1.
  int indexOfTreeChild(const TCustomOwnedNode* node) const;
  // The index of this node in its parent's child list (0 without a parent). Counted along
  // a short list; a long one counts all its positions once, until it changes.
  size_t indexInParent() const;
  // Whether this node comes before sibling, a child of the same parent: in time of the
  // distance between them where it is short, else by the positions of the list.
  bool precedesSibling(const TCustomOwnedNode* sibling) const;
  // Whether node is a proper ancestor of this node.
  bool hasAncestor(const TCustomOwnedNode* node) const;

  bool isReadOnly() const { return (FFlags & kReadOnly) != 0; }
  // Being freed: handlers may still see it, but nothing may step onto it any more.
  bool isGoing() const { return HasFlag(kGoing); }
  virtual void setReadOnly(bool readOnly) { SetFlag(kReadOnly, readOnly); }

  // Tree operations with their checks; the hooks run on this node, with the moving node.
  virtual TCustomOwnedNode* appendChildNode(TCustomOwnedNode* node);
  virtual TCustomOwnedNode* insertChildNodeBefore(TCustomOwnedNode* node,
                                                  TCustomOwnedNode* refNode);
  virtual TCustomOwnedNode* removeChildNode(TCustomOwnedNode* node);
  virtual TCustomOwnedNode* replaceChildNode(TCustomOwnedNode* newNode, TCustomOwnedNode* oldNode);
  // Frees what this node owns and all its children; failures as for Free.
  void clear() override;

  // Raises the tree failure; DOM nodes raise the DOM exception that stands for it.
  [[noreturn]] virtual void raiseTreeError(TTreeError error) const;

protected:
  // The flags of a node: the tree layer's and, in the same word, those of the DOM's kinds.
  enum : uint32_t {
    kKindMask = 0xF, // the node kind code of a DOM node
    kReadOnly = 1u << 4,
    kSlotHoldsValue = 1u << 5,  // FFirst is the node's value, not a child: no children
    kFirstChild = 1u << 6,      // the first child of its parent (FPrev: the last child)
    kParentIsOwner = 1u << 7,   // FParent is an attribute's element, not a parent
    kOwnedByDocument = 1u << 8, // the owner is the document of the node's arena
    kForeignOwner = 1u << 9,    // owned by another node (the owner is in the side table)
    kLent = 1u << 10,           // lives in an arena that is not its document's
    kHasRareParts = 1u << 11,   // something in the arena's side table
    kHasChildView = 1u << 12,   // a child list view that counts positions
    kOwnsObjects = 1u << 13,    // owns objects other than through a document
    kNamespaceAware = 1u << 14,
    kFromCharacterReference = 1u << 15,
    kSpecified = 1u << 16,
    kCarriesId = 1u << 17,
    kDeclKindShift = 18, // two bits: TDomNamespaceDeclKind
    kDeclKindMask = 3u << kDeclKindShift,
    kHasUserData = 1u << 20,
    kHasAttributeView = 1u << 21,
    kHasAttributeIndex = 1u << 22,
    kHasExtra = 1u << 23, // a kind's own rare part (live lists, a doctype's texts)
    // 1u << 24: a DOM node's own (dom/dom_node.h)
    kGoing = 1u << 25, // being freed: a Free() of it meanwhile (from a handler) is that one
  };
  void SetFlag(uint32_t flag, bool on) { FFlags = on ? FFlags | flag : FFlags & ~flag; }
  bool HasFlag(uint32_t flag) const { return (FFlags & flag) != 0; }

  virtual void hookBeforeInsert(TCustomOwnedNode* node);
  virtual void hookAfterInsert(TCustomOwnedNode* node);
  virtual void hookBeforeRemove(TCustomOwnedNode* node);
  virtual void hookAfterRemove(TCustomOwnedNode* node);
  virtual void hookBeforeClear();
  virtual void hookAfterClear();
  // The child list of this node changed, and it has a view that counts positions.
  virtual void ChildListChanged() noexcept {}
  // The kept positions of the children; with make, after a long walk, counted now if the
  // list was walked long before since it last changed (the node then hears of its changes);
  // none when there are none.
  virtual const TChildPositions* ChildPositions(bool make) const {
    static_cast<void>(make);
    return nullptr;
  }
  // Steps along a child list before kept positions are asked instead, and before they are
  // counted: a step costs far less than counting one position.
  static constexpr size_t kShortWalk = 8;
  static constexpr size_t kLongWalk = 64;

  // Who hears of the subtrees of this node's tree that go (a DOM node: its document), or none.
  virtual TCustomOwnedNode* TreeWatcher() const noexcept { return nullptr; }
  // Told, as watcher, that first..last (adjacent children of one parent, or one node without
  // parent) are about to go with their subtrees; the tree is still whole.
  virtual void SubtreesFreeing(TCustomOwnedNode* first, TCustomOwnedNode* last) noexcept;
  // Told, as watcher, that they are gone.
  virtual void SubtreesFreed() noexcept;

  // The one way tree nodes go. nodes are children of one parent, in child order (or one
  // node without parent): the watcher hears of each run of adjacent ones, the nodes hear of
  // their end while the tree is whole, leave the child list, and go with everything they own
  // and their subtrees.
  static void FreeNodes(std::span<TCustomOwnedNode* const> nodes, TFirstFailure& failures) noexcept;

  void Release(TFirstFailure& failures) noexcept override;
  void DestroyContents(TFirstFailure& failures) noexcept override;
  // What clear frees: what the node owns, then its children.
  virtual void ClearContents(TFirstFailure& failures) noexcept;

  // The checks of the tree operations.
  void checkAssigned(const TCustomOwnedNode* node) const;
  void checkSameOwner(const TCustomOwnedNode* node) const;
  void checkHierarchy(const TCustomOwnedNode* node) const;
  void checkWritable() const;
  void checkSourceWritable(const TCustomOwnedNode* node) const;
  void checkIsChild(const TCustomOwnedNode* node) const;
  // The checks of an insertion: assigned, same owner, hierarchy, writable, source writable.
  void checkInsertable(const TCustomOwnedNode* node) const;

  // A list of nodes linked through their FNext and FPrev, first its head (the first one's
  // FPrev is the last, and it carries kFirstChild): item goes in before ref (last without),
  // or out. A child list and an element's attributes are such lists.
  static void ListInsert(TDomRef& first, TCustomOwnedNode* item, TCustomOwnedNode* ref) noexcept;
  static void ListRemove(TDomRef& first, TCustomOwnedNode* item) noexcept;

  // The two primitives that change child lists. link appends child, or puts it before ref;
  // a child that has a parent is unlinked there first.
  void link(TCustomOwnedNode* child, TCustomOwnedNode* ref);
  static void unlink(TCustomOwnedNode* child) noexcept;
  // link for a child of a region node that has no parent, of a node that takes children.
  void attach(TCustomOwnedNode* child, TCustomOwnedNode* ref) noexcept;
  // Takes node out of its parent's list (if any) with that parent's removal hooks.
  static void DetachFromParent(TCustomOwnedNode* node);

  // Drops the child list of a node whose children are all being freed by their owner.
  void ForgetChildren() noexcept {
    FFirst = 0;
    if (HasFlag(kHasChildView)) {
      ChildListChanged();
    }
  }

  // The fields, in 24 bytes: with the table pointer, 32 for every node of a document.
  TDomRef FParent = 0;
  TDomRef FNext = 0;
  TDomRef FPrev = 0;  // of the first child: the last child
  TDomRef FFirst = 0; // the first child, or (kSlotHoldsValue) the node's value
  uint32_t FFlags = 0;
  mutable uint32_t FWord = 0; // a DOM node's own: its XPath order number, or an attribute's name

private:
  // Frees every descendant of a node that has left its parent, deepest and last first,
  // without recursion.
  void FreeDescendants(TFirstFailure& failures) noexcept;
  // Frees a node whose children are gone: what it owns, its place in its parent, its owner.
  static void ReleaseLeaf(TCustomOwnedNode* node, TFirstFailure& failures) noexcept;
};

} // namespace velmora
