#pragma once
// Documents: nodes that own every node created for them, keep their names, copy and import
// nodes, and hear of every change in their tree.

#include <memory>
#include <unordered_map>
#include <vector>

#include "dom/dom_arena.h"
#include "dom/dom_implementation.h"
#include "dom/error_kinds.h"
#include "dom/id_table.h"
#include "dom/name_table.h"
#include "dom/traversal.h"

namespace velmora {

class TDomAttr;
class TDomElement;
class TDomExpressionEvaluator;
class TDomText;

// The kinds of documents, for checking which one a node belongs to without a cast.
enum TDomDocumentFlavor : uint8_t { dfCustom, dfPlain, dfNamespaceAware };

class TDomCustomDocument : public TDomNode {
public:
  static constexpr TDomDocumentFlavor kFlavor = dfCustom;
  virtual TDomDocumentFlavor flavor() const { return dfCustom; }
  explicit TDomCustomDocument(TDomImplementation* implementation = nullptr);
  const char* ClassName() const override { return "TDomCustomDocument"; }

  // Every document comes with an arena of its own, whose first block it is; freeing the
  // document gives the arena's memory back.
  static void* operator new(size_t size);
  static void operator delete(void* memory, size_t size) noexcept;

  TDomNodeType nodeType() const override { return nkDocument; }
  bool isDocumentObject() const override { return true; }
  const WideString& nodeName() const override;
  void setNodeValue(std::u16string_view) override {}
  TDomCustomDocument* referenceDocument() const override {
    return const_cast<TDomCustomDocument*>(this);
  }
  int64_t documentOrderIndex() const override { return 0; }
  int64_t level() const override { return 0; }
  // documentURI when it is an absolute URI, else empty.
  WideString baseURI() const override;
  WideString xpathStringValue() const override;

  TDomImplementation* implementation() const { return FImplementation; }
  // The implementation object frees this document and no longer lists it.
  void forgetImplementation() { FImplementation = nullptr; }
  TDomNameTable& nameTable() const;
  // The nodes this document owns, wherever they live.
  int ownedObjectCount() const override { return static_cast<int>(FOwnedNodes); }
  // The nodes of the document: those it owns and those its nodes own.
  size_t nodeCount() const { return FNodes; }
  // In the order of their storage.
  TCustomOwnedObject* ownedObject(int index) const override;
  // Calls visit(node) for every node of the document (those it owns, and those owned by its
  // nodes), in the order of their storage.
  template <class TVisit> void forEachNode(TVisit visit) const;

  // The first child of kind 10, and of kind 1.
  TDomNode* doctype() const;
  TDomElement* documentElement() const;

  const WideString& documentURI() const { return FDocumentURI; }
  void setDocumentURI(const WideString& uri) { FDocumentURI = uri; }
  const WideString& inputEncoding() const { return FInputEncoding; }
  void setInputEncoding(const WideString& encoding) { FInputEncoding = encoding; }
  const WideString& xmlEncoding() const { return FXmlEncoding; }
  void setXmlEncoding(const WideString& encoding) { FXmlEncoding = encoding; }
  uint8_t xmlStandalone() const { return FXmlStandalone; }
  void setXmlStandalone(uint8_t standalone) { FXmlStandalone = standalone; }
  const WideString& xmlVersion() const { return FXmlVersion; }
  void setXmlVersion(const WideString& version) { FXmlVersion = version; }
  bool modified() const { return FModified; }

  // A copy of node made for this document (deep: with its descendants), and the same
  // followed by the source's user-data handlers with udImported.
  virtual TDomNode* copyNode(TDomNode* node, bool deep);
  TDomNode* importNode(TDomNode* node, bool deep);

  // The declared type of an attribute (0, CDATA, without a declaration).
  virtual int attributeType(std::u16string_view elementName, std::u16string_view attrName);
  // value normalized as an attribute-value literal: references resolved, white space
  // characters as spaces. errorCode ekNone when all went well, else a parse-error kind and an
  // empty result.
  virtual void normalizeAttributeValue(std::u16string_view value, int attrType,
                                       TXmlErrorType& errorCode, WideString& result);
  virtual bool isWhitespaceInElementContent(const TDomText* textNode) const;
  // element goes: any ID entries it has go with it.
  virtual void dropIds(const TDomElement* element);
  // The element with the ID, or none (the kinds of document that keep IDs answer).
  virtual TDomElement* getElementById(std::u16string_view id) const;

  // At most one document element and one document type, the type first.
  TDomNode* appendChild(TDomNode* newChild) override;
  TDomNode* insertBefore(TDomNode* newChild, TDomNode* refChild) override;
  TDomNode* replaceChild(TDomNode* newChild, TDomNode* oldChild) override;

  // Change notifications from the nodes of this document: the document's own event, then
  // the implementation object's (also when the first raised), then the iterators.
  virtual void doAttrModified(TDomNode* modifiedNode, TDomAttrChange change, TDomAttr* attr);
  virtual void doCharacterDataModified(TDomNode* node);
  virtual void doNodeClearing(TDomNode* node);
  virtual void doNodeInserted(TDomNode* node);
  virtual void doNodeRemoving(TDomNode* node);

  // What runs the evaluateTo* shortcuts of this document's nodes; none for a document that
  // runs no expressions.
  virtual const TDomExpressionEvaluator* expressionEvaluator() const { return nullptr; }

  // Grows with every change of a child list in this document and of an element's name:
  // what live lists compare to know whether their matches still hold.
  uint64_t treeVersion() const { return FTreeVersion; }
  void bumpTreeVersion() { ++FTreeVersion; }

  TDomAttrModifiedEvent OnAttrModified;
  TDomNotifyNodeEvent OnCharacterDataModified;
  TDomNotifyNodeEvent OnNodeClearing;
  TDomNotifyNodeEvent OnNodeInserted;
  TDomNotifyNodeEvent OnNodeRemoving;

  // Traversals of a subtree of this document, owned by it. A root of none raises
  // ENot_Supported_Err, one of another document EWrong_Document_Err.
  TDomNodeIterator* createNodeIterator(TDomNode* root, TDomWhatToShow whatToShow,
                                       TDomNodeFilter* filter, bool expandEntityReferences);
  TDomTreeWalker* createTreeWalker(TDomNode* root, TDomWhatToShow whatToShow,
                                   TDomNodeFilter* filter, bool expandEntityReferences);
  // Frees walker and sets it to none; a walker of another document raises
  // EWrong_Document_Err "Wrong document error.".
  void freeTreeWalker(TDomTreeWalker*& walker);
  // Frees the iterators their users detached.
  void freeDetachedIterators();
  size_t nodeIteratorCount() const { return FIterators.size(); }
  size_t treeWalkerCount() const { return FWalkers.size(); }

protected:
  void hookBeforeClear() override;
  void BeforeDestruction(bool ownerGoes, TFirstFailure& failures) noexcept override;
  void FreeTraversals();
  void DestroyContents(TFirstFailure& failures) noexcept override;
  void ClearContents(TFirstFailure& failures) noexcept override;
  // Nodes of this document go: iterators and walkers leave them, live lists look again.
  void SubtreesFreeing(TCustomOwnedNode* first, TCustomOwnedNode* last) noexcept override;
  void SubtreesFreed() noexcept override;
  // Makes the copy of one node without its children.
  TDomNode* CopyShallow(TDomNode* node);

  bool FModified = false;

private:
  friend class TDomNode;
  // The nodes that registered for it hear that they go; the nodes lent from other arenas
  // go there. The nodes themselves go with the arena, not one by one.
  void SweepNodes(TFirstFailure& failures) noexcept;
  TDomArena* Arena() const;

  // Tells the document's own handler (when one is set), the implementation and, for
  // iteratorChange 0 or 1 (a removal), the iterators of a change at node.
  void Notify(const TDomNotifyNodeEvent& own, void (TDomImplementation::*forward)(TDomNode*),
              TDomNode* node, int iteratorChange);
  void CheckTraversalRoot(TDomNode* root) const;
  // The index of the first child of kind, or -1.
  int ChildIndexOf(TDomNodeType kind) const;

  TDomImplementation* FImplementation;
  size_t FOwnedNodes = 0; // counted by the nodes as they come and go
  size_t FNodes = 0;
  std::vector<std::unique_ptr<TDomNodeIterator>> FIterators;
  std::vector<std::unique_ptr<TDomTreeWalker>> FWalkers;
  WideString FDocumentURI;
  WideString FInputEncoding;
  WideString FXmlEncoding;
  WideString FXmlVersion;
  uint64_t FTreeVersion = 0;
  uint8_t FXmlStandalone = 2;
};

// A namespace-aware document.
class TDomDocumentNS : public TDomCustomDocument {
public:
  static constexpr TDomDocumentFlavor kFlavor = dfNamespaceAware;
  TDomDocumentFlavor flavor() const override { return dfNamespaceAware; }
  explicit TDomDocumentNS(TDomImplementation* implementation = nullptr);
  const char* ClassName() const override { return "TDomDocumentNS"; }
  TDomNodeList* getElementsByTagNameNS(const WideString& namespaceURI, const WideString& localName);

  // The element stored for an ID, or none.
  TDomElement* getElementById(std::u16string_view id) const override;
  // Stores element for id unless the ID is taken (the first element with an ID wins).
  void addId(const WideString& id, TDomElement* element);
  void clearIds();
  void dropIds(const TDomElement* element) override;

protected:
  ~TDomDocumentNS() override;
  void hookBeforeClear() override;

private:
  std::vector<std::unique_ptr<TDomNodeList>> FElementLists;
  TDomIdTable FIds;
};

template <class TVisit> void TDomCustomDocument::forEachNode(TVisit visit) const {
  Arena()->ForEachNode([&](TDomNode* node) {
    if (!node->HasFlag(kLent)) {
      visit(node);
    }
  });
  for (TDomNode* node : Arena()->Borrowed()) {
    visit(node);
  }
}

// document, when it is of flavor; EInvalidCast otherwise (a namespace-aware node in a DOM
// Level 1 document, or the reverse).
inline TDomCustomDocument* OfFlavor(TDomCustomDocument* document, TDomDocumentFlavor flavor) {
  if (!document || document->flavor() != flavor) {
    throw EInvalidCast("Ungültige Typumwandlung");
  }
  return document;
}

// document as a document of the class a node kind requires.
template <class TDocument> TDocument* DocumentAs(TDomCustomDocument* document) {
  return static_cast<TDocument*>(OfFlavor(document, TDocument::kFlavor));
}

// document as one with DOM Level 1 names (TDomDocument, which lives with the document
// type's model).
inline TDomCustomDocument* PlainDocument(TDomCustomDocument* document) {
  return OfFlavor(document, dfPlain);
}

} // namespace velmora
