#pragma once
// What one operation may produce by expanding entities: replacement text, nodes and
// nesting. Operations over a whole document earn an allowance for every node of the
// document they pass, so that expansion stays proportional to what the document holds;
// past the limits (TXmlLimits) the operation ends with ekRecursiveEntity and kExpansionLimitClue.

#include <cstddef>
#include <string_view>

#include "xml/reader/xml_limits.h"

namespace velmora {

class TExpansionBudget {
public:
  static constexpr std::u16string_view kExpansionLimitClue = u"expansion limit reached";

  explicit TExpansionBudget(const TXmlLimits& limits)
      : FUnitLimit(limits.MaxExpansionUnits), FNodeLimit(limits.MaxExpansionNodes),
        FUnitsPerNode(limits.ExpansionUnitsPerNode), FNodesPerNode(limits.ExpansionNodesPerNode) {}

  // False once the units or nodes produced exceed what is allowed.
  bool ChargeUnits(size_t units) {
    FUnits += units;
    return FUnits <= FUnitLimit;
  }
  bool ChargeNodes(size_t nodes) {
    FNodes += nodes;
    return FNodes <= FNodeLimit;
  }
  // The allowance for one node of the document passed.
  void GrantNode() {
    FUnitLimit += FUnitsPerNode;
    FNodeLimit += FNodesPerNode;
  }

private:
  size_t FUnits = 0;
  size_t FNodes = 0;
  size_t FUnitLimit;
  size_t FNodeLimit;
  size_t FUnitsPerNode;
  size_t FNodesPerNode;
};

} // namespace velmora
