#pragma once
// Elements and their attributes. An element keeps its attributes in a list of its own,
// linked through the attributes (the first one's previous is the last), so that adding,
// removing and replacing one costs O(1) beside finding it; an element with more than a few
// attributes finds them through an index by name.

#include <memory>

#include "dom/name_table.h"
#include "dom/node_lists.h"

namespace velmora {

class TDomDocumentNS;

class TDomAttr : public TDomValueNode {
public:
  // A plain attribute; name must be an XML Name.
  TDomAttr(TDomCustomDocument* document, bool specified, std::u16string_view name);
  // A namespace-aware attribute, with the namespace checks.
  TDomAttr(TDomDocumentNS* document, bool specified, std::u16string_view qualifiedName,
           std::u16string_view namespaceURI);
  const char* ClassName() const override { return "TDomAttr"; }

  TDomNodeType nodeType() const override { return nkAttribute; }
  const WideString& nodeName() const override { return *Name()->NodeName; }
  const WideString& xpathName() const override { return *Name()->NodeName; }
  const WideString& localName() const override { return *Name()->LocalName; }
  const WideString& namespaceURI() const override { return *Name()->NamespaceURI; }
  const WideString& prefix() const override { return *Name()->Prefix; }
  TDomNode* nextSibling() const override { return nullptr; }
  TDomNode* previousSibling() const override { return nullptr; }
  WideString lookupNamespaceURI(const WideString& prefix) const override;
  // Also reports AC_MODIFICATION to the owner element.
  void setNodeValue(std::u16string_view value) override;
  // The value of an attribute that no element holds yet: nothing to report.
  void takeValue(std::u16string_view value) { Value().assign(value); }
  void setPrefix(const WideString& prefix) override;
  WideString baseURI() const override;
  // The value with references resolved, as XPath sees an attribute.
  WideString xpathStringValue() const override;

  const WideString& name() const { return *Name()->NodeName; }
  bool specified() const { return HasFlag(kSpecified); }
  TDomNamespaceDeclKind namespaceDeclKind() const { return declKind(); }
  TDomElement* ownerElement() const;
  // The map of the element that holds the attribute, or none.
  TDomNamedNodeMap* ownerMap() const;
  // The value normalized as an attribute-value literal of its declared type; a failure
  // raises EConvertError "Attribute value normalization failed.".
  WideString normalizedValue() const;
  void notifyModified(TDomAttrChange change);

  // The next and previous attribute of the element that holds this one, in map order.
  TDomAttr* nextAttribute() const {
    return HasFlag(kParentIsOwner) ? TDomRegion::At<TDomAttr>(FNext) : nullptr;
  }
  TDomAttr* previousAttribute() const;

  // The interned name pointers (equal names, equal pointers within a document).
  const WideString* nodeNameKey() const { return Name()->NodeName; }
  const WideString* localNameKey() const { return Name()->LocalName; }
  const WideString* namespaceURIKey() const { return Name()->NamespaceURI; }

  const TDomNode* positionParent() const override;

protected:
  void BeforeDestruction(bool ownerGoes, TFirstFailure& failures) noexcept override;

private:
  friend class TDomElement;
  // A namespace-aware attribute whose names passed the checks already.
  TDomAttr(TDomDocumentNS* document, bool specified, const TDomQualifiedName* checkedName);

  // The names lie in the document's arena; the word of the node refers to them.
  const TDomQualifiedName* Name() const { return TDomRegion::At<const TDomQualifiedName>(FWord); }
  void SetName(const TDomQualifiedName* name) { FWord = TDomRegion::RefOf(name); }
};

class TDomElement : public TDomNode {
public:
  // A plain element; tagName must be an XML Name.
  TDomElement(TDomCustomDocument* document, std::u16string_view tagName);
  // A namespace-aware element, with the namespace checks.
  TDomElement(TDomDocumentNS* document, std::u16string_view namespaceURI,
              std::u16string_view qualifiedName);
  const char* ClassName() const override { return "TDomElement"; }

  TDomNodeType nodeType() const override { return nkElement; }
  const WideString& nodeName() const override { return *nameKey()->NodeName; }
  const WideString& xpathName() const override { return *nameKey()->NodeName; }
  const WideString& localName() const override { return *nameKey()->LocalName; }
  const WideString& namespaceURI() const override { return *nameKey()->NamespaceURI; }
  const WideString& prefix() const override { return *nameKey()->Prefix; }
  const WideString& tagName() const { return *nameKey()->NodeName; }
  void setNodeValue(std::u16string_view) override {}
  void setPrefix(const WideString& prefix) override;
  TDomNamedNodeMap* attributes() override;
  // The attributes in map order: the first, then each one's nextAttribute().
  TDomAttr* firstAttribute() const { return TDomRegion::At<TDomAttr>(FFirstAttribute); }
  TDomAttr* lastAttribute() const;
  // The attributes in map order, as a list of their own.
  TDomNodeVector attributeItems() const;
  int attributeCount() const;
  WideString lookupNamespaceURI(const WideString& prefix) const override;
  WideString baseURI() const override;

  WideString getAttribute(std::u16string_view name) const;
  WideString getAttributeNS(std::u16string_view namespaceURI, std::u16string_view localName) const;
  TDomAttr* getAttributeNode(std::u16string_view name) const;
  TDomAttr* getAttributeNodeNS(std::u16string_view namespaceURI,
                               std::u16string_view localName) const;
  // "" when there is no such attribute; any failure becomes EConvertError
  // "Literal attribute value cannot be resolved.".
  WideString getAttributeNormalizedValue(std::u16string_view name) const;
  WideString getAttributeNormalizedValueNS(std::u16string_view namespaceURI,
                                           std::u16string_view localName) const;
  bool hasAttribute(std::u16string_view name) const;
  bool hasAttributeNS(std::u16string_view namespaceURI, std::u16string_view localName) const;
  TDomAttr* setAttribute(std::u16string_view name, std::u16string_view value);
  TDomAttr* setAttributeNS(std::u16string_view namespaceURI, std::u16string_view qualifiedName,
                           std::u16string_view value);
  TDomAttr* setAttributeNode(TDomAttr* attr);
  TDomAttr* setAttributeNodeNS(TDomAttr* attr);
  TDomAttr* removeAttributeNode(TDomAttr* attr);
  TDomAttr* removeAttribute(std::u16string_view name);
  TDomAttr* removeAttributeNS(std::u16string_view namespaceURI, std::u16string_view localName);

  // Live lists of the descendant elements, kept by the element: the same name gives the
  // same list.
  TDomNodeList* getElementsByTagName(const WideString& name);
  TDomNodeList* getElementsByTagNameNS(const WideString& namespaceURI, const WideString& localName);

  void notifyAttrModified(TDomAttrChange change, TDomAttr* attr);

  const WideString* nodeNameKey() const { return nameKey()->NodeName; }
  const WideString* localNameKey() const { return nameKey()->LocalName; }
  const WideString* namespaceURIKey() const { return nameKey()->NamespaceURI; }
  // All four names as one interned key.
  const TDomQualifiedName* nameKey() const {
    return TDomRegion::At<const TDomQualifiedName>(FName);
  }

  // Set by the document that lists the element under an ID.
  bool carriesId() const { return HasFlag(kCarriesId); }
  void setCarriesId(bool carries) { SetFlag(kCarriesId, carries); }

  // The attribute list, without checks or reports: what the map's operations are made of.
  // The attribute with key (namespace and local name when the element is namespace-aware,
  // else the name, as interned pointers), or none.
  TDomAttr* findAttribute(const WideString* first, const WideString* second) const;
  // Appends attr, which no element holds.
  void appendAttribute(TDomAttr* attr);
  // Takes attr, which this element holds, out of the list.
  void detachAttribute(TDomAttr* attr) noexcept;

protected:
  ~TDomElement() override;
  void BeforeDestruction(bool ownerGoes, TFirstFailure& failures) noexcept override;
  // Clearing removes and frees the attributes too, before what the element owns and its
  // children.
  void ClearContents(TFirstFailure& failures) noexcept override;

private:
  struct TListCaches;
  // The live lists handed out so far, made on the first.
  TListCaches& ListCaches();

  // Each attribute leaves with its removal reported, and goes; a failing report stops
  // nothing.
  void RemoveAllAttributes(TFirstFailure& failures) noexcept;
  TDomAttr* SetAttributeNodeWith(TDomAttr* attr, bool namespaceAware);
  // Lookups on an element without attributes still make the map's mode check.
  void CheckMapMode(bool namespaceOperation) const;
  TDomAttributeIndex::TKey KeyOf(const TDomAttr* attr) const;
  void BuildIndex() const;
  TDomAttr* FindIndexed(const TDomAttributeIndex& index, const TDomAttributeIndex::TKey& key) const;
  // The same by the texts of the key (second: the local name, for namespace-aware elements).
  TDomAttr* FindIndexedText(std::u16string_view first, std::u16string_view second) const;
  // Adds attr to index, or counts it as repeated when an earlier one has its key.
  void IndexAttribute(TDomAttributeIndex& index, TDomAttr* attr) const;
  void AttributesChanged() noexcept;

  TDomRef FName = 0;
  TDomRef FFirstAttribute = 0;
};

} // namespace velmora
