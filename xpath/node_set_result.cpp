/*
 * Carries out the list operations of the node-set result. FNodes runs in the direction that
 * FAxisType gives. Tree nodes are only referenced, while namespace nodes are copies owned by the
 * set through the ownership layer, so each step that drops an entry (Delete, Filter, Clear,
 * SettleOrder) frees it only when this set owns it. AppendRun lets a set grow out of order:
 * FUnsettled and FOrderedSize mark the sorted prefix, and SettleOrder sorts the tail, merges it in
 * and frees the repeats it drops. Merge and SetAxisType settle the order before they work on the
 * list.
 */
#include "xpath/node_set_result.h"

#include <algorithm>

#include "dom/element.h"
#include "runtime/format.h"
#include "xpath/document_order.h"
#include "xpath/node_kinds.h"
#include "xpath/number_text.h"
#include "xpath/tree_walks.h"
#include "xpath/xpath_namespace.h"

namespace velmora {

namespace {

bool IsNamespaceNode(const TDomNode* node) {
  return node->nodeType() == nkXPathNamespace;
}

[[noreturn]] void RaiseIndexError(int index) {
  throw EListError(Format("List index out of bounds (%d)", {index}));
}

} // namespace

void TDomXPathNodeSetResult::SetAxisType(TDomXPathAxisType axisType) {
  if (axisType != FAxisType) {
    // The list is settled before reversing, because FOrderedSize counts from the front and would
    // point at the wrong end once the list is reversed.
    SettleOrder();
    FAxisType = axisType;
    std::reverse(FNodes.begin(), FNodes.end());
  }
}

double TDomXPathNodeSetResult::AsNumber() const {
  return XPathStringToNumber(AsWideString());
}

WideString TDomXPathNodeSetResult::AsWideString() const {
  const TDomNode* first = FirstInDocumentOrder();
  return first ? first->xpathStringValue() : WideString();
}

TDomNode* TDomXPathNodeSetResult::FirstInDocumentOrder() const {
  if (FNodes.empty()) {
    return nullptr;
  }
  // A reverse set holds its first node in document order at the back.
  return FAxisType == atForward ? FNodes.front() : FNodes.back();
}

TDomNode* TDomXPathNodeSetResult::Item(int index) const {
  // An index out of range, including a negative one, gives null instead of raising.
  return index >= 0 && static_cast<size_t>(index) < FNodes.size() ? FNodes[index] : nullptr;
}

void TDomXPathNodeSetResult::AddXPathNamespace(TDomElement* ownerElement,
                                               std::u16string_view namespaceURI,
                                               std::u16string_view prefix) {
  // Owned from its creation on: nothing leaks should the list fail to grow.
  FNodes.push_back(new TDomXPathNamespace(this, prefix, namespaceURI, ownerElement));
}

void TDomXPathNodeSetResult::Add(TDomNode* node) {
  Insert(Length(), node);
}

void TDomXPathNodeSetResult::Insert(int index, TDomNode* node) {
  if (index < 0 || index > Length()) {
    RaiseIndexError(index);
  }
  const auto at = FNodes.begin() + index;
  // A null or tree node is stored as given. A namespace node from elsewhere is replaced by a copy
  // that this set owns.
  if (!node || !IsNamespaceNode(node)) {
    FNodes.insert(at, node);
    return;
  }
  const auto* source = static_cast<const TDomXPathNamespace*>(node);
  FNodes.insert(FNodes.begin() + index,
                new TDomXPathNamespace(this, source->prefix(), source->namespaceURI(),
                                       source->ownerElement()));
}

void TDomXPathNodeSetResult::AddSubtree(TDomNode* node) {
  const size_t start = FNodes.size();
  WalkPreOrder(node, [this](TDomNode* current) {
    const TDomNodeType kind = current->nodeType();
    if (HasKind(kSubtreeKinds, kind)) {
      FNodes.push_back(current);
    }
    // An entity reference may itself be listed if its kind is in kSubtreeKinds, but its children
    // are not visited.
    return kind == nkEntityReference ? wsSkipChildren : wsEnter;
  });
  if (FAxisType == atReverse) {
    // Only the newly added part is reversed. For example, existing x followed by a walk a, b, c
    // gives x, c, b, a.
    ReverseFrom(start);
  }
}

void TDomXPathNodeSetResult::ReverseFrom(size_t start) {
  // start is clamped to the size, so a start past the end reverses nothing.
  std::reverse(FNodes.begin() + static_cast<std::ptrdiff_t>(std::min(start, FNodes.size())),
               FNodes.end());
}

void TDomXPathNodeSetResult::Clear() {
  FNodes.clear();
  FUnsettled = false;
  // The list is emptied first, so no entry points at a namespace node while it is being freed.
  FreeNamespaceNodes();
}

void TDomXPathNodeSetResult::FreeNamespaceNodes() {
  TFirstFailure failures;
  freeOwnedObjects(failures);
  // Failures met while freeing are raised only once all the frees have been attempted.
  failures.Raise();
}

void TDomXPathNodeSetResult::Delete(int index) {
  if (index < 0 || index >= Length()) {
    RaiseIndexError(index);
  }
  TDomNode* node = FNodes[index];
  // The entry leaves the list before it can be freed.
  FNodes.erase(FNodes.begin() + index);
  ReleaseNamespaceNode(node);
}

void TDomXPathNodeSetResult::ReleaseNamespaceNode(TDomNode* node) {
  if (OwnsNamespaceNodes() && node && node->GetOwner() == this) {
    node->Free();
  }
}

void TDomXPathNodeSetResult::Merge(TDomXPathNodeSetResult& other) {
  if (&other == this) {
    // Merging a set into itself changes nothing.
    return;
  }
  SettleOrder();
  other.SettleOrder();
  // other is reversed when needed, so both inputs run in this set's direction.
  other.SetAxisType(FAxisType);
  FNodes = MergeNodes(FNodes, other.FNodes, FAxisType);
  if (other.OwnsNamespaceNodes()) {
    // After the merge, entries may point at namespace nodes that other still owns. Copying them
    // ties the list only to this set.
    CopyForeignNamespaceNodes(0);
  }
}

void TDomXPathNodeSetResult::CopyForeignNamespaceNodes(size_t start) {
  for (size_t i = start; i < FNodes.size(); ++i) {
    TDomNode*& node = FNodes[i];
    // Namespace nodes this set already owns are left in place.
    if (node->GetOwner() != this && IsNamespaceNode(node)) {
      const auto* source = static_cast<const TDomXPathNamespace*>(node);
      node = new TDomXPathNamespace(this, source->prefix(), source->namespaceURI(),
                                    source->ownerElement());
    }
  }
}

void TDomXPathNodeSetResult::Sort() {
  SortNodes(FNodes, FAxisType, false);
}

void TDomXPathNodeSetResult::Assign(const TDomXPathNodeSetResult& source) {
  if (&source == this) {
    return;
  }
  Clear();
  FAxisType = source.FAxisType;
  FNodes.reserve(source.FNodes.size());
  for (TDomNode* node : source.FNodes) {
    // Add is used instead of a plain copy, so the source's namespace nodes become copies owned by
    // this set.
    Add(node);
  }
}

void TDomXPathNodeSetResult::KeepOnly(size_t position) {
  // For example, KeepOnly(2) on [a, b, c] leaves [b]. Position 0, or one past Length, leaves
  // nothing.
  Filter([position](TDomNode*, size_t at) { return at == position; });
}

void TDomXPathNodeSetResult::AppendRun(TDomXPathNodeSetResult& run) {
  if (run.FNodes.empty()) {
    return;
  }
  const size_t start = FNodes.size();
  if (FNodes.empty()) {
    // An empty set takes the run's vector as a whole, which also leaves the run empty.
    FNodes.swap(run.FNodes);
  } else {
    // Only the seam between this set's last entry and the run's first is checked. Once the set is
    // unsettled, FOrderedSize stays at the first seam that broke the order.
    if (!FUnsettled && !TDomXPathOrderKeys::Before(FKeys.KeyOf(FNodes.back()),
                                                   FKeys.KeyOf(run.FNodes.front()), FAxisType)) {
      FUnsettled = true;
      FOrderedSize = start;
    }
    FNodes.insert(FNodes.end(), run.FNodes.begin(), run.FNodes.end());
    run.FNodes.clear();
  }
  // Objects never change owner: the run's namespace nodes are copied, and go with the run.
  if (run.OwnsNamespaceNodes()) {
    // The copies are made before the run frees its own, so no entry is left pointing at a freed
    // node.
    CopyForeignNamespaceNodes(start);
    run.FreeNamespaceNodes();
  }
  // Settling when the unordered part has grown to the ordered one's size costs time in
  // proportion to what was appended.
  constexpr size_t kFewestToSettle = 4096;
  // For example, with an ordered prefix of 10000 entries, settling happens once 10000 more have
  // arrived. With a shorter prefix, 4096 must pile up first.
  if (FUnsettled && FNodes.size() - FOrderedSize >= std::max(FOrderedSize, kFewestToSettle)) {
    SettleOrder();
  }
}

void TDomXPathNodeSetResult::SettleOrder() {
  if (!FUnsettled) {
    return;
  }
  // The ordered part stays as it is; the rest is sorted and merged into it.
  std::vector<TDomNode*> rest(FNodes.begin() + static_cast<std::ptrdiff_t>(FOrderedSize),
                              FNodes.end());
  std::vector<TDomNode*> dropped;
  // The tail is sorted with its repeats removed and collected in dropped. The merge adds to
  // dropped the tail entries that repeat entries of the prefix.
  SortNodes(rest, FAxisType, true, &dropped);
  FNodes.resize(FOrderedSize);
  FNodes = MergeNodes(FNodes, rest, FAxisType, &dropped);
  FUnsettled = false;
  // Dropped entries are freed only once the list no longer holds them, and only those that this
  // set owns.
  for (TDomNode* node : dropped) {
    ReleaseNamespaceNode(node);
  }
}

} // namespace velmora
