#include "dom/traversal.h"

#include "dom/document.h"

namespace velmora {

namespace {

// node itself or one of its descendants.
bool IsSelfOrDescendant(const TDomNode* node, const TDomNode* ancestor) {
  return node == ancestor || node->hasAncestorNode(ancestor);
}

// Whether node lies in the subtree of one of the siblings first..last, the attributes of
// their elements included.
bool InSubtrees(const TDomNode* node, const TDomNode* first, const TDomNode* last) {
  if (first == last && !first->hasChildNodes() && !IsElementNode(first)) {
    return node == first; // a leaf holds nothing else
  }
  const TDomNode* parent = first->parentNode();
  for (const TDomNode* n = node; n; n = n->positionParent()) {
    if (n == first || n == last) {
      return true;
    }
    if (parent && n->parentNode() == parent) {
      // Along the run: the runs that go are walked once each.
      for (const TDomNode* sibling = first; sibling; sibling = sibling->nextSibling()) {
        if (sibling == n) {
          return true;
        }
        if (sibling == last) {
          break;
        }
      }
      return false;
    }
  }
  return false;
}

// node or the nearest of its following (or preceding) siblings that is not being freed: a
// node that goes is passed over with its subtree, whose nodes learn that they go one by one.
TDomNode* PresentOrNext(TDomNode* node) {
  while (node && node->isGoing()) {
    node = node->nextSibling();
  }
  return node;
}

TDomNode* PresentOrPrevious(TDomNode* node) {
  while (node && node->isGoing()) {
    node = node->previousSibling();
  }
  return node;
}

} // namespace

TDomTraversal::TDomTraversal(TDomNode* root, TDomWhatToShow whatToShow, TDomNodeFilter* filter,
                             bool expandEntityReferences)
    : FRoot(root), FDocument(root ? root->referenceDocument() : nullptr), FWhatToShow(whatToShow),
      FFilter(filter), FExpandEntityReferences(expandEntityReferences) {}

TDomFilterResult TDomTraversal::acceptance(TDomNode* node) const {
  const TDomNodeType kind = node->kind();
  if (kind > 15 || !(FWhatToShow & (1u << kind))) {
    return frSkip;
  }
  return FFilter ? FFilter->acceptNode(node) : frAccept;
}

TDomNode* TDomTraversal::firstChildOf(TDomNode* node) const {
  if (node->kind() == nkEntityReference && !FExpandEntityReferences) {
    return nullptr;
  }
  return node->firstChild();
}

TDomNode* TDomTraversal::lastChildOf(TDomNode* node) const {
  if (node->kind() == nkEntityReference && !FExpandEntityReferences) {
    return nullptr;
  }
  return node->lastChild();
}

TDomTreeWalker::TDomTreeWalker(TDomNode* root, TDomWhatToShow whatToShow, TDomNodeFilter* filter,
                               bool expandEntityReferences)
    : TDomTraversal(root, whatToShow, filter, expandEntityReferences), FCurrentNode(root) {}

void TDomTreeWalker::CheckDocument(const TDomNode* node) const {
  if (!node) {
    throw ENot_Supported_Err(dom_messages::kNotSupported);
  }
  // Only the walker's own document tells it of the nodes that go.
  if (node->referenceDocument() != FDocument) {
    throw EWrong_Document_Err(dom_messages::kWrongDocument);
  }
}

void TDomTreeWalker::setCurrentNode(TDomNode* node) {
  CheckDocument(node);
  FCurrentNode = node;
}

void TDomTreeWalker::setRoot(TDomNode* node) {
  CheckDocument(node);
  FRoot = node;
}

bool TDomTreeWalker::Judge(TDomNode* node, TDomFilterResult& result) const {
  const uint64_t freeings = FFreeings;
  result = acceptance(node);
  return FFreeings == freeings;
}

TDomNode* TDomTreeWalker::FindChild(TDomNode* node, bool first) const {
  // Accepted children answer; skipped ones are searched in their place; rejected ones hide
  // their subtree. Written as a loop over the skipped levels.
  TDomNode* current = first ? firstChildOf(node) : lastChildOf(node);
  while (current) {
    TDomFilterResult result;
    if (!Judge(current, result)) {
      return nullptr;
    }
    if (result == frAccept) {
      return current;
    }
    if (result == frSkip) {
      if (TDomNode* inner = first ? firstChildOf(current) : lastChildOf(current)) {
        current = inner;
        continue;
      }
    }
    for (;;) {
      TDomNode* sibling = first ? current->nextSibling() : current->previousSibling();
      if (sibling) {
        current = sibling;
        break;
      }
      current = current->parentNode();
      if (!current || current == node) {
        return nullptr;
      }
    }
  }
  return nullptr;
}

TDomNode* TDomTreeWalker::findFirstChild(TDomNode* node) const {
  return node && FRoot ? FindChild(node, true) : nullptr;
}

TDomNode* TDomTreeWalker::findLastChild(TDomNode* node) const {
  return node && FRoot ? FindChild(node, false) : nullptr;
}

TDomNode* TDomTreeWalker::findParentNode(TDomNode* node) const {
  while (node && FRoot && node != FRoot) {
    TDomNode* parent = node->parentNode();
    if (!parent) {
      return nullptr;
    }
    TDomFilterResult result;
    if (!Judge(parent, result)) {
      return nullptr;
    }
    if (result == frAccept) {
      return parent;
    }
    node = parent;
  }
  return nullptr;
}

TDomNode* TDomTreeWalker::FindSibling(TDomNode* node, bool next) const {
  while (node && FRoot && node != FRoot) {
    if (TDomNode* sibling = next ? node->nextSibling() : node->previousSibling()) {
      TDomFilterResult result;
      if (!Judge(sibling, result)) {
        return nullptr;
      }
      if (result == frAccept) {
        return sibling;
      }
      if (result == frSkip) {
        const uint64_t freeings = FFreeings;
        if (TDomNode* inner = next ? findFirstChild(sibling) : findLastChild(sibling)) {
          return inner;
        }
        if (FFreeings != freeings) {
          return nullptr;
        }
      }
      node = sibling;
      continue;
    }
    TDomNode* parent = node->parentNode();
    TDomFilterResult result = frAccept;
    if (!parent || !Judge(parent, result) || result == frAccept) {
      return nullptr;
    }
    node = parent;
  }
  return nullptr;
}

TDomNode* TDomTreeWalker::findNextSibling(TDomNode* node) const {
  return FindSibling(node, true);
}

TDomNode* TDomTreeWalker::findPreviousSibling(TDomNode* node) const {
  return FindSibling(node, false);
}

TDomNode* TDomTreeWalker::findNextNode(TDomNode* node) const {
  if (!node || !FRoot) {
    return nullptr;
  }
  const uint64_t freeings = FFreeings;
  TDomNode* child = findFirstChild(node);
  if (child || node == FRoot || FFreeings != freeings) {
    return child;
  }
  TDomNode* sibling = findNextSibling(node);
  while (!sibling && FFreeings == freeings) {
    node = findParentNode(node);
    if (!node || FFreeings != freeings) {
      return nullptr;
    }
    sibling = findNextSibling(node);
  }
  return sibling;
}

TDomNode* TDomTreeWalker::findPreviousNode(TDomNode* node) const {
  if (!node || !FRoot || node == FRoot) {
    return nullptr;
  }
  const uint64_t freeings = FFreeings;
  TDomNode* candidate = findPreviousSibling(node);
  if (!candidate) {
    return FFreeings == freeings ? findParentNode(node) : nullptr;
  }
  while (TDomNode* last = findLastChild(candidate)) {
    candidate = last;
  }
  return FFreeings == freeings ? candidate : nullptr;
}

TDomNode* TDomTreeWalker::Move(TDomNode* found) {
  if (found) {
    FCurrentNode = found;
  }
  return found;
}

TDomNode* TDomTreeWalker::parentNode() {
  return Move(findParentNode(FCurrentNode));
}
TDomNode* TDomTreeWalker::firstChild() {
  return Move(findFirstChild(FCurrentNode));
}
TDomNode* TDomTreeWalker::lastChild() {
  return Move(findLastChild(FCurrentNode));
}
TDomNode* TDomTreeWalker::previousSibling() {
  return Move(findPreviousSibling(FCurrentNode));
}
TDomNode* TDomTreeWalker::nextSibling() {
  return Move(findNextSibling(FCurrentNode));
}
TDomNode* TDomTreeWalker::nextNode() {
  return Move(findNextNode(FCurrentNode));
}
TDomNode* TDomTreeWalker::previousNode() {
  return Move(findPreviousNode(FCurrentNode));
}

void TDomTreeWalker::subtreesFreeing(TDomNode* first, TDomNode* last) {
  ++FFreeings;
  if (FRoot && InSubtrees(FRoot, first, last)) {
    FRoot = nullptr;
    FCurrentNode = nullptr;
  } else if (FCurrentNode && InSubtrees(FCurrentNode, first, last)) {
    FCurrentNode = FRoot;
  }
}

TDomNodeIterator::TDomNodeIterator(TDomNode* root, TDomWhatToShow whatToShow,
                                   TDomNodeFilter* filter, bool expandEntityReferences)
    : TDomTraversal(root, whatToShow, filter, expandEntityReferences), FReference{root, 0} {}

TDomNode* TDomNodeIterator::findNextNode(TDomNode* node) const {
  if (!node || !FRoot) {
    return nullptr;
  }
  if (TDomNode* child = PresentOrNext(firstChildOf(node))) {
    return child;
  }
  // Up to the nearest ancestor with a next sibling, but not beyond the root: whatever lies
  // there is outside the iterator's reach anyway.
  while (node != FRoot) {
    if (TDomNode* next = PresentOrNext(node->nextSibling())) {
      return next;
    }
    node = node->parentNode();
    if (!node) {
      return nullptr;
    }
  }
  return nullptr;
}

TDomNode* TDomNodeIterator::findPreviousNode(TDomNode* node) const {
  if (!node || !FRoot || node == FRoot) {
    return nullptr;
  }
  TDomNode* previous = PresentOrPrevious(node->previousSibling());
  if (!previous) {
    return node->parentNode();
  }
  // Entity references are entered whatever the expansion flag says.
  while (TDomNode* last = PresentOrPrevious(previous->lastChild())) {
    previous = last;
  }
  return previous;
}

TDomNode* TDomNodeIterator::FirstCandidate(bool forward) const {
  // Forward the iterator takes the node it stands before, back the one it stands after.
  if (FReference.Position == (forward ? 0 : 1)) {
    return FReference.Node;
  }
  return forward ? findNextNode(FReference.Node) : findPreviousNode(FReference.Node);
}

TDomNode* TDomNodeIterator::Step(bool forward) {
  if (FInvalid) {
    throw EInvalid_State_Err(dom_messages::kInvalidState);
  }
  const uint8_t facing = forward ? 0 : 1;
  TKeptPlace kept{FReference, FKept};
  FKept = &kept;
  TDomNode* found = nullptr;
  try {
    TDomNode* candidate = FirstCandidate(forward);
    while (candidate) {
      // While the filter looks at the candidate, the candidate is the reference: whatever the
      // filter does to the tree moves the iterator as any change moves it, off a node that
      // goes or leaves.
      FReference = {candidate, facing};
      const TDomFilterResult result = acceptance(candidate);
      if (FInvalid) {
        break; // the filter freed the root
      }
      if (FReference.Node == candidate && FReference.Position == facing) {
        if (result == frAccept) {
          found = candidate;
          break;
        }
        candidate = forward ? findNextNode(candidate) : findPreviousNode(candidate);
        continue;
      }
      // The candidate left its place; its answer is moot. The searches and the moves never
      // leave the root's subtree, but a candidate outside it would end the step all the same.
      candidate = FirstCandidate(forward);
      if (candidate && !IsSelfOrDescendant(candidate, FRoot)) {
        candidate = nullptr;
      }
    }
  } catch (...) {
    FKept = kept.Outer;
    if (!FInvalid) {
      FReference = kept.Place;
    }
    throw;
  }
  FKept = kept.Outer;
  if (found) {
    FReference = {found, static_cast<uint8_t>(1 - facing)};
  } else if (!FInvalid) {
    FReference = kept.Place;
  }
  return found;
}

TDomNode* TDomNodeIterator::nextNode() {
  return Step(true);
}

TDomNode* TDomNodeIterator::previousNode() {
  return Step(false);
}

void TDomNodeIterator::Invalidate() {
  FInvalid = true;
  FRoot = nullptr;
  FReference.Node = nullptr;
  for (TKeptPlace* kept = FKept; kept; kept = kept->Outer) {
    kept->Place.Node = nullptr;
  }
}

void TDomNodeIterator::detach() {
  Invalidate();
  FDetached = true;
}

template <class TMove> void TDomNodeIterator::MovePlaces(TMove move) {
  bool placed = move(FReference);
  for (TKeptPlace* kept = FKept; placed && kept; kept = kept->Outer) {
    placed = move(kept->Place);
  }
  if (!placed) {
    Invalidate();
  }
}

void TDomNodeIterator::updateForChange(TDomNode* node, bool removal) {
  if (FInvalid || !node) {
    return;
  }
  // Only a change at a place or above it moves it.
  if (!removal) {
    const bool inside = FReference.Node != node && IsSelfOrDescendant(FReference.Node, node);
    if (inside && FRoot != node && IsSelfOrDescendant(FRoot, node)) {
      Invalidate();
      return;
    }
    MovePlaces([node](TPlace& place) {
      if (place.Node != node && IsSelfOrDescendant(place.Node, node)) {
        place = {node, 1};
      }
      return true;
    });
    return;
  }
  if (IsSelfOrDescendant(FRoot, node)) {
    return;
  }
  MovePlaces([this, node](TPlace& place) {
    return !IsSelfOrDescendant(place.Node, node) || StepOver(place, node, node);
  });
}

bool TDomNodeIterator::StepOver(TPlace& place, TDomNode* first, TDomNode* last) const {
  // The place goes on where the siblings first..last stood: before the node that followed
  // them, or else after the node that preceded them, so that nothing is skipped or repeated.
  if (TDomNode* next = PresentOrNext(last->nextSibling())) {
    place = {next, 0};
    return true;
  }
  TDomNode* previous = findPreviousNode(first);
  if (!previous) {
    return false;
  }
  place = {previous, 1};
  return true;
}

void TDomNodeIterator::subtreesFreeing(TDomNode* first, TDomNode* last) {
  if (FInvalid) {
    return;
  }
  if (InSubtrees(FRoot, first, last)) {
    // The root goes: the iterator is invalid, but it was not detached by its user.
    Invalidate();
    return;
  }
  MovePlaces([this, first, last](TPlace& place) {
    return !InSubtrees(place.Node, first, last) || StepOver(place, first, last);
  });
}

} // namespace velmora
