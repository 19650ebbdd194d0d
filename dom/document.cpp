/*
 * Implements the base DOM document, which lives in an arena of its own that operator new creates
 * and operator delete releases, and which registers with its implementation when built. The child
 * methods keep at most one element and one doctype at the top, the doctype before the element. The
 * document owns the node iterators and tree walkers it creates, and the namespace subclass also
 * owns cached element lists and an id map, all dropped on clear. Each change notice goes to the
 * document's own handler, then the implementation, then the iterators, with the handler's failure
 * rethrown last. Copying builds one node at a time and walks descendants without recursion, while
 * clearing and destruction sweep user data handlers and give borrowed nodes back to their arenas.
 */
#include "dom/document.h"

#include <algorithm>
#include <exception>

#include "runtime/format.h"

#include "dom/element.h"
#include "dom/node_lists.h"
#include "dom/other_nodes.h"
#include "dom/uri_rules.h"
#include "dom/xml_rules.h"

namespace velmora {

// Each document gets a new arena; if allocating the block in it throws, the arena is released
// before the error goes on, so nothing leaks.
void* TDomCustomDocument::operator new(size_t size) {
  TDomArena* arena = TDomArena::Create();
  void* block = nullptr;
  try {
    block = arena->AllocateDocument(size);
  } catch (...) {
    arena->Release();
    throw;
  }
  // The nodes made next are most likely this document's.
  TDomArena::Expect(arena);
  return block;
}

// Mirrors operator new: the arena is found from the block's address, told the document is gone, no
// longer expected for new nodes, and released.
void TDomCustomDocument::operator delete(void* memory, size_t) noexcept {
  TDomArena* arena = TDomArena::OfDocument(memory);
  arena->DocumentGone();
  TDomArena::Unexpect(arena);
  arena->Release();
}

// Recording itself in the arena relies on operator new having placed this object inside it, as
// Arena() finds the arena from the document's own address.
TDomCustomDocument::TDomCustomDocument(TDomImplementation* implementation)
    : TDomNode(TDocumentNode{}), FImplementation(implementation) {
  setKind(nkDocument);
  Arena()->SetDocument(this);
  if (FImplementation) {
    FImplementation->registerDocument(this);
  }
}

TDomArena* TDomCustomDocument::Arena() const {
  return TDomArena::OfDocument(this);
}

TDomNameTable& TDomCustomDocument::nameTable() const {
  return Arena()->Names();
}

// Walks every node and counts those flagged kOwnedByDocument, so index 2 gives the third flagged
// node in walk order; the whole tree is walked on each call, and an index out of range throws
// EListError.
TCustomOwnedObject* TDomCustomDocument::ownedObject(int index) const {
  TCustomOwnedObject* found = nullptr;
  if (index >= 0 && index < ownedObjectCount()) {
    int position = 0;
    forEachNode([&](TDomNode* node) {
      if (node->HasFlag(kOwnedByDocument) && position++ == index) {
        found = node;
      }
    });
  }
  if (!found) {
    throw EListError(Format("List index out of bounds (%d)", {index}));
  }
  return found;
}

// The base document keeps no ids, so every lookup gives null; TDomDocumentNS overrides this.
TDomElement* TDomCustomDocument::getElementById(std::u16string_view) const {
  return nullptr;
}

// Runs udDeleted handlers in three passes and hands borrowed nodes back; each handler runs under
// failures.Run, so its error is kept for the caller and this method stays noexcept.
void TDomCustomDocument::SweepNodes(TFirstFailure& failures) noexcept {
  TDomArena* arena = Arena();
  const auto tell = [&](TDomNode* node) {
    failures.Run([&] { node->callUserDataHandlers(udDeleted, nullptr, nullptr); });
  };
  // Last first, as the nodes came; the document's own handlers run when it goes itself, and
  // nodes lent to this arena by others are not this document's to end.
  arena->ForEachUserDataNodeLastFirst([&](TDomNode* node) {
    if (node != this && !node->HasFlag(kLent)) {
      tell(node);
    }
  });
  // A handler may free others of them: each is asked for while it is still borrowed.
  std::vector<TDomNode*> borrowed;
  // A snapshot is needed because handlers may change the borrowed set while it is walked; even the
  // copy runs under failures, as it allocates.
  failures.Run([&] { borrowed.assign(arena->Borrowed().begin(), arena->Borrowed().end()); });
  for (TDomNode* node : borrowed) {
    if (arena->Borrowed().contains(node) && node->HasFlag(kHasUserData)) {
      tell(node);
    }
  }
  // Borrowed nodes still present are removed from this arena and their own arena forgets the
  // lending, so neither side holds them after the sweep.
  for (TDomNode* node : borrowed) {
    if (arena->Borrowed().contains(node)) {
      arena->RemoveBorrowed(node);
      node->arena()->ForgetLent(node);
    }
  }
  // The counters are reset to match the now-empty tree.
  FOwnedNodes = 0;
  FNodes = 0;
  ForgetChildren();
}

// Traversals go first, then the implementation pointer is cleared after unregistering, so no later
// notice reaches it.
void TDomCustomDocument::BeforeDestruction(bool ownerGoes, TFirstFailure& failures) noexcept {
  FreeTraversals();
  if (FImplementation) {
    FImplementation->unregisterDocument(this);
    FImplementation = nullptr;
  }
  TDomNode::BeforeDestruction(ownerGoes, failures);
}

void TDomCustomDocument::FreeTraversals() {
  FIterators.clear();
  FWalkers.clear();
}

void TDomCustomDocument::hookBeforeClear() {
  FreeTraversals();
}

// Gives the position of the first child of this kind, or -1 when there is none.
int TDomCustomDocument::ChildIndexOf(TDomNodeType kind) const {
  for (TDomNode* child = firstChild(); child; child = child->nextSibling()) {
    if (child->kind() == kind) {
      return static_cast<int>(child->indexInParent());
    }
  }
  return -1;
}

namespace {

// The kinds the document rules look at; every other kind goes on without a look at the
// children, so that many comments or instructions at the top cost no scans.
bool IsRuledKind(TDomNodeType kind) {
  return kind == nkElement || kind == nkDocumentType;
}

} // namespace

// Appending puts the child last, so an element is refused when one exists, and a doctype is
// refused when an element or a doctype already exists; other kinds skip the scans.
TDomNode* TDomCustomDocument::appendChild(TDomNode* newChild) {
  if (!newChild) {
    throw ENot_Supported_Err(dom_messages::kNotSupported);
  }
  const TDomNodeType kind = newChild->kind();
  if (IsRuledKind(kind)) {
    const bool hasElement = ChildIndexOf(nkElement) >= 0;
    if ((kind == nkElement && hasElement) ||
        (kind == nkDocumentType && (hasElement || ChildIndexOf(nkDocumentType) >= 0))) {
      throw EHierarchy_Request_Err(dom_messages::kHierarchyRequest);
    }
  }
  return TDomNode::appendChild(newChild);
}

// Given [comment, element] and a new doctype, a refChild of the comment gives at 0, and as the
// element at 1 is not before 0 it is accepted; a null refChild gives at 2, and the element at 1 is
// before it, so it is refused.
TDomNode* TDomCustomDocument::insertBefore(TDomNode* newChild, TDomNode* refChild) {
  if (!newChild) {
    throw ENot_Supported_Err(dom_messages::kNotSupported);
  }
  const TDomNodeType kind = newChild->kind();
  if (IsRuledKind(kind)) {
    // Without refChild the insertion point lies after the last child.
    const int at = refChild && refChild->parentNode() == this
                       ? static_cast<int>(refChild->indexInParent())
                       : childCount();
    const int element = ChildIndexOf(nkElement);
    const int doctype = ChildIndexOf(nkDocumentType);
    // An element is refused when one exists or a doctype sits at or after the insertion point; a
    // doctype is refused when one exists or the element lies before that point.
    if ((kind == nkElement && (element >= 0 || (doctype >= 0 && doctype >= at))) ||
        (kind == nkDocumentType && (doctype >= 0 || (element >= 0 && element < at)))) {
      throw EHierarchy_Request_Err(dom_messages::kHierarchyRequest);
    }
  }
  return TDomNode::insertBefore(newChild, refChild);
}

// The child being replaced does not count against the rules: with [doctype, comment], replacing
// the comment (at 1) by an element passes, as no element exists and the doctype is not after 1.
TDomNode* TDomCustomDocument::replaceChild(TDomNode* newChild, TDomNode* oldChild) {
  if (!newChild || !oldChild) {
    throw ENot_Supported_Err(dom_messages::kNotSupported);
  }
  const TDomNodeType kind = newChild->kind();
  if (IsRuledKind(kind)) {
    // An oldChild that is not a child gives -1, which refuses an element whenever a doctype
    // exists.
    const int at =
        oldChild->parentNode() == this ? static_cast<int>(oldChild->indexInParent()) : -1;
    const int element = ChildIndexOf(nkElement);
    const int doctype = ChildIndexOf(nkDocumentType);
    if ((kind == nkElement &&
         ((element >= 0 && element != at) || (doctype >= 0 && at < doctype))) ||
        (kind == nkDocumentType &&
         ((doctype >= 0 && doctype != at) || (element >= 0 && element < at)))) {
      throw EHierarchy_Request_Err(dom_messages::kHierarchyRequest);
    }
  }
  return TDomNode::replaceChild(newChild, oldChild);
}

// A traversal root must be present and belong to this document.
void TDomCustomDocument::CheckTraversalRoot(TDomNode* root) const {
  if (!root) {
    throw ENot_Supported_Err(dom_messages::kNotSupported);
  }
  if (root->referenceDocument() != this) {
    throw EWrong_Document_Err(dom_messages::kWrongDocument);
  }
}

// The document keeps the iterator, and the returned pointer stays valid until
// freeDetachedIterators, a clear or the document's destruction removes it.
TDomNodeIterator* TDomCustomDocument::createNodeIterator(TDomNode* root, TDomWhatToShow whatToShow,
                                                         TDomNodeFilter* filter,
                                                         bool expandEntityReferences) {
  CheckTraversalRoot(root);
  FIterators.push_back(
      std::make_unique<TDomNodeIterator>(root, whatToShow, filter, expandEntityReferences));
  return FIterators.back().get();
}

TDomTreeWalker* TDomCustomDocument::createTreeWalker(TDomNode* root, TDomWhatToShow whatToShow,
                                                     TDomNodeFilter* filter,
                                                     bool expandEntityReferences) {
  CheckTraversalRoot(root);
  FWalkers.push_back(
      std::make_unique<TDomTreeWalker>(root, whatToShow, filter, expandEntityReferences));
  return FWalkers.back().get();
}

// A null walker is ignored, one this document does not own throws a wrong-document error, and a
// freed one nulls the caller's pointer.
void TDomCustomDocument::freeTreeWalker(TDomTreeWalker*& walker) {
  if (!walker) {
    return;
  }
  const auto found = std::find_if(FWalkers.begin(), FWalkers.end(),
                                  [walker](const auto& owned) { return owned.get() == walker; });
  if (found == FWalkers.end()) {
    throw EWrong_Document_Err(dom_messages::kWrongDocument);
  }
  FWalkers.erase(found);
  walker = nullptr;
}

// Only iterators that report themselves detached are destroyed; the spare capacity is then given
// back.
void TDomCustomDocument::freeDetachedIterators() {
  std::erase_if(FIterators, [](const auto& iterator) { return iterator->detached(); });
  FIterators.shrink_to_fit();
}

// The tree version changes first, then every iterator and walker gets the first and last node of
// the run that is about to be freed.
void TDomCustomDocument::SubtreesFreeing(TCustomOwnedNode* first, TCustomOwnedNode* last) noexcept {
  bumpTreeVersion();
  auto* firstNode = static_cast<TDomNode*>(first);
  auto* lastNode = static_cast<TDomNode*>(last);
  for (const auto& iterator : FIterators) {
    iterator->subtreesFreeing(firstNode, lastNode);
  }
  for (const auto& walker : FWalkers) {
    walker->subtreesFreeing(firstNode, lastNode);
  }
}

void TDomCustomDocument::SubtreesFreed() noexcept {
  // Again: a handler may have asked a list while the nodes were going.
  bumpTreeVersion();
}

const WideString& TDomCustomDocument::nodeName() const {
  static const WideString name = u"#document";
  return name;
}

// Only an absolute document URI counts as the base; any other value gives an empty string.
WideString TDomCustomDocument::baseURI() const {
  return isAbsoluteUri(FDocumentURI) ? FDocumentURI : WideString();
}

WideString TDomCustomDocument::xpathStringValue() const {
  const TDomElement* element = documentElement();
  return element ? element->textContent() : WideString();
}

TDomNode* TDomCustomDocument::doctype() const {
  for (TDomNode* child = firstChild(); child; child = child->nextSibling()) {
    if (child->kind() == nkDocumentType) {
      return child;
    }
  }
  return nullptr;
}

TDomElement* TDomCustomDocument::documentElement() const {
  return firstChildElement();
}

// Builds one node of the same kind without children; the arena is marked expected so the copies
// land in this document's arena, and any kind not listed, the document itself among them, throws.
TDomNode* TDomCustomDocument::CopyShallow(TDomNode* node) {
  TDomArena::Expect(Arena()); // the copies are this document's, whatever was made last
  switch (node->kind()) {
  case nkElement: {
    auto* source = static_cast<TDomElement*>(node);
    TDomElement* copy = source->namespaceAware()
                            ? new TDomElement(DocumentAs<TDomDocumentNS>(this),
                                              source->namespaceURI(), source->nodeName())
                            : new TDomElement(PlainDocument(this), source->nodeName());
    // Only what the document said: defaulted attributes are not copied.
    for (TCustomOwnedNode* item : TDomNodeVector(source->attributeItems())) {
      auto* attr = static_cast<TDomAttr*>(item);
      if (!attr->specified()) {
        continue;
      }
      auto* attrCopy = static_cast<TDomAttr*>(importNode(attr, true));
      if (source->namespaceAware()) {
        copy->setAttributeNodeNS(attrCopy);
      } else {
        copy->setAttributeNode(attrCopy);
      }
    }
    return copy;
  }
  case nkAttribute: {
    auto* source = static_cast<TDomAttr*>(node);
    TDomAttr* copy = source->namespaceAware()
                         ? new TDomAttr(DocumentAs<TDomDocumentNS>(this), true, source->nodeName(),
                                        source->namespaceURI())
                         : new TDomAttr(PlainDocument(this), true, source->nodeName());
    copy->setNodeValue(source->nodeValue());
    return copy;
  }
  case nkText: {
    auto* copy = new TDomText(this);
    copy->setNodeValue(node->nodeValue());
    // Besides the value, a text copy keeps whether it came from a character reference.
    copy->setFromCharacterReference(static_cast<TDomText*>(node)->fromCharacterReference());
    return copy;
  }
  case nkCDATASection: {
    auto* copy = new TDomCDATASection(this);
    copy->setNodeValue(node->nodeValue());
    return copy;
  }
  case nkEntityReference:
    return new TDomEntityReference(this, node->nodeName());
  case nkProcessingInstruction: {
    auto* copy = new TDomProcessingInstruction(this, node->nodeName());
    copy->setNodeValue(node->nodeValue());
    return copy;
  }
  case nkComment: {
    auto* copy = new TDomComment(this);
    copy->setNodeValue(node->nodeValue());
    return copy;
  }
  case nkDocumentFragment:
    return new TDomDocumentFragment(this);
  default:
    throw ENot_Supported_Err(dom_messages::kNotSupported);
  }
}

// A null node throws; a shallow copy, or a kind other than element or fragment, returns the lone
// copy at once.
TDomNode* TDomCustomDocument::copyNode(TDomNode* node, bool deep) {
  if (!node) {
    throw ENot_Supported_Err(dom_messages::kNotSupported);
  }
  TDomNode* root = CopyShallow(node);
  const TDomNodeType kind = node->kind();
  if (!deep || (kind != nkElement && kind != nkDocumentFragment)) {
    return root;
  }
  // The descendants are imported one by one, in document order and without recursion;
  // each one's handlers hear of it once its own copy is complete.
  struct TLevel {
    TDomNode* Source;
    TDomNode* Copy;
  };
  // path holds each open source node with its copy; the last entry's copy is where new children
  // are appended.
  std::vector<TLevel> path{{node, root}};
  TDomNode* source = node->firstChild();
  while (!path.empty()) {
    if (source) {
      TDomNode* copy = CopyShallow(source);
      // For <a><b/>t</a>, b is copied and has no children, so its handler runs at once, then t's;
      // when no source is left, a's level is popped and, as the root, gets no handler here.
      path.back().Copy->appendChild(copy);
      const TDomNodeType sourceKind = source->kind();
      if ((sourceKind == nkElement || sourceKind == nkDocumentFragment) &&
          source->hasChildNodes()) {
        path.push_back({source, copy});
        source = source->firstChild();
      } else {
        source->callUserDataHandlers(udImported, source, copy);
        source = source->nextSibling();
      }
      continue;
    }
    const TLevel done = path.back();
    path.pop_back();
    // The root's own handler is left to the caller, which sees the finished tree.
    if (path.empty()) {
      break;
    }
    // A node with children hears of its copy only after its last descendant has been copied.
    done.Source->callUserDataHandlers(udImported, done.Source, done.Copy);
    source = done.Source->nextSibling();
  }
  return root;
}

// The root's udImported handler runs last, after every descendant's.
TDomNode* TDomCustomDocument::importNode(TDomNode* node, bool deep) {
  TDomNode* copy = copyNode(node, deep);
  node->callUserDataHandlers(udImported, node, copy);
  return copy;
}

// The base document knows no declared attribute types, so every attribute gets 0.
int TDomCustomDocument::attributeType(std::u16string_view, std::u16string_view) {
  return 0;
}

// Maps each whitespace character to a space and expands references, so "a&amp;\tb" gives "a& b";
// any failure sets the error code and leaves the result empty.
void TDomCustomDocument::normalizeAttributeValue(std::u16string_view value, int,
                                                 TXmlErrorType& errorCode, WideString& result) {
  errorCode = ekNone;
  result.clear();
  WideString text;
  text.reserve(value.size());
  const auto fail = [&](TXmlErrorType code) {
    errorCode = code;
    result.clear();
  };
  for (size_t i = 0; i < value.size(); ++i) {
    const char16_t c = value[i];
    if (c == '<') {
      return fail(ekLessThanInAttributeValue);
    }
    if (!isXmlCharUnit(c)) {
      return fail(ekInvalidCharInAttributeValue);
    }
    if (c != '&') {
      text += isWhiteSpaceChar(c) ? u' ' : c;
      continue;
    }
    // A reference is a character reference only when "#" follows the "&" directly.
    const bool charRef = i + 1 < value.size() && value[i + 1] == '#';
    const size_t semicolon = value.find(u';', i);
    if (semicolon == std::u16string_view::npos) {
      return fail(charRef ? ekCharRefWithoutSemicolon : ekEntityRefWithoutSemicolon);
    }
    // The reference spans from "&" through the next ";", so "&lt;" gives the name "lt".
    const std::u16string_view reference = value.substr(i, semicolon - i + 1);
    if (charRef) {
      try {
        // A "<" written as a character reference is legal; only a literal one is not.
        text += charRefText(reference);
      } catch (const EConvertError&) {
        return fail(ekInvalidCharRef);
      }
    } else {
      const std::u16string_view name = reference.substr(1, reference.size() - 2);
      if (name.empty()) {
        return fail(ekMissingEntityName);
      }
      if (!conformsToName(name)) {
        return fail(ekInvalidEntityName);
      }
      const char16_t replacement = predefinedEntityChar(name);
      if (!replacement) {
        return fail(ekUndeclaredEntity);
      }
      text += replacement;
    }
    // The loop's increment then resumes just past the semicolon.
    i = semicolon;
  }
  result = std::move(text);
}

// The base document has no content models, so no text counts as whitespace in element content.
bool TDomCustomDocument::isWhitespaceInElementContent(const TDomText*) const {
  return false;
}

void TDomCustomDocument::dropIds(const TDomElement*) {}

// An iteratorChange of -1 leaves the iterators out; 0 and 1 reach them with false and true.
void TDomCustomDocument::Notify(const TDomNotifyNodeEvent& own,
                                void (TDomImplementation::*forward)(TDomNode*), TDomNode* node,
                                int iteratorChange) {
  FModified = true;
  // The implementation and the iterators hear of the change even when the document's own
  // handler fails; that failure then goes on to the caller. Nearly always (every node of a
  // load) there is no handler, and no guard to set up.
  std::exception_ptr ownFailure;
  if (own) {
    try {
      own(this, node);
    } catch (...) {
      ownFailure = std::current_exception();
    }
  }
  if (FImplementation) {
    (FImplementation->*forward)(node);
  }
  if (iteratorChange >= 0) {
    for (const auto& iterator : FIterators) {
      iterator->updateForChange(node, iteratorChange == 1);
    }
  }
  if (ownFailure) {
    std::rethrow_exception(ownFailure);
  }
}

// Follows Notify's order without iterators: own handler, then the implementation, then the
// handler's failure rethrown.
void TDomCustomDocument::doAttrModified(TDomNode* modifiedNode, TDomAttrChange change,
                                        TDomAttr* attr) {
  FModified = true;
  std::exception_ptr ownFailure;
  try {
    if (OnAttrModified) {
      OnAttrModified(this, modifiedNode, change, attr);
    }
  } catch (...) {
    ownFailure = std::current_exception();
  }
  if (FImplementation) {
    FImplementation->doAttrModified(modifiedNode, change, attr);
  }
  if (ownFailure) {
    std::rethrow_exception(ownFailure);
  }
}

void TDomCustomDocument::doCharacterDataModified(TDomNode* node) {
  // Character data changes and insertions do not reach the iterators; clearing passes false and
  // removal passes true.
  Notify(OnCharacterDataModified, &TDomImplementation::doCharacterDataModified, node, -1);
}

void TDomCustomDocument::doNodeClearing(TDomNode* node) {
  Notify(OnNodeClearing, &TDomImplementation::doNodeClearing, node, 0);
}

void TDomCustomDocument::doNodeInserted(TDomNode* node) {
  Notify(OnNodeInserted, &TDomImplementation::doNodeInserted, node, -1);
}

void TDomCustomDocument::doNodeRemoving(TDomNode* node) {
  Notify(OnNodeRemoving, &TDomImplementation::doNodeRemoving, node, 1);
}

// Once the sweep has run, the arena frees the nodes in one go and the tree version changes;
// DestroyContents stops after the sweep.
void TDomCustomDocument::ClearContents(TFirstFailure& failures) noexcept {
  // Every node of the document goes (its traversals went first): no tree maintenance needed.
  SweepNodes(failures);
  Arena()->ClearNodes(this);
  bumpTreeVersion();
}

void TDomCustomDocument::DestroyContents(TFirstFailure& failures) noexcept {
  SweepNodes(failures);
}

TDomDocumentNS::TDomDocumentNS(TDomImplementation* implementation)
    : TDomCustomDocument(implementation) {}

TDomDocumentNS::~TDomDocumentNS() = default;

// A linear search returns the cached list for the same namespace and local name, so repeated calls
// give the same list until a clear drops it.
TDomNodeList* TDomDocumentNS::getElementsByTagNameNS(const WideString& namespaceURI,
                                                     const WideString& localName) {
  for (const auto& list : FElementLists) {
    const auto* typed = static_cast<TDomElementsNodeListNS*>(list.get());
    if (typed->queryNamespaceURI() == namespaceURI && typed->queryLocalName() == localName) {
      return list.get();
    }
  }
  FElementLists.push_back(std::make_unique<TDomElementsNodeListNS>(namespaceURI, localName, this));
  return FElementLists.back().get();
}

// Besides the base traversals, a clear drops the cached element lists and the id map.
void TDomDocumentNS::hookBeforeClear() {
  TDomCustomDocument::hookBeforeClear();
  FElementLists.clear();
  clearIds();
}

TDomElement* TDomDocumentNS::getElementById(std::u16string_view id) const {
  return FIds.Find(id);
}

void TDomDocumentNS::addId(const WideString& id, TDomElement* element) {
  FIds.Add(id, element);
}

void TDomDocumentNS::clearIds() {
  FIds.Clear();
}

void TDomDocumentNS::dropIds(const TDomElement* element) {
  FIds.Drop(element);
}

} // namespace velmora
