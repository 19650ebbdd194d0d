/*
 * Gives the generic behaviour shared by all node kinds: empty default names, values kept in rare
 * parts or value slots, and tree queries such as document-order index, depth, language, text
 * content and XPath string value. It also covers child insertion and replacement with kind checks
 * and fragment unpacking, text normalization, document-position comparison, element navigation and
 * XPath evaluation through the document's evaluator. Most tree walks are iterative, going
 * firstChild, then nextSibling, then back up through parentNode, and they stop when they return to
 * the starting node. The change hooks forward to the reference document, which bumps its tree
 * version and raises the node events.
 */
#include "dom/dom_node.h"

#include <algorithm>

#include "dom/document.h"
#include "dom/dom_arena.h"
#include "dom/element.h"
#include "dom/expression_evaluator.h"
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

void TDomCustomNode::raiseTreeError(TTreeError error) const {
  RaiseDomTreeError(error);
}

// checkChildKind tests against this bitmask. Kinds that fall to the default case take no children
// at all.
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

// Each default returns a reference to the name table's shared empty string, so no temporary is
// created.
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
  // The direct owner is told first, before the document check below.
  if (TCustomOwnedObject* owner = GetOwner()) {
    owner->beforeAddOwned(this);
  }
  // A node made for another node joins that node's document all the same.
  if (HasFlag(kForeignOwner)) {
    if (TDomCustomDocument* document = FamilyDocument()) {
      document->beforeAddOwned(this);
    }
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
  // FindRareParts creates nothing, so a node that never stored a value reads as an empty view.
  const TDomRareParts* rare = FindRareParts();
  return rare ? std::u16string_view(rare->OwnValue) : std::u16string_view();
}

TDomValueString TDomValueNode::Value() {
  // Here FFirst serves as the value slot, read through the node's arena rather than as a child
  // pointer.
  return TDomValueString(FFirst, *arena());
}

void TDomValueNode::setNodeValue(std::u16string_view value) {
  checkNotReadOnly();
  Value().assign(value);
}

// The base node only enforces the read-only rule and stores no prefix.
void TDomNode::setPrefix(const WideString&) {
  checkNotReadOnly();
}

bool TDomNode::hasAttributes() {
  // Elements check their first attribute directly and never build a map; other kinds ask
  // attributes().
  if (kind() == nkElement) {
    return static_cast<const TDomElement*>(this)->firstAttribute() != nullptr;
  }
  const TDomNamedNodeMap* map = attributes();
  return map && map->length() > 0;
}
// The walk moves to the previous sibling's deepest last descendant, or else to the parent,
// counting steps. In a document whose element r has children a and b, b goes to a, then r, then
// the document, so b has index 3, a 2, r 1 and the document 0. A fragment or a detached tree gives
// -1.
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

// The document is tested before the missing-parent test, so a document is at level 0 and its
// element child at level 1. A node under a fragment, or one with no document ancestor, gives -1.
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
    // These kinds take the parent's base URI; without a parent, and for every other kind at this
    // level, the result is empty.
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
      // Namespace-aware elements look up the XML namespace with the local name "lang"; the others
      // match the literal qualified name.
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
      // An attribute continues from its owner element, not from parentNode.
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
    // Documents and every unlisted kind end the search with an empty string.
    default:
      return WideString();
    }
  }
  return WideString();
}

WideString TDomNode::lookupNamespaceURI(const WideString& prefix) const {
  if (prefix == kXmlPrefix) {
    return XmlNamespaceURI;
  }
  if (prefix == kXmlnsName) {
    return XmlnsNamespaceURI;
  }
  return WideString();
}

WideString TDomNode::textContent() const {
  // Containers join their descendant texts, the leaf kinds listed return their own value, and
  // every other kind returns empty. For <p>a<b>c</b>d</p> the result is "acd".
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
    // The climb stops at this, so the walk never leaves the subtree even when this has following
    // siblings.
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
    // For an element this equals textContent, so only text and CDATA descendants count.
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
    // A null child passes here, and the caller's general path handles it.
    return;
  }
  const TDomNodeType kind = node->kind();
  // Kinds above 15 are refused before the bitmask test.
  if (kind > 15 || !(allowedChildKinds() & NodeKindBit(kind))) {
    throw EHierarchy_Request_Err(
        Format(dom_messages::kChildKindNotAllowed, {node->ClassName(), ClassName()}));
  }
}

bool TDomNode::TakesNewLeafDirectly(const TDomNode* child) const {
  // Both owned by the document of one arena (only nodes of arenas are), neither going nor
  // this read-only, and a child with no place and no children (so no ancestor of this) of a
  // kind an element takes: every check of appendChild passes, and nothing has to leave an
  // old place.
  constexpr uint32_t kPlainOwnership = kOwnedByDocument | kForeignOwner | kLent | kGoing;
  constexpr TDomNodeKinds kLeafKinds = kElementChildKinds & ~NodeKindBit(nkDocumentFragment);
  // this must have kOwnedByDocument set and none of kForeignOwner, kLent, kGoing or kReadOnly. The
  // child must meet the same rule except for read-only. A value held in the first-child slot
  // counts as having no children.
  return child && kind() == nkElement && child != this &&
         (FFlags & (kPlainOwnership | kReadOnly)) == kOwnedByDocument &&
         (child->FFlags & kPlainOwnership) == kOwnedByDocument &&
         (kLeafKinds & NodeKindBit(child->kind())) && !child->FParent &&
         (child->HasFlag(kSlotHoldsValue) || !child->FFirst) &&
         TDomArena::OfNode(child) == TDomArena::OfNode(this);
}

TDomNode* TDomNode::appendChild(TDomNode* newChild) {
  // The fast path skips checkChildKind and the general append. It attaches at the end (null
  // reference) and then runs only the insertion hook.
  if (TakesNewLeafDirectly(newChild)) {
    attach(newChild, nullptr);
    hookAfterInsert(newChild);
    return newChild;
  }
  checkChildKind(newChild);
  if (!newChild || !IsFragment(newChild)) {
    return static_cast<TDomNode*>(appendChildNode(newChild));
  }
  // Each child of the fragment is moved to the end, and the emptied fragment is returned.
  return MoveFragmentChildren(newChild, nullptr, false);
}

TDomNode* TDomNode::insertBefore(TDomNode* newChild, TDomNode* refChild) {
  checkChildKind(newChild);
  if (!newChild || !IsFragment(newChild)) {
    return static_cast<TDomNode*>(insertChildNodeBefore(newChild, refChild));
  }
  // A fragment cannot be inserted before itself.
  if (newChild == refChild) {
    raiseTreeError(teHierarchyRequest);
  }
  return MoveFragmentChildren(newChild, refChild, true);
}

// checked picks insertBefore, which repeats its checks for each child, over appendChildNode.
// Reading firstChild on each pass works because every move takes that child out of the fragment.
// If a move throws, the children already moved stay where they went.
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
  // For fragment [x,y,z] replacing old in [a,old,b], z first replaces old, giving [a,z,b]. Then x
  // and y go in before z, giving [a,x,y,z,b], and oldChild is returned. An empty fragment simply
  // removes oldChild.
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
  // A node with no reference document cannot be cloned. The user-data handlers then receive the
  // source and the copy.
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
      // goOn is false once a read-only run is met, which ends the whole walk and not just this
      // element.
      const bool goOn = node->MergeTextRuns(gone, failures);
      // The merged-away texts are freed before the walk goes down into this element's children.
      FreeNodes(gone, failures);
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
  // This works on this node's children only, not deeper descendants. The read-only stop result is
  // ignored, but the failure is still raised.
  MergeTextRuns(gone, failures);
  FreeNodes(gone, failures);
  failures.Raise();
}

bool TDomNode::MergeTextRuns(std::vector<TCustomOwnedNode*>& gone, TFirstFailure& failures) {
  // From the last child to the first, as the merges of pairs from the right would go.
  TDomNode* child = lastChild();
  while (child) {
    TDomNode* runEnd = child;
    // The step back goes over consecutive texts, so child ends at the first text of the run that
    // ends at runEnd.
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
        // The merged text counts as coming from a character reference if any part of the run did.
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
        // The whole list is reversed, so the runs gathered earlier are still freed in child order.
        std::reverse(gone.begin(), gone.end());
        return false;
      }
      // Stored before the change is reported: a failing handler loses no text.
      failures.Run([&] { first->appendData(rest); });
      first->setFromCharacterReference(fromReference);
      // Each run's slice is reversed, and the final reversal then puts everything in child order.
      // For [T1,T2,E,T3,T4,T5], gone becomes [T5,T4], then [T5,T4,T2], then [T2,T4,T5].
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
  // The result describes other as seen from this.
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
  // After the depths are matched, reaching other means other is an ancestor of this.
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
      // Two namespace nodes, or two attributes, under the same owner have no order between them
      // and are reported equivalent.
      return b->kind() == kind ? dpEquivalent : dpFollowing;
    }
    if (b->kind() == kind) {
      return dpPreceding;
    }
  }
  // Only children remain at this point, ordered by their place among siblings.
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

bool TDomNode::isSupported(std::u16string_view feature, std::u16string_view version) const {
  // OR-ing with 0x20 folds ASCII upper case to lower, so "XML" (0x58 | 0x20 = 0x78) matches. Any
  // version other than empty, "1.0" or "2.0" fails.
  const bool xml = feature.size() == 3 && (feature[0] | 0x20) == 'x' &&
                   (feature[1] | 0x20) == 'm' && (feature[2] | 0x20) == 'l';
  return xml && (version.empty() || version == u"1.0" || version == u"2.0");
}

namespace {

// The four evaluate methods share this lookup. A missing reference document or a missing evaluator
// throws not-supported.
const TDomExpressionEvaluator& EvaluatorFor(const TDomNode* node) {
  const TDomCustomDocument* document = node->referenceDocument();
  const TDomExpressionEvaluator* evaluator = document ? document->expressionEvaluator() : nullptr;
  if (!evaluator) {
    throw ENot_Supported_Err(dom_messages::kNotSupported);
  }
  return *evaluator;
}

} // namespace

bool TDomNode::evaluateToBoolean(const WideString& expression) {
  return EvaluatorFor(this).ToBoolean(this, expression);
}

double TDomNode::evaluateToNumber(const WideString& expression) {
  return EvaluatorFor(this).ToNumber(this, expression);
}

TDomNode* TDomNode::evaluateToNode(const WideString& expression) {
  return EvaluatorFor(this).ToNode(this, expression);
}

WideString TDomNode::evaluateToString(const WideString& expression) {
  return EvaluatorFor(this).ToString(this, expression);
}

void TDomNode::hookAfterInsert(TCustomOwnedNode* node) {
  // For insertion the version is bumped before the event. For removal the event fires before the
  // change and the bump comes after it, while clearing only fires the event.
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
  // When the node has no reference document, the owner chain is climbed until some owning node has
  // one.
  for (const TCustomOwnedObject* owner = GetOwner(); !document && owner;
       owner = owner->GetOwner()) {
    if (const TDomNode* node = owner->asDomNode()) {
      document = node->referenceDocument();
    }
  }
  // A document never watches itself, so it gets null.
  return document == this ? nullptr : document;
}

void TDomNode::BeforeDestruction(bool, TFirstFailure& failures) noexcept {
  // A throwing user-data handler is captured into failures, which keeps this noexcept.
  failures.Run([&] { callUserDataHandlers(udDeleted, nullptr, nullptr); });
}

} // namespace velmora
