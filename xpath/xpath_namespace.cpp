/*
 * Builds a namespace node for one prefix binding on an element. The constructor checks the prefix
 * and URI, stores them and makes the node read-only. The getters report the prefix as name, local
 * name and XPath name, and the URI as value. Namespace lookups and the position parent go through
 * the owner element when there is one.
 */
#include "xpath/xpath_namespace.h"

#include "dom/element.h"
#include "dom/xml_rules.h"

namespace velmora {

TDomXPathNamespace::TDomXPathNamespace(TCustomOwnedObject* owner, std::u16string_view prefix,
                                       std::u16string_view namespaceURI, TDomElement* ownerElement)
    : TDomNode(owner), FOwnerElement(ownerElement),
      FDocument(ownerElement ? ownerElement->ownerDocument() : nullptr), FPrefix(prefix) {
  setKind(nkXPathNamespace);
  confirmAdmission();
  if (!prefix.empty() && !conformsToNCName(prefix)) {
    throw EInvalid_Character_Err(dom_messages::kInvalidCharacter);
  }
  if ((prefix == kXmlnsName && namespaceURI != XmlnsNamespaceURI) ||
      (namespaceURI.empty() && !prefix.empty()) ||
      (prefix == kXmlPrefix && namespaceURI != XmlNamespaceURI)) {
    throw ENamespace_Err(dom_messages::kNamespace);
  }
  FNamespaceURI = namespaceURI;
  holdOwnValue();
  setReadOnly(true);
}

const WideString& TDomXPathNamespace::nodeName() const {
  static const WideString name = u"#namespace";
  return name;
}

WideString TDomXPathNamespace::lookupNamespaceURI(const WideString& prefix) const {
  // Without an owner element, the node answers with TDomNode's own lookup.
  return FOwnerElement ? FOwnerElement->lookupNamespaceURI(prefix)
                       : TDomNode::lookupNamespaceURI(prefix);
}

const TDomNode* TDomXPathNamespace::positionParent() const {
  return FOwnerElement;
}

} // namespace velmora
