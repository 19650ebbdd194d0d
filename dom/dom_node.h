#pragma once
// The DOM node: what every kind of node shares (names, values, tree operations with their
// checks, text content, document position, base URI, language, namespace lookup and user
// data). Elements, attributes, character data and documents derive from it.
//
// A node of a document lies in the document's arena (dom/dom_arena.h) and carries nothing
// but its links, its flags and a word of its kind: 32 bytes, 40 for an element. What few
// nodes have (user data, a live view of the children, an owner other than the document)
// lies in the arena's side table.

#include <functional>
#include <memory>
#include <vector>

#include "dom/dom_types.h"
#include "dom/name_table.h"
#include "dom/owned_object.h"
#include "dom/value_string.h"

namespace velmora {

class TDomArena;
class TDomCustomDocument;
class TDomElement;
class TDomNamedNodeMap;
class TDomNode;
class TDomNodeList;
struct TDomRareParts;

// What a kind of node keeps beside it, in the side table of its arena.
struct TDomRareExtra {
  virtual ~TDomRareExtra() = default;
};

// User data is an opaque pointer that the node never frees.
using TDomUserData = void*;
using TDomUserDataHandler =
    std::function<void(TDomUserDataOperation operation, const WideString& key, TDomUserData data,
                       TDomNode* source, TDomNode* destination)>;

// Translates the failures of the tree layer into DOM exceptions.
class TDomCustomNode : public TCustomOwnedNode {
public:
  using TCustomOwnedNode::TCustomOwnedNode;
  const char* ClassName() const override { return "TDomCustomNode"; }
  [[noreturn]] void raiseTreeError(TTreeError error) const override;
};

class TDomNode : public TDomCustomNode {
public:
  // A node of kind 0, owned by owner; its owner document is owner when that is a document.
  explicit TDomNode(TCustomOwnedObject* owner);
  const char* ClassName() const override { return "TDomNode"; }
  const TDomNode* asDomNode() const override { return this; }

  // Nodes come from the arena expected on this thread (see dom/dom_arena.h).
  static void* operator new(size_t size);
  static void operator delete(void* memory, size_t size) noexcept;

  virtual TDomNodeType nodeType() const { return nkNone; }
  // The kind code, without a virtual call.
  TDomNodeType kind() const { return static_cast<TDomNodeType>(FFlags & kKindMask); }
  virtual const WideString& nodeName() const;
  // Empty for the kinds of node that carry no value.
  std::u16string_view nodeValue() const;
  // Read-only nodes refuse with ENo_Modification_Allowed_Err.
  virtual void setNodeValue(std::u16string_view value);
  virtual const WideString& localName() const;
  virtual const WideString& namespaceURI() const;
  virtual const WideString& prefix() const;
  // The name in the XPath data model.
  virtual const WideString& xpathName() const;
  virtual void setPrefix(const WideString& prefix);
  bool namespaceAware() const { return HasFlag(kNamespaceAware); }

  virtual TDomNamedNodeMap* attributes() { return nullptr; }
  bool hasAttributes();
  // A live view of the children, kept by the node.
  TDomNodeList* childNodes();
  TDomCustomDocument* ownerDocument() const;
  // The document that notifications, copies and XPath go through.
  virtual TDomCustomDocument* referenceDocument() const { return ownerDocument(); }

  TCustomOwnedObject* GetOwner() const override;
  int ownedObjectCount() const override;
  TCustomOwnedObject* ownedObject(int index) const override;

  TDomNode* parentNode() const { return static_cast<TDomNode*>(treeParent()); }
  TDomNode* firstChild() const { return static_cast<TDomNode*>(firstTreeChild()); }
  TDomNode* lastChild() const { return static_cast<TDomNode*>(lastTreeChild()); }
  virtual TDomNode* nextSibling() const { return static_cast<TDomNode*>(nextTreeSibling()); }
  virtual TDomNode* previousSibling() const {
    return static_cast<TDomNode*>(previousTreeSibling());
  }
  bool hasChildNodes() const { return hasTreeChildren(); }
  bool hasAncestorNode(const TDomNode* node) const { return hasAncestor(node); }

  // The position in document order below a document (0 for the document), else -1.
  virtual int64_t documentOrderIndex() const;
  // The depth below a document (0 for the document), else -1.
  virtual int64_t level() const;
  virtual WideString baseURI() const;
  // The "xml:lang" in scope.
  WideString language() const;
  virtual WideString lookupNamespaceURI(const WideString& prefix) const;
  WideString textContent() const;
  virtual WideString xpathStringValue() const;

  virtual TDomNode* appendChild(TDomNode* newChild);
  virtual TDomNode* insertBefore(TDomNode* newChild, TDomNode* refChild);
  virtual TDomNode* replaceChild(TDomNode* newChild, TDomNode* oldChild);
  virtual TDomNode* removeChild(TDomNode* oldChild);
  // A copy made by the reference document; ENot_Supported_Err without one.
  TDomNode* cloneNode(bool deep);
  virtual void normalize();
  // Merges every run of adjacent texts among this node's children into its first text, in
  // one pass over the child list; the children's subtrees stay as they are.
  void mergeChildTexts();
  TDomDocumentPosition compareDocumentPosition(const TDomNode* other) const;
  void checkChildKind(const TDomNode* node) const;
  TDomNodeKinds allowedChildKinds() const;

  TDomElement* firstChildElement() const;
  TDomElement* lastChildElement() const;
  TDomElement* nextSiblingElement() const;
  TDomElement* previousSiblingElement() const;
  TDomElement* parentElement() const;
  TDomElement* firstChildElementByName(std::u16string_view name) const;
  TDomElement* firstChildElementByNameNS(std::u16string_view namespaceURI,
                                         std::u16string_view localName) const;
  TDomElement* lastChildElementByName(std::u16string_view name) const;
  TDomElement* lastChildElementByNameNS(std::u16string_view namespaceURI,
                                        std::u16string_view localName) const;
  TDomElement* nextSiblingElementByName(std::u16string_view name) const;
  TDomElement* nextSiblingElementByNameNS(std::u16string_view namespaceURI,
                                          std::u16string_view localName) const;
  TDomElement* previousSiblingElementByName(std::u16string_view name) const;
  TDomElement* previousSiblingElementByNameNS(std::u16string_view namespaceURI,
                                              std::u16string_view localName) const;
  TDomElement* ancestorElementByName(std::u16string_view name) const;
  TDomElement* ancestorElementByNameNS(std::u16string_view namespaceURI,
                                       std::u16string_view localName) const;

  TDomUserData getUserData(std::u16string_view key) const;
  // Stores data (and its handler) under key and returns the data it replaced; none as data
  // deletes the key. Constant time, however many keys the node has.
  TDomUserData setUserData(const WideString& key, TDomUserData data,
                           TDomUserDataHandler handler = nullptr);
  // Calls every handler, in the order their keys were first set.
  void callUserDataHandlers(TDomUserDataOperation operation, TDomNode* source,
                            TDomNode* destination);

  bool isSupported(std::u16string_view feature, std::u16string_view version) const;

  // expression evaluated with this node as context node, read as a Boolean, a number, the
  // first node (none for a namespace node, which would not outlive the call) or a string.
  // An expression that fails gives false, NaN, none or the empty string; a node outside a
  // document that runs expressions (one with an expression evaluator) raises
  // ENot_Supported_Err.
  bool evaluateToBoolean(const WideString& expression);
  double evaluateToNumber(const WideString& expression);
  TDomNode* evaluateToNode(const WideString& expression);
  WideString evaluateToString(const WideString& expression);

  // The node's place in its document's XPath numbering (0: not numbered), written only by
  // TDomDocumentXPath; the node carries it so that document order costs no lookup.
  // Attributes have none: they take their element's.
  uint32_t xpathOrderNumber() const { return kind() == nkAttribute ? 0 : FWord; }
  void setXPathOrderNumber(uint32_t number) const {
    if (kind() != nkAttribute) {
      FWord = number;
    }
  }

  // The node's parent in document order questions: attributes and XPath namespace nodes
  // answer their owner element.
  virtual const TDomNode* positionParent() const { return parentNode(); }

  // The arena the node lives in (none for a node of the heap, an XPath namespace node).
  TDomArena* arena() const;

protected:
  ~TDomNode() override;

  void hookAfterInsert(TCustomOwnedNode* node) override;
  void hookBeforeRemove(TCustomOwnedNode* node) override;
  void hookAfterRemove(TCustomOwnedNode* node) override;
  void hookBeforeClear() override;
  void ChildListChanged() noexcept override;
  const TChildPositions* ChildPositions(bool make) const override;
  TCustomOwnedNode* TreeWatcher() const noexcept override;
  void BeforeDestruction(bool ownerGoes, TFirstFailure& failures) noexcept override;

  void addOwned(TCustomOwnedObject* object) override;
  void removeOwned(TCustomOwnedObject* object) noexcept override;
  TCustomOwnedObject* LastOwned() const override;
  void LeaveOwner() noexcept override;

  // newChild is a new leaf that this element takes as it is: appendChild needs no checks.
  bool TakesNewLeafDirectly(const TDomNode* newChild) const;

  // The constructor of a document: it is no node of an arena but the first block of its own.
  struct TDocumentNode {};
  explicit TDomNode(TDocumentNode);

  void checkNotReadOnly() const;
  // What ownerDocument answers for a node that no document owns: XPath namespace nodes
  // answer their element's.
  virtual TDomCustomDocument* foreignOwnerDocument() const { return nullptr; }
  // The value of a node whose value does not lie in its slot (kind 0, XPath namespace nodes).
  virtual std::u16string_view ownValue() const;
  // Runs the owner's admission check (beforeAddOwned) again from the constructor of a node
  // class: the first check runs while the node is still being built and cannot know its kind.
  void confirmAdmission();
  // Made by each class's constructor: the kind code the node carries.
  void setKind(TDomNodeType kind) { FFlags = (FFlags & ~kKindMask) | kind; }
  void setNamespaceAware(bool aware) { SetFlag(kNamespaceAware, aware); }
  // The node's value lies in its slot (kinds without children).
  void holdValueInSlot() { SetFlag(kSlotHoldsValue, true); }
  void holdOwnValue() { SetFlag(kOwnValue, true); }

  TDomNamespaceDeclKind declKind() const {
    return static_cast<TDomNamespaceDeclKind>((FFlags & kDeclKindMask) >> kDeclKindShift);
  }
  void setDeclKind(TDomNamespaceDeclKind kind) {
    FFlags = (FFlags & ~kDeclKindMask) | (uint32_t{kind} << kDeclKindShift);
  }

  // What a kind of node keeps among its rare parts (an element: the live lists of its
  // descendants by name; a document type: its texts).
  using TRareExtra = TDomRareExtra;
  TRareExtra* rareExtra() const;
  TRareExtra& setRareExtra(std::unique_ptr<TRareExtra> extra);

  TDomRareParts* FindRareParts() const;
  TDomRareParts& RareParts();

  // The document of the family of nodes this node belongs to: its owner document, or that of
  // the node that owns it; none for a node no document owns.
  TDomCustomDocument* FamilyDocument() const;

private:
  enum : uint32_t { kOwnValue = 1u << 24 };
  class TChildNodeList;

  // Takes the node into its owner's keeping (a node of a document: its arena's books).
  void AdoptInRegion(TCustomOwnedObject* owner);
  // The node leaves the nodes of family's document.
  void LeaveFamily(TDomCustomDocument* family) noexcept;
  // Moves the fragment's children here, before refChild (at the end without one); each one
  // through insertBefore with all its checks when checked, else as appendChild moves them.
  TDomNode* MoveFragmentChildren(TDomNode* fragment, TDomNode* refChild, bool checked);
  // Merges every run of adjacent texts among the children of this element into its first
  // text; the merged ones join gone, in child order. False when a read-only text refused.
  bool MergeTextRuns(std::vector<TCustomOwnedNode*>& gone, TFirstFailure& failures);

  friend class TDomCustomDocument;
};

// A node with a value of its own: attributes, character data and processing instructions.
// The value lies in the node's slot, which kinds without children do not need for a child.
class TDomValueNode : public TDomNode {
public:
  explicit TDomValueNode(TCustomOwnedObject* owner) : TDomNode(owner) { holdValueInSlot(); }
  const char* ClassName() const override { return "TDomValueNode"; }
  void setNodeValue(std::u16string_view value) override;

protected:
  // The value, for changes.
  TDomValueString Value();
};

inline std::u16string_view TDomNode::nodeValue() const {
  if (HasFlag(kSlotHoldsValue)) {
    return TDomValueString::ViewOf(FFirst);
  }
  return HasFlag(kOwnValue) ? ownValue() : std::u16string_view();
}

// The class of a node by its kind, for the few places that must look at it.
inline bool IsElementNode(const TDomNode* node) {
  return node && node->kind() == nkElement;
}

// The node after node in document order within root's subtree, or none: the walk over a
// subtree without recursion. skipChildren passes over node's children.
inline TDomNode* NextInSubtree(TDomNode* node, const TDomNode* root, bool skipChildren = false) {
  if (!skipChildren && node->hasChildNodes()) {
    return node->firstChild();
  }
  while (node != root) {
    if (TDomNode* next = node->nextSibling()) {
      return next;
    }
    node = node->parentNode();
  }
  return nullptr;
}

} // namespace velmora
