/*
 * Records the line and column at which each element and entity reference began, as signals pass
 * through on their way to the builder, in a vector keyed by node address. Find answers for a node
 * or its nearest placed ancestor. Forget blanks a node that is cleared. Each new document or
 * fragment starts the records afresh.
 */
#include "cli/node_places.h"

#include <algorithm>

#include "dom/element.h"
#include "xml/parser/dom_builder.h"
#include "xml/signals/signals.h"

namespace velmora {

TXmlNodePlaces::TXmlNodePlaces(TXmlDomBuilder* builder) : FBuilder(builder) {
  SetNextHandler(builder);
}

void TXmlNodePlaces::ProcessSignal(TXmlSignal& signal) {
  const TXmlSignalKind kind = signal.Kind();
  // The signal goes on first, so the builder has made its node before ReferenceNode is read.
  PassOn(signal);
  switch (kind) {
  case skStartDocument:
  case skStartDocumentFragment:
    FDoctypeSeen = false;
    FPlaces.clear();
    FSorted = false;
    return;
  case skDoctype:
    FDoctypeSeen = true;
    return;
  case skStartElement:
    if (FDoctypeSeen) {
      Place(FBuilder->ReferenceNode(), signal);
    }
    return;
  case skEntityRef:
    if (FDoctypeSeen && FBuilder->ReferenceNode()) {
      // An entity reference is taken as the newest child of the builder's current node, and only a
      // child of that type is placed.
      TDomNode* last = FBuilder->ReferenceNode()->lastChild();
      if (last && last->nodeType() == nkEntityReference) {
        Place(last, signal);
      }
    }
    return;
  default:
    return;
  }
}

void TXmlNodePlaces::Place(const TDomNode* node, const TXmlSignal& signal) {
  if (node && signal.StartLine() > 0) {
    const auto clamped = [](int64_t value) {
      // Keeps a 64-bit position within 32 bits; the line is already known to be positive.
      return static_cast<uint32_t>(std::clamp<int64_t>(value, 0, UINT32_MAX));
    };
    FPlaces.push_back({node, clamped(signal.StartLine()), clamped(signal.StartColumn())});
    FSorted = false;
  }
}

TXmlNodePlaces::TPlace* TXmlNodePlaces::Lookup(const TDomNode* node) {
  const auto byNode = [](const TPlace& place, const TDomNode* key) { return place.Node < key; };
  if (!FSorted) {
    std::sort(FPlaces.begin(), FPlaces.end(),
              [](const TPlace& a, const TPlace& b) { return a.Node < b.Node; });
    FSorted = true;
  }
  const auto found = std::lower_bound(FPlaces.begin(), FPlaces.end(), node, byNode);
  return found != FPlaces.end() && found->Node == node ? &*found : nullptr;
}

void TXmlNodePlaces::Forget(const TDomNode* node) {
  // With nothing placed, as without a doctype, this returns without sorting.
  if (FPlaces.empty()) {
    return;
  }
  if (TPlace* place = Lookup(node)) {
    place->Line = 0;
  }
}

bool TXmlNodePlaces::Find(const TDomNode* node, int64_t& line, int64_t& column) {
  if (node && node->nodeType() == nkAttribute) {
    node = static_cast<const TDomAttr*>(node)->ownerElement();
  }
  for (; node; node = node->parentNode()) {
    const TPlace* place = Lookup(node);
    if (place && place->Line > 0) {
      line = place->Line;
      column = place->Column;
      return true;
    }
  }
  return false;
}

} // namespace velmora
