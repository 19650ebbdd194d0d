/*
 * Builds a readable absolute path for a node, such as /root[1]/item[2]/text()[1], by walking from
 * the node up to the top and joining the steps in reverse. Each position counts only siblings of
 * the same kind, and positions are cached in FPositions. The first lookup under a parent numbers
 * all of its children in one pass, so each later sibling costs only a map lookup. Attribute and
 * namespace nodes carry no position and climb through positionParent instead of parentNode.
 */
#include "xpath/node_paths.h"

#include <algorithm>
#include <vector>

#include "dom/dom_node.h"
#include <string>

namespace velmora {

namespace {

// What counts as "the same kind" among siblings: texts and CDATA sections are both text().
WideString SiblingKey(const TDomNode* node) {
  // The key includes the name for elements and processing instructions, so two <a> siblings share
  // a count while an <a> and a <b> do not.
  switch (node->nodeType()) {
  case nkElement:
    return u"e" + node->nodeName();
  case nkProcessingInstruction:
    return u"p" + node->nodeName();
  case nkText:
  case nkCDATASection:
    return u"t";
  case nkComment:
    return u"c";
  default:
    return u"o";
  }
}

WideString Bracketed(int position) {
  return u"[" + NarrowToWide(std::to_string(position)) + u"]";
}

} // namespace

// All siblings are numbered at once. For example, children a, text, a, comment get 1, 1, 2 and 1.
void TDomXPathNodePaths::NumberChildren(const TDomNode* parent) {
  std::unordered_map<WideString, int> counts;
  for (const TDomNode* child = parent->firstChild(); child; child = child->nextSibling()) {
    FPositions[child] = ++counts[SiblingKey(child)];
  }
}

int TDomXPathNodePaths::PositionOf(const TDomNode* node) {
  const TDomNode* parent = node->parentNode();
  // A node without a parent is position 1 and never touches the cache.
  if (!parent) {
    return 1;
  }
  auto found = FPositions.find(node);
  if (found == FPositions.end()) {
    NumberChildren(parent);
    found = FPositions.find(node);
  }
  return found->second;
}

WideString TDomXPathNodePaths::Of(const TDomNode* node) {
  std::vector<WideString> steps;
  // The walk ends when parentNode or positionParent yields null.
  for (const TDomNode* current = node; current;) {
    const TDomNode* up = current->parentNode();
    switch (current->nodeType()) {
    case nkDocument:
      // The document adds no step: its slash comes from the join below.
      break;
    case nkElement:
      steps.push_back(current->nodeName() + Bracketed(PositionOf(current)));
      break;
    case nkText:
    case nkCDATASection:
      steps.push_back(u"text()" + Bracketed(PositionOf(current)));
      break;
    case nkComment:
      steps.push_back(u"comment()" + Bracketed(PositionOf(current)));
      break;
    case nkProcessingInstruction:
      steps.push_back(u"processing-instruction(" + current->nodeName() + u")" +
                      Bracketed(PositionOf(current)));
      break;
    case nkAttribute:
      steps.push_back(u"@" + current->nodeName());
      up = current->positionParent();
      break;
    case nkXPathNamespace:
      steps.push_back(u"namespace(" + current->prefix() + u")");
      up = current->positionParent();
      break;
    default:
      steps.push_back(current->nodeName());
      break;
    }
    current = up;
  }
  WideString path;
  for (auto step = steps.rbegin(); step != steps.rend(); ++step) {
    path += u"/" + *step;
  }
  // A lone document yields no steps, so its path is "/".
  return path.empty() ? WideString(u"/") : path;
}

} // namespace velmora
