/*
 * Builds and maintains attributes and elements. Every constructor gets its interned names from the
 * document's name table: it reuses the names a node was lately made with, or else checks, interns
 * and remembers them for the next one. An element keeps its attributes as a linked list whose
 * slots live in the nodes themselves. Once a lookup has to scan past eight of them, the element
 * adds a hash index to its rare parts, and appendAttribute and detachAttribute keep that index in
 * step with the list. The get, set and remove operations sit on top of these pieces and report
 * each change through notifyAttrModified to the reference document. Teardown removes the
 * attributes one by one, reporting each removal, before the node's own end.
 */
#include "dom/element.h"

#include "dom/document.h"
#include "dom/dom_arena.h"
#include "dom/rare_parts.h"
#include "dom/uri_rules.h"
#include "dom/xml_rules.h"

namespace velmora {

namespace {

// Lookups scan up to this many attributes; an element with more gets an index.
constexpr size_t kAttributeScanLimit = 8;

// The parts of a namespace-aware name, after the checks every namespace-aware constructor
// and setAttributeNS make; views of the qualified name.
struct TNamespaceName {
  std::u16string_view Prefix;
  std::u16string_view LocalName;
};

// The checks run in a fixed order. For an attribute "xmlns:p" with an empty namespace, the xmlns
// rule throws at the second check. For an element with the same name and namespace, that rule is
// passed over and the prefix-without-namespace rule throws instead.
TNamespaceName SplitNamespaceName(std::u16string_view qualifiedName,
                                  std::u16string_view namespaceURI, bool attribute) {
  TNamespaceName name;
  // A name that is no QName but is still a Name (for example one with two colons) breaks a
  // namespace rule, not a character rule.
  if (!splitQName(qualifiedName, name.Prefix, name.LocalName)) {
    if (conformsToName(qualifiedName)) {
      throw ENamespace_Err(dom_messages::kNamespace);
    }
    throw EInvalid_Character_Err(dom_messages::kInvalidCharacter);
  }
  // Only attributes are bound to the xmlns rules: a declaration is in the xmlns namespace.
  if (attribute && (name.Prefix == kXmlnsName || qualifiedName == kXmlnsName) &&
      namespaceURI != XmlnsNamespaceURI) {
    throw ENamespace_Err(dom_messages::kNamespace);
  }
  if ((!name.Prefix.empty() && namespaceURI.empty()) ||
      (name.Prefix == kXmlPrefix && namespaceURI != XmlNamespaceURI)) {
    throw ENamespace_Err(dom_messages::kNamespace);
  }
  return name;
}

// A node made without a document gets this far only after its name passed CheckName, so a bad name
// still reports EInvalid_Character_Err first.
TDomNameTable& TableOf(TDomCustomDocument* document) {
  if (!document) {
    throw EAccessViolation("Document not specified.");
  }
  return document->nameTable();
}

void CheckName(std::u16string_view name) {
  if (!conformsToName(name)) {
    throw EInvalid_Character_Err(dom_messages::kInvalidCharacter);
  }
}

// The interned names of a new plain element or attribute: those a node was lately made
// with, else the name checked and interned now.
const TDomQualifiedName* CheckedPlainName(TDomCustomDocument* document, std::u16string_view name) {
  // Plain names are remembered under an empty namespace, so one table can serve plain and
  // namespaced uses alike.
  if (document) {
    if (const TDomQualifiedName* known =
            document->nameTable().FindChecked(TDomNameTable::nuPlain, name, u"")) {
      return known;
    }
  }
  CheckName(name);
  TDomNameTable& table = TableOf(document);
  const TDomQualifiedName* names = TDomQualifiedName::Plain(table, name);
  // Remembering the names lets the next node with this name skip CheckName and the interning.
  table.RememberChecked(TDomNameTable::nuPlain, names);
  return names;
}

// Interns the names of a qualified name that passed the checks of use.
const TDomQualifiedName* InternCheckedName(TDomNameTable& table, TDomNameTable::TNameUse use,
                                           std::u16string_view qualifiedName,
                                           std::u16string_view namespaceURI,
                                           const TNamespaceName& name) {
  const TDomQualifiedName* names = TDomQualifiedName::Namespaced(table, qualifiedName, namespaceURI,
                                                                 name.Prefix, name.LocalName);
  table.RememberChecked(use, names);
  return names;
}

// The names of a new namespace-aware element or attribute (use tells which) that no node
// was lately made with: split, checked and interned now. Kept out of line, so that the
// common case below needs no frame of its own.
[[gnu::noinline]] const TDomQualifiedName*
NewCheckedNamespacedName(TDomCustomDocument* document, TDomNameTable::TNameUse use,
                         std::u16string_view qualifiedName, std::u16string_view namespaceURI) {
  // Only the attribute use brings in the xmlns rules.
  const TNamespaceName name =
      SplitNamespaceName(qualifiedName, namespaceURI, use == TDomNameTable::nuAttribute);
  return InternCheckedName(TableOf(document), use, qualifiedName, namespaceURI, name);
}

// The names of a new namespace-aware element or attribute: those a node was lately made
// with, else the ones checked and interned now.
inline const TDomQualifiedName* CheckedNamespacedName(TDomCustomDocument* document,
                                                      TDomNameTable::TNameUse use,
                                                      std::u16string_view qualifiedName,
                                                      std::u16string_view namespaceURI) {
  // The remembered names are keyed by use as well as by name and namespace, because an element and
  // an attribute with the same name go through different checks.
  if (document) {
    if (const TDomQualifiedName* known =
            document->nameTable().FindChecked(use, qualifiedName, namespaceURI)) {
      return known;
    }
  }
  return NewCheckedNamespacedName(document, use, qualifiedName, namespaceURI);
}

// The checks of setPrefix for elements and attributes, in their order.
void CheckNewPrefix(const TDomNode& node, const WideString& prefix, bool attribute) {
  // The order decides which exception wins. A prefix such as "a:b" conforms to Name but not to
  // NCName, so it gets ENamespace_Err, and only after the read-only check. An attribute named
  // "xmlns" refuses every prefix.
  if (!conformsToName(prefix)) {
    throw EInvalid_Character_Err(dom_messages::kInvalidCharacter);
  }
  if (node.isReadOnly()) {
    throw ENo_Modification_Allowed_Err(dom_messages::kNoModificationAllowed);
  }
  if (!conformsToNCName(prefix) || node.namespaceURI().empty() ||
      (prefix == kXmlPrefix && node.namespaceURI() != XmlNamespaceURI) ||
      (attribute && ((prefix == kXmlnsName && node.namespaceURI() != XmlnsNamespaceURI) ||
                     node.nodeName() == kXmlnsName))) {
    throw ENamespace_Err(dom_messages::kNamespace);
  }
}

// FindIndexedText looks in the same index with hashes of plain texts. HashOfName and HashOfText
// must therefore agree on equal text, and a key without a second part always hashes its second
// part as 0.
uint32_t HashOfKey(const TDomAttributeIndex::TKey& key) {
  return TDomAttributeIndex::HashOf(TDomNameTable::HashOfName(key.First),
                                    key.Second ? TDomNameTable::HashOfName(key.Second) : 0);
}

} // namespace

// The live element lists an element has handed out, by name.
struct TDomElement::TListCaches : TRareExtra {
  // Each list is found by a linear search on its query name and lives as long as the element's
  // rare extra.
  std::vector<std::unique_ptr<TDomElementsNodeList>> ByName;
  std::vector<std::unique_ptr<TDomElementsNodeListNS>> ByNameNS;
};

// The declaration kind follows from the name's form, tested by the default rule first; a name the
// first rule accepts is never taken as prefixed.
TDomAttr::TDomAttr(TDomCustomDocument* document, bool specified, std::u16string_view name)
    : TDomValueNode(PlainDocument(document)) {
  setKind(nkAttribute);
  SetFlag(kSpecified, specified);
  SetName(CheckedPlainName(document, name));
  setDeclKind(conformsToDefaultAttName(name)    ? ndDefault
              : conformsToPrefixedAttName(name) ? ndPrefixed
                                                : ndNone);
}

// The names are split, checked and interned before the target constructor's body runs, so a
// refused name throws before any flag is set.
TDomAttr::TDomAttr(TDomDocumentNS* document, bool specified, std::u16string_view qualifiedName,
                   std::u16string_view namespaceURI)
    : TDomAttr(document, specified,
               CheckedNamespacedName(document, TDomNameTable::nuAttribute, qualifiedName,
                                     namespaceURI)) {}

// For example, "xmlns:a" is ndPrefixed and "xmlns" is ndDefault. "a:xmlns" has prefix "a" and a
// node name other than "xmlns", so it is ndNone.
TDomAttr::TDomAttr(TDomDocumentNS* document, bool specified, const TDomQualifiedName* checkedName)
    : TDomValueNode(document) {
  setKind(nkAttribute);
  SetFlag(kSpecified, specified);
  setNamespaceAware(true);
  SetName(checkedName);
  // What the checks found: "xmlns:p" declares a prefix, "xmlns" the default namespace.
  setDeclKind(*checkedName->Prefix == kXmlnsName     ? ndPrefixed
              : *checkedName->NodeName == kXmlnsName ? ndDefault
                                                     : ndNone);
}

// An attribute is no tree child. Its parent slot holds its element's reference only while
// kParentIsOwner is set, and detachAttribute clears that flag without clearing the slot.
TDomElement* TDomAttr::ownerElement() const {
  return HasFlag(kParentIsOwner) ? TDomRegion::At<TDomElement>(FParent) : nullptr;
}

TDomNamedNodeMap* TDomAttr::ownerMap() const {
  TDomElement* element = ownerElement();
  return element ? element->attributes() : nullptr;
}

// The first attribute carries kFirstChild, and its FPrev holds the last attribute (lastAttribute
// reads it). That slot is therefore no predecessor and must not be returned.
TDomAttr* TDomAttr::previousAttribute() const {
  return HasFlag(kParentIsOwner) && !HasFlag(kFirstChild) ? TDomRegion::At<TDomAttr>(FPrev)
                                                          : nullptr;
}

const TDomNode* TDomAttr::positionParent() const {
  return ownerElement();
}

// An empty prefix answers empty at once, without looking for a default declaration. A detached
// attribute falls back to the generic lookup.
WideString TDomAttr::lookupNamespaceURI(const WideString& prefix) const {
  if (prefix.empty()) {
    return WideString();
  }
  if (const TDomElement* element = ownerElement()) {
    return element->lookupNamespaceURI(prefix);
  }
  return TDomNode::lookupNamespaceURI(prefix);
}

// A refusal by the base setter throws before the notification, so a failed change is never
// reported.
void TDomAttr::setNodeValue(std::u16string_view value) {
  TDomValueNode::setNodeValue(value);
  notifyModified(AC_MODIFICATION);
}

// The key stays the same, so the element's attribute index needs no update. Unlike an element's
// setPrefix, this one does not bump the tree version.
void TDomAttr::setPrefix(const WideString& prefix) {
  CheckNewPrefix(*this, prefix, true);
  // The key an element finds the attribute by (namespace and local name) stays.
  SetName(Name()->WithPrefix(TableOf(referenceDocument()), prefix));
}

// An xml:base attribute must not resolve against its own value. It takes the base of its element's
// parent; an element without a parent gives empty.
WideString TDomAttr::baseURI() const {
  const TDomElement* element = ownerElement();
  if (!element) {
    return WideString();
  }
  const TDomQualifiedName* name = Name();
  const bool isXmlBase = (*name->NamespaceURI == XmlNamespaceURI && *name->LocalName == u"base") ||
                         (name->NamespaceURI->empty() && *name->NodeName == u"xml:base");
  if (!isXmlBase) {
    return element->baseURI();
  }
  return element->parentNode() ? element->parentNode()->baseURI() : WideString();
}

// Without an element or a document the type is 0. Without a document nothing is normalized and the
// result stays empty.
WideString TDomAttr::normalizedValue() const {
  TDomCustomDocument* document = referenceDocument();
  const TDomElement* element = ownerElement();
  const int type =
      element && document ? document->attributeType(element->nodeName(), nodeName()) : 0;
  TXmlErrorType errorCode = ekNone;
  WideString result;
  if (document) {
    document->normalizeAttributeValue(nodeValue(), type, errorCode, result);
  }
  // Codes up to 5 keep the result; any higher code fails the call.
  if (errorCode > 5) {
    throw EConvertError("Attribute value normalization failed.");
  }
  return result;
}

// XPath reads the literal value whenever normalization fails.
WideString TDomAttr::xpathStringValue() const {
  try {
    return normalizedValue();
  } catch (const EConvertError&) {
    return WideString(nodeValue());
  }
}

void TDomAttr::notifyModified(TDomAttrChange change) {
  if (TDomElement* element = ownerElement()) {
    element->notifyAttrModified(change, this);
  }
}

// When the owner goes too, the whole family is torn down, so the attribute is neither removed nor
// reported.
void TDomAttr::BeforeDestruction(bool ownerGoes, TFirstFailure& failures) noexcept {
  TDomNode::BeforeDestruction(ownerGoes, failures);
  if (ownerGoes) {
    return;
  }
  if (TDomElement* element = ownerElement()) {
    // The read-only flag is lifted so that removeAttributeNode does not refuse, and it is restored
    // afterwards. failures.Run keeps the first exception instead of letting it leave this noexcept
    // method.
    const bool readOnly = element->isReadOnly();
    element->setReadOnly(false);
    failures.Run([&] { element->removeAttributeNode(this); });
    // Whatever the removal met, no element may keep an attribute that goes (a handler may
    // have put it on another).
    if (TDomElement* holder = ownerElement()) {
      holder->detachAttribute(this);
    }
    element->setReadOnly(readOnly);
  }
}

// FName holds the interned names as a 32-bit reference into the region.
TDomElement::TDomElement(TDomCustomDocument* document, std::u16string_view tagName)
    : TDomNode(PlainDocument(document)) {
  setKind(nkElement);
  FName = TDomRegion::RefOf(CheckedPlainName(document, tagName));
}

TDomElement::TDomElement(TDomDocumentNS* document, std::u16string_view namespaceURI,
                         std::u16string_view qualifiedName)
    : TDomNode(document) {
  setKind(nkElement);
  setNamespaceAware(true);
  FName = TDomRegion::RefOf(
      CheckedNamespacedName(document, TDomNameTable::nuElement, qualifiedName, namespaceURI));
}

TDomElement::~TDomElement() = default;

// The map is made on first request. The flag lets AttributesChanged know that a map exists without
// searching the side table.
TDomNamedNodeMap* TDomElement::attributes() {
  TDomRareParts& rare = RareParts();
  if (!rare.Attributes) {
    rare.Attributes = std::make_unique<TDomNamedNodeMap>(this);
    SetFlag(kHasAttributeView, true);
  }
  return rare.Attributes.get();
}

// This relies on the circular previous link of the first attribute.
TDomAttr* TDomElement::lastAttribute() const {
  const TDomAttr* first = firstAttribute();
  return first ? TDomRegion::At<TDomAttr>(first->FPrev) : nullptr;
}

TDomNodeVector TDomElement::attributeItems() const {
  TDomNodeVector items;
  for (TDomAttr* attr = firstAttribute(); attr; attr = attr->nextAttribute()) {
    items.push_back(attr);
  }
  return items;
}

int TDomElement::attributeCount() const {
  int count = 0;
  for (const TDomAttr* attr = firstAttribute(); attr; attr = attr->nextAttribute()) {
    ++count;
  }
  return count;
}

// A namespace-aware element matches attributes on namespace and local name; a plain one matches on
// node name with an empty second part.
TDomAttributeIndex::TKey TDomElement::KeyOf(const TDomAttr* attr) const {
  return namespaceAware() ? TDomAttributeIndex::TKey{attr->namespaceURIKey(), attr->localNameKey()}
                          : TDomAttributeIndex::TKey{attr->nodeNameKey(), nullptr};
}

// The attributes are indexed in list order, so of several attributes with one key the earliest is
// indexed and the rest are counted in Repeated.
void TDomElement::BuildIndex() const {
  auto* self = const_cast<TDomElement*>(this);
  auto index = std::make_unique<TDomAttributeIndex>();
  for (TDomAttr* attr = firstAttribute(); attr; attr = attr->nextAttribute()) {
    IndexAttribute(*index, attr);
  }
  self->RareParts().AttributeIndex = std::move(index);
  self->SetFlag(kHasAttributeIndex, true);
}

// The hash narrows the search, and the predicate confirms the full key for each candidate
// reference.
TDomAttr* TDomElement::FindIndexed(const TDomAttributeIndex& index,
                                   const TDomAttributeIndex::TKey& key) const {
  return TDomRegion::At<TDomAttr>(index.First.Find(
      HashOfKey(key), [&](uint32_t ref) { return KeyOf(TDomRegion::At<TDomAttr>(ref)) == key; }));
}

// Precondition: the index exists. For a plain element the second text is ignored and hashed as 0,
// matching HashOfKey.
TDomAttr* TDomElement::FindIndexedText(std::u16string_view first,
                                       std::u16string_view second) const {
  const bool pair = namespaceAware();
  const uint32_t hash = TDomAttributeIndex::HashOf(TDomNameTable::HashOfText(first),
                                                   pair ? TDomNameTable::HashOfText(second) : 0);
  const TDomAttributeIndex& index = *FindRareParts()->AttributeIndex;
  return TDomRegion::At<TDomAttr>(index.First.Find(hash, [&](uint32_t ref) {
    const TDomAttr* attr = TDomRegion::At<TDomAttr>(ref);
    return pair ? *attr->namespaceURIKey() == first && *attr->localNameKey() == second
                : *attr->nodeNameKey() == first;
  }));
}

// A duplicate key leaves the indexed attribute in place and only raises the count, so lookups keep
// finding the earliest one.
void TDomElement::IndexAttribute(TDomAttributeIndex& index, TDomAttr* attr) const {
  const TDomAttributeIndex::TKey key = KeyOf(attr);
  if (FindIndexed(index, key)) {
    ++index.Repeated; // the first one stays
  } else {
    index.First.Add(HashOfKey(key), TDomRegion::RefOf(attr));
  }
}

// The index is built only by a lookup that scans past eight attributes. With 12 attributes, a
// match at the tenth scans 10 and builds the index, while a match at the third scans 3 and builds
// none; a miss scans all 12 and builds it.
TDomAttr* TDomElement::findAttribute(const WideString* first, const WideString* second) const {
  const TDomAttributeIndex::TKey key{first, second};
  if (HasFlag(kHasAttributeIndex)) {
    return FindIndexed(*FindRareParts()->AttributeIndex, key);
  }
  size_t scanned = 0;
  TDomAttr* match = nullptr;
  for (TDomAttr* attr = firstAttribute(); attr; attr = attr->nextAttribute()) {
    ++scanned;
    if (KeyOf(attr) == key) {
      match = attr;
      break;
    }
  }
  // A scan past a handful of attributes is the last one: lookups go through an index.
  if (scanned > kAttributeScanLimit) {
    BuildIndex();
  }
  return match;
}

// The index is updated before the new attribute is linked. An equal key already present keeps the
// index entry, and the newcomer, appended last, counts as repeated.
void TDomElement::appendAttribute(TDomAttr* attr) {
  if (HasFlag(kHasAttributeIndex)) {
    IndexAttribute(*FindRareParts()->AttributeIndex, attr);
  }
  ListInsert(FFirstAttribute, attr, nullptr);
  attr->FParent = TDomRegion::RefOf(this);
  attr->SetFlag(kParentIsOwner, true);
  AttributesChanged();
}

// When the indexed attribute goes, the next one in list order with its key takes its place.
// Duplicates always follow the indexed one, so the search starts after it. An attribute the index
// did not hold must have been a duplicate, so the count drops.
void TDomElement::detachAttribute(TDomAttr* attr) noexcept {
  if (HasFlag(kHasAttributeIndex)) {
    TDomAttributeIndex& index = *FindRareParts()->AttributeIndex;
    const TDomAttributeIndex::TKey key = KeyOf(attr);
    if (index.First.Remove(HashOfKey(key), TDomRegion::RefOf(attr))) {
      // The next attribute with the key, if any, is the first one now.
      for (TDomAttr* later = attr->nextAttribute(); later && index.Repeated > 0;
           later = later->nextAttribute()) {
        if (KeyOf(later) == key) {
          // Room for it was there a moment ago: the slots do not grow.
          index.First.Add(HashOfKey(key), TDomRegion::RefOf(later));
          --index.Repeated;
          break;
        }
      }
    } else if (index.Repeated > 0) {
      --index.Repeated;
    }
  }
  ListRemove(FFirstAttribute, attr);
  attr->SetFlag(kParentIsOwner, false);
  AttributesChanged();
}

// The live map is told of the change so that its view of the list is renewed.
void TDomElement::AttributesChanged() noexcept {
  if (HasFlag(kHasAttributeView)) {
    FindRareParts()->Attributes->listChanged();
  }
}

// A namespace-aware element accepts only the NS operations and a plain one only the plain
// operations; mixing them raises ENamespace_Err even on an element with no attributes.
void TDomElement::CheckMapMode(bool namespaceOperation) const {
  if (namespaceOperation != namespaceAware()) {
    throw ENamespace_Err(dom_messages::kNamespace);
  }
}

// TableOf throws on a missing document before bumpTreeVersion dereferences it.
void TDomElement::setPrefix(const WideString& prefix) {
  CheckNewPrefix(*this, prefix, false);
  TDomCustomDocument* document = referenceDocument();
  FName = TDomRegion::RefOf(nameKey()->WithPrefix(TableOf(document), prefix));
  // Lists of elements by name may now match differently.
  document->bumpTreeVersion();
}

// The nearest element with a matching declaration wins, and within an element the first match in
// list order. The declaration's value is returned even when it is empty. The walk stops at the
// first non-element; if nothing is found there, the generic lookup runs for this element.
WideString TDomElement::lookupNamespaceURI(const WideString& prefix) const {
  const TDomNode* node = this;
  while (IsElementNode(node)) {
    const auto* element = static_cast<const TDomElement*>(node);
    for (const TDomAttr* attr = element->firstAttribute(); attr; attr = attr->nextAttribute()) {
      if (prefix.empty() ? attr->namespaceDeclKind() == ndDefault
                         : attr->namespaceDeclKind() == ndPrefixed && attr->localName() == prefix) {
        return WideString(attr->nodeValue());
      }
    }
    node = node->parentNode();
  }
  return TDomNode::lookupNamespaceURI(prefix);
}

// For example, e with relative "b/" below p with absolute "s:/a/" collects ["b/"], stops at
// "s:/a/", and resolves to "s:/a/b/". Relative values are applied from the outermost inward, hence
// the reverse iteration.
WideString TDomElement::baseURI() const {
  // Relative "xml:base" values from here up to the first absolute one (or the top) are
  // resolved top-down against what lies above them.
  std::vector<WideString> relative;
  WideString base;
  const TDomNode* node = this;
  while (node) {
    if (!IsElementNode(node)) {
      // Entity references are passed over, so elements inside one still inherit from the elements
      // above it.
      if (node->nodeType() == nkEntityReference) {
        node = node->parentNode();
        continue;
      }
      base = node->baseURI();
      break;
    }
    const auto* element = static_cast<const TDomElement*>(node);
    const TDomAttr* attr = element->namespaceAware()
                               ? element->getAttributeNodeNS(XmlNamespaceURI, u"base")
                               : element->getAttributeNode(u"xml:base");
    if (attr) {
      WideString value = attr->normalizedValue();
      TUriWideAnalyzer uri;
      // Only a parsed value with a scheme ends the walk; one without a scheme counts as relative.
      if (uri.parse(value) && uri.HasScheme) {
        base = std::move(value);
        break;
      }
      relative.push_back(std::move(value));
    }
    node = node->parentNode();
  }
  for (auto it = relative.rbegin(); it != relative.rend(); ++it) {
    WideString resolved;
    resolveUri(base, *it, resolved);
    base = std::move(resolved);
  }
  return base;
}

// The mode check comes first, so a plain lookup on a namespace-aware element throws even when it
// has no attributes.
TDomAttr* TDomElement::getAttributeNode(std::u16string_view name) const {
  CheckMapMode(false);
  if (!FFirstAttribute) {
    return nullptr;
  }
  if (HasFlag(kHasAttributeIndex)) {
    return FindIndexedText(name, {}); // without asking the name table first
  }
  const TDomCustomDocument* document = referenceDocument();
  // Looking in the name table first avoids a scan whenever the name is unknown.
  const WideString* interned = document ? document->nameTable().Find(name) : nullptr;
  // A name no node of the document has is no attribute's.
  return interned ? findAttribute(interned, nullptr) : nullptr;
}

TDomAttr* TDomElement::getAttributeNodeNS(std::u16string_view namespaceURI,
                                          std::u16string_view localName) const {
  CheckMapMode(true);
  if (!FFirstAttribute) {
    return nullptr;
  }
  if (HasFlag(kHasAttributeIndex)) {
    return FindIndexedText(namespaceURI, localName);
  }
  // A node without a document has no name table to search, so it finds nothing.
  const TDomCustomDocument* document = referenceDocument();
  if (!document) {
    return nullptr;
  }
  const WideString* uri = document->nameTable().Find(namespaceURI);
  const WideString* local = document->nameTable().Find(localName);
  return uri && local ? findAttribute(uri, local) : nullptr;
}

WideString TDomElement::getAttribute(std::u16string_view name) const {
  const TDomAttr* attr = getAttributeNode(name);
  return attr ? WideString(attr->nodeValue()) : WideString();
}

WideString TDomElement::getAttributeNS(std::u16string_view namespaceURI,
                                       std::u16string_view localName) const {
  const TDomAttr* attr = getAttributeNodeNS(namespaceURI, localName);
  return attr ? WideString(attr->nodeValue()) : WideString();
}

// Any exception on the way, including the mode check's ENamespace_Err, surfaces as EConvertError.
WideString TDomElement::getAttributeNormalizedValue(std::u16string_view name) const {
  try {
    const TDomAttr* attr = getAttributeNode(name);
    return attr ? attr->normalizedValue() : WideString();
  } catch (const std::exception&) {
    throw EConvertError("Literal attribute value cannot be resolved.");
  }
}

WideString TDomElement::getAttributeNormalizedValueNS(std::u16string_view namespaceURI,
                                                      std::u16string_view localName) const {
  try {
    const TDomAttr* attr = getAttributeNodeNS(namespaceURI, localName);
    return attr ? attr->normalizedValue() : WideString();
  } catch (const std::exception&) {
    throw EConvertError("Literal attribute value cannot be resolved.");
  }
}

bool TDomElement::hasAttribute(std::u16string_view name) const {
  return getAttributeNode(name) != nullptr;
}

bool TDomElement::hasAttributeNS(std::u16string_view namespaceURI,
                                 std::u16string_view localName) const {
  return getAttributeNodeNS(namespaceURI, localName) != nullptr;
}

// An existing attribute is changed in place, which reports a modification, and nullptr is
// returned; only a new attribute is returned and reported as an addition.
TDomAttr* TDomElement::setAttribute(std::u16string_view name, std::u16string_view value) {
  checkNotReadOnly();
  if (TDomAttr* existing = getAttributeNode(name)) {
    existing->setNodeValue(value);
    return nullptr;
  }
  TDomCustomDocument* document = PlainDocument(referenceDocument());
  // The arena is chosen before the allocation, because node allocation draws from the arena
  // expected on this thread.
  TDomArena::Expect(document->arena());
  auto* attr = new TDomAttr(document, true, name);
  attr->takeValue(value);
  // The value is stored before the attribute is linked, so the addition report sees the complete
  // attribute.
  appendAttribute(attr);
  notifyAttrModified(AC_ADDITION, attr);
  return attr;
}

// The order of refusals is: read-only, then the name checks, then the missing document, then the
// mode. A bad name on a plain element therefore reports the name, not the mode.
TDomAttr* TDomElement::setAttributeNS(std::u16string_view namespaceURI,
                                      std::u16string_view qualifiedName,
                                      std::u16string_view value) {
  checkNotReadOnly();
  // Checked once, here: the new attribute takes the names as they are.
  TDomCustomDocument* document = referenceDocument();
  const TDomQualifiedName* names =
      document ? document->nameTable().FindChecked(TDomNameTable::nuAttribute, qualifiedName,
                                                   namespaceURI)
               : nullptr;
  const TNamespaceName name = names ? TNamespaceName{*names->Prefix, *names->LocalName}
                                    : SplitNamespaceName(qualifiedName, namespaceURI, true);
  TDomNameTable& table = TableOf(document);
  CheckMapMode(true);
  // Interning is deferred so that a name the table has not seen is added only when it is needed.
  const auto internNames = [&] {
    if (!names) {
      names =
          InternCheckedName(table, TDomNameTable::nuAttribute, qualifiedName, namespaceURI, name);
    }
  };
  TDomAttr* existing = nullptr;
  // With an index and uncached names, the attribute is found by its texts, and an existing one
  // interns at most its new prefix through setPrefix.
  if (FFirstAttribute && !names && HasFlag(kHasAttributeIndex)) {
    // A large map finds the attribute by its texts: one that is there interns only the new
    // prefix it may get.
    existing = FindIndexedText(namespaceURI, name.LocalName);
  } else if (FFirstAttribute) {
    internNames();
    existing = findAttribute(names->NamespaceURI, names->LocalName);
  }
  if (existing) {
    // Only a changed prefix goes through setPrefix (which refuses an empty one).
    if (existing->prefix() != name.Prefix) {
      existing->setPrefix(WideString(name.Prefix));
    }
    existing->setNodeValue(value);
    return nullptr;
  }
  internNames();
  TDomDocumentNS* documentNS = DocumentAs<TDomDocumentNS>(document);
  TDomArena::Expect(documentNS->arena());
  auto* attr = new TDomAttr(documentNS, true, names);
  attr->takeValue(value);
  appendAttribute(attr);
  notifyAttrModified(AC_ADDITION, attr);
  return attr;
}

// The owner is read before the map call, which may attach the attribute. An attribute that already
// had an owner element is not reported as an addition.
TDomAttr* TDomElement::SetAttributeNodeWith(TDomAttr* attr, bool namespaceAware) {
  const bool hadOwnerElement = attr && attr->ownerElement();
  TDomNamedNodeMap& map = *attributes();
  auto* replaced =
      static_cast<TDomAttr*>(namespaceAware ? map.setNamedItemNS(attr) : map.setNamedItem(attr));
  if (!hadOwnerElement) {
    notifyAttrModified(AC_ADDITION, attr);
  }
  return replaced;
}

TDomAttr* TDomElement::setAttributeNode(TDomAttr* attr) {
  return SetAttributeNodeWith(attr, false);
}

TDomAttr* TDomElement::setAttributeNodeNS(TDomAttr* attr) {
  return SetAttributeNodeWith(attr, true);
}

TDomAttr* TDomElement::removeAttributeNode(TDomAttr* attr) {
  attributes()->removeItem(attr);
  // The removal is reported after the map has removed the attribute, and the attribute is returned
  // to the caller.
  notifyAttrModified(AC_REMOVAL, attr);
  return attr;
}

TDomAttr* TDomElement::removeAttribute(std::u16string_view name) {
  return removeAttributeNode(getAttributeNode(name));
}

TDomAttr* TDomElement::removeAttributeNS(std::u16string_view namespaceURI,
                                         std::u16string_view localName) {
  return removeAttributeNode(getAttributeNodeNS(namespaceURI, localName));
}

// The element's rare extra is taken to be its list caches; the first request creates them.
TDomElement::TListCaches& TDomElement::ListCaches() {
  if (auto* caches = static_cast<TListCaches*>(rareExtra())) {
    return *caches;
  }
  return static_cast<TListCaches&>(setRareExtra(std::make_unique<TListCaches>()));
}

// Each name gets one list, and repeated calls return the same pointer. The cache grows with every
// distinct name queried.
TDomNodeList* TDomElement::getElementsByTagName(const WideString& name) {
  TListCaches& caches = ListCaches();
  for (const auto& list : caches.ByName) {
    if (list->queryName() == name) {
      return list.get();
    }
  }
  caches.ByName.push_back(std::make_unique<TDomElementsNodeList>(name, this));
  return caches.ByName.back().get();
}

TDomNodeList* TDomElement::getElementsByTagNameNS(const WideString& namespaceURI,
                                                  const WideString& localName) {
  TListCaches& caches = ListCaches();
  for (const auto& list : caches.ByNameNS) {
    if (list->queryNamespaceURI() == namespaceURI && list->queryLocalName() == localName) {
      return list.get();
    }
  }
  caches.ByNameNS.push_back(
      std::make_unique<TDomElementsNodeListNS>(namespaceURI, localName, this));
  return caches.ByNameNS.back().get();
}

// A node without a reference document reports nothing.
void TDomElement::notifyAttrModified(TDomAttrChange change, TDomAttr* attr) {
  if (TDomCustomDocument* document = referenceDocument()) {
    document->doAttrModified(this, change, attr);
  }
}

// Every pass takes the current last attribute off this list. It is detached directly if the
// removal left it here, and left alone if a handler moved it to another element. The attribute is
// freed only when it stays with no element.
void TDomElement::RemoveAllAttributes(TFirstFailure& failures) noexcept {
  // From the last one, so that every removal takes the end of the list.
  while (TDomAttr* attr = lastAttribute()) {
    failures.Run([&] { removeAttributeNode(attr); });
    TDomElement* holder = attr->ownerElement();
    if (holder == this) {
      detachAttribute(attr);
    } else if (holder) {
      continue; // a handler gave it to another element: it is that one's now
    }
    attr->Free(failures);
  }
}

// The attributes are removed before the children.
void TDomElement::ClearContents(TFirstFailure& failures) noexcept {
  RemoveAllAttributes(failures);
  TDomNode::ClearContents(failures);
}

// When the owner goes, the attributes go with the family without being removed or reported one by
// one.
void TDomElement::BeforeDestruction(bool ownerGoes, TFirstFailure& failures) noexcept {
  if (ownerGoes) {
    TDomNode::BeforeDestruction(ownerGoes, failures);
    return;
  }
  // The ids are dropped while the attributes that carry them still exist.
  if (carriesId()) {
    if (TDomCustomDocument* document = referenceDocument()) {
      document->dropIds(this);
    }
  }
  // The attributes go first, each with its removal reported; then the element hears of its
  // own end.
  setReadOnly(false);
  RemoveAllAttributes(failures);
  TDomNode::BeforeDestruction(ownerGoes, failures);
}

} // namespace velmora
