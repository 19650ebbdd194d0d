#pragma once
// The collections of the object model: the plain node list (a view over a list someone else
// owns), the live lists of elements by name, and the named node map of an element's
// attributes.

#include <cstdlib>
#include <unordered_map>
#include <vector>

#include "dom/dom_node.h"
#include "dom/hash_slots.h"

namespace velmora {

class TDomAttr;
class TDomCustomDocument;

// The lists node lists are views of.
using TDomNodeVector = std::vector<TCustomOwnedNode*>;

class TDomNodeList {
public:
  // A view of list, which its owner keeps (and which may be none).
  explicit TDomNodeList(const TDomNodeVector* list) : FList(list) {}
  TDomNodeList(const TDomNodeList&) = delete;
  TDomNodeList& operator=(const TDomNodeList&) = delete;
  virtual ~TDomNodeList() = default;

  virtual int length() const;
  // The position of node, or -1.
  virtual int indexOf(const TDomNode* node) const;
  // The node at index, or none when index is out of range.
  virtual TDomNode* item(int index) const;

protected:
  const TDomNodeVector* FList;
};

// Positions in a linked list (a node's children, an element's attributes), counted when
// asked for: the place last asked for and the length are kept until the list changes, so
// that reading a list in order costs a step per item, from either end.
class TDomListCursor {
public:
  void Reset() noexcept {
    FItem = nullptr;
    FLength = -1;
  }
  // The item at index of the list first (whose last is last) linked by next and previous,
  // or none; length as Length.
  template <class TNext, class TPrevious>
  const void* Item(int index, const void* first, const void* last, TNext next, TPrevious previous);
  template <class TNext> int Length(const void* first, TNext next);
  // The index of item, a member of the list linked back by previous: counted back to the
  // kept place or the start, so that asking for items in order costs a step each.
  template <class TPrevious> int IndexOf(const void* item, TPrevious previous);

private:
  const void* FItem = nullptr; // the item at FIndex, or none
  int FIndex = 0;
  int FLength = -1; // -1: not counted
};

template <class TNext> int TDomListCursor::Length(const void* first, TNext next) {
  if (FLength < 0) {
    FLength = 0;
    for (const void* item = first; item; item = next(item)) {
      ++FLength;
    }
  }
  return FLength;
}

template <class TNext, class TPrevious>
const void* TDomListCursor::Item(int index, const void* first, const void* last, TNext next,
                                 TPrevious previous) {
  if (index < 0 || !first) {
    return nullptr;
  }
  // From the nearest of the kept place and the two ends.
  const void* item = first;
  int at = 0;
  if (FItem && std::abs(index - FIndex) < index) {
    item = FItem;
    at = FIndex;
  }
  if (FLength >= 0) {
    if (index >= FLength) {
      return nullptr;
    }
    if (FLength - 1 - index < std::abs(index - at)) {
      item = last;
      at = FLength - 1;
    }
  }
  while (item && at < index) {
    item = next(item);
    ++at;
  }
  while (item && at > index) {
    item = previous(item);
    --at;
  }
  if (item) {
    FItem = item;
    FIndex = at;
  }
  return item;
}

template <class TPrevious> int TDomListCursor::IndexOf(const void* item, TPrevious previous) {
  int steps = 0;
  const void* at = item;
  while (at && at != FItem) {
    at = previous(at);
    ++steps;
  }
  const int index = at ? FIndex + steps : steps - 1;
  FItem = item;
  FIndex = index;
  return index;
}

// The elements below a start node with a given name ("*" for all), in document order, as
// the tree is now. The matches are kept and found again only after the tree has changed,
// so reading all n of them costs one walk.
class TDomElementsNodeList : public TDomNodeList {
public:
  TDomElementsNodeList(const WideString& queryName, TDomNode* startNode);
  int length() const override;
  int indexOf(const TDomNode* node) const override;
  TDomNode* item(int index) const override;
  const WideString& queryName() const { return FQueryName; }

protected:
  virtual bool Matches(const TDomNode* node) const;
  const std::vector<TDomNode*>& Matches() const;

  TDomNode* FStartNode;

private:
  // Whose changes make the matches stale (none: every question walks).
  const TDomCustomDocument* FDocument;
  WideString FQueryName;
  mutable std::vector<TDomNode*> FMatches;
  mutable uint64_t FVersion = UINT64_MAX;
};

class TDomElementsNodeListNS : public TDomElementsNodeList {
public:
  TDomElementsNodeListNS(const WideString& queryNamespaceURI, const WideString& queryLocalName,
                         TDomNode* startNode);
  const WideString& queryNamespaceURI() const { return FQueryNamespaceURI; }
  const WideString& queryLocalName() const { return FQueryLocalName; }

protected:
  bool Matches(const TDomNode* node) const override;

private:
  WideString FQueryNamespaceURI;
  WideString FQueryLocalName;
};

// The attributes of an element with more than a few, by name: what lookups use instead of a
// scan. The key of a namespace-aware element's attribute is its namespace and local name, so
// a change of prefix leaves it; that of a plain one is its name, which never changes.
struct TDomAttributeIndex {
  struct TKey {
    const WideString* First;
    const WideString* Second;
    bool operator==(const TKey&) const = default;
  };
  // The hash of a key from the hashes of its texts (a plain key's second is 0), so that a
  // key of interned names and one of texts to look up hash alike.
  static uint32_t HashOf(uint32_t first, uint32_t second) {
    return HashSlotsMix(first * 0x9e3779b97f4a7c15ULL ^ second);
  }
  // The first attribute in map order with each key.
  TDomHashSlots First;
  // Attributes whose key an earlier one has (a map may hold such only through its
  // unchecked additions): while there are any, the removal of the first looks for the next.
  size_t Repeated = 0;
};

// The attributes of an element, as the element keeps them: a view over its list, which the
// element's attribute operations change.
class TDomNamedNodeMap : public TDomNodeList {
public:
  explicit TDomNamedNodeMap(TDomElement* ownerElement);

  int length() const override;
  int indexOf(const TDomNode* node) const override;
  TDomNode* item(int index) const override;

  TDomNode* ownerNode() const;
  bool namespaceAware() const;
  bool readOnly() const;

  TDomNode* getNamedItem(std::u16string_view name) const;
  TDomNode* getNamedItemNS(std::u16string_view namespaceURI, std::u16string_view localName) const;
  // Put node into the map; the attribute of the same name it replaces (which stays owned
  // by its document), or none.
  TDomNode* setNamedItem(TDomNode* node);
  TDomNode* setNamedItemNS(TDomNode* node);
  TDomNode* removeNamedItem(std::u16string_view name);
  TDomNode* removeNamedItemNS(std::u16string_view namespaceURI, std::u16string_view localName);
  TDomNode* removeItem(TDomNode* node);

  // The list changed: positions are counted again.
  void listChanged() noexcept { FCursor.Reset(); }

private:
  void CheckMode(bool namespaceOperation) const;
  void CheckWritable() const;
  void CheckSettable(TDomNode* node) const;
  TDomNode* SetItem(TDomNode* node);

  TDomElement* FOwner;
  mutable TDomListCursor FCursor;
};

} // namespace velmora
