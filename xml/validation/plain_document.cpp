/*
 * Provides a document whose DTD-dependent answers all come from a TDtdValidationAgent it creates
 * for itself. ID lookup, attribute types, value normalization, content-type checks and default
 * attributes are delegated to that agent. Copies have their entity references filled again, and
 * the element lists returned by name are cached until the document is cleared, when the agent is
 * cleared as well.
 */
#include "xml/validation/plain_document.h"

#include "dom/element.h"
#include "dom/node_lists.h"
#include "dom/other_nodes.h"
#include "dom/xml_rules.h"
#include "xml/validation/dtd_validation_agent.h"

namespace velmora {

TDomDocument::TDomDocument(TDomImplementation* implementation)
    : TDomCustomDocument(implementation), FAgent(std::make_unique<TDtdValidationAgent>(this)) {}

TDomElement* TDomDocument::getElementById(std::u16string_view id) const {
  return FAgent->ElementById(id);
}

int TDomDocument::attributeType(std::u16string_view elementName, std::u16string_view attrName) {
  return FAgent->AttributeType(elementName, attrName);
}

void TDomDocument::normalizeAttributeValue(std::u16string_view value, int attrType,
                                           TXmlErrorType& errorCode, WideString& result) {
  FAgent->NormalizeAttributeValue(value, static_cast<TDtdAttrType>(attrType), errorCode, result);
}

// The copy's references, nested ones included, are filled in one pass, and any failure kind is not
// reported to the caller.
TDomNode* TDomDocument::copyNode(TDomNode* node, bool deep) {
  TDomNode* copy = TDomCustomDocument::copyNode(node, deep);
  // Entity references are copied empty; the declarations fill them again, all in one
  // operation with one expansion budget.
  FAgent->ExpandEntityReferences(copy);
  return copy;
}

// Null text, text from a character reference, or text with non-whitespace answers false; empty
// text passes the whitespace test.
bool TDomDocument::isWhitespaceInElementContent(const TDomText* textNode) const {
  if (!textNode || textNode->fromCharacterReference() ||
      !(textNode->data().empty() || conformsToS(textNode->data()))) {
    return false;
  }
  const TDomNode* node = textNode->parentNode();
  // Entity references are skipped going up, so whitespace inside an entity's content belongs to
  // the element that holds the reference.
  while (node && node->kind() == nkEntityReference) {
    node = node->parentNode();
  }
  return IsElementNode(node) && FAgent->ContentType(node->nodeName()) == ctElementContent;
}

// Walks the subtree in document order without recursion and never climbs above node. Each element
// loses its unspecified attributes and gets its declared defaults again.
bool TDomDocument::refreshDefaultAttributes(TDomNode* node) {
  TFirstFailure failures;
  bool result = true;
  for (TDomNode* n = node; n;) {
    if (n->kind() == nkElement) {
      auto* element = static_cast<TDomElement*>(n);
      const TDomNodeVector attributes = element->attributeItems();
      // Unspecified attributes are freed in reverse order; failures are collected and raised only
      // after the walk, so one failure does not leave other elements unrefreshed.
      for (auto it = attributes.rbegin(); it != attributes.rend(); ++it) {
        auto* attr = static_cast<TDomAttr*>(*it);
        if (!attr->specified()) {
          attr->Free(failures);
        }
      }
      FAgent->AddDefaultAttributes(element);
      // The result turns false once any namespace-aware element is met, though its defaults are
      // still added.
      result = result && !element->namespaceAware();
    }
    if (n->hasChildNodes()) {
      n = n->firstChild();
      continue;
    }
    // Climbs until an ancestor has a next sibling; coming back to node ends the walk.
    while (n != node && !n->nextSibling()) {
      n = n->parentNode();
    }
    n = n == node ? nullptr : n->nextSibling();
  }
  failures.Raise();
  return result;
}

bool TDomDocument::refreshAllDefaultAttributes() {
  TDomElement* element = documentElement();
  return element ? refreshDefaultAttributes(element) : true;
}

void TDomDocument::dropIds(const TDomElement* element) {
  FAgent->DropIds(element);
}

TDomDocument::~TDomDocument() = default;

// A name that was asked for before gets the same list object back. Lists live until
// hookBeforeClear empties the cache.
TDomNodeList* TDomDocument::getElementsByTagName(const WideString& name) {
  for (const auto& list : FElementLists) {
    if (static_cast<TDomElementsNodeList*>(list.get())->queryName() == name) {
      return list.get();
    }
  }
  FElementLists.push_back(std::make_unique<TDomElementsNodeList>(name, this));
  return FElementLists.back().get();
}

void TDomDocument::hookBeforeClear() {
  TDomCustomDocument::hookBeforeClear();
  FElementLists.clear();
  FAgent->Clear();
}

} // namespace velmora
