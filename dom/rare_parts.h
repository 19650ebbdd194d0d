#pragma once
// What few nodes have, kept in the side table of their arena (dom/dom_arena.h) instead of a
// field that every node of a large document would carry empty.

#include <memory>
#include <unordered_map>
#include <vector>

#include "dom/dom_node.h"
#include "dom/hash_slots.h"
#include "dom/node_lists.h"

namespace velmora {

// The user data of a node: entries in the order their keys were first set, found by key in
// constant time once there are more than a few.
class TDomUserDataTable {
public:
  struct TEntry {
    WideString Key;
    TDomUserData Data = nullptr; // none: the entry was deleted
    TDomUserDataHandler Handler;
  };

  TEntry* Find(std::u16string_view key);
  // Stores data (not none) and handler under key, a new key last in order; the data
  // replaced, or none.
  TDomUserData Set(const WideString& key, TDomUserData data, TDomUserDataHandler handler);
  void Remove(TEntry& entry);
  bool Empty() const { return FLive == 0; }
  // The live entries, in order.
  std::vector<TEntry> Entries() const;

private:
  static constexpr size_t kIndexed = 8; // a scan is cheaper than a hash below this
  static uint32_t HashOf(std::u16string_view key) { return HashSlotsMix(TWideStringHash{}(key)); }
  void Reindex();

  std::vector<TEntry> FEntries;
  // The live entries by key, as their place in FEntries plus 1; empty while few.
  TDomHashSlots FIndex;
  size_t FLive = 0;
};

struct TDomRareParts {
  TDomUserDataTable UserData;
  size_t UserDataSlot = 0; // place among the arena's nodes with user data (0: none)
  std::unique_ptr<TDomNodeList> ChildNodes;
  std::unique_ptr<TChildPositions> ChildPositions;
  uint32_t LongWalks = 0; // long walks along the children since their list changed
  std::unique_ptr<TDomNamedNodeMap> Attributes;
  std::unique_ptr<TDomAttributeIndex> AttributeIndex;
  std::unique_ptr<TDomRareExtra> Extra;
  WideString OwnValue; // the value of a node of kind 0
  // A node owned by another node, and what a node owns, in adoption order (gaps where one
  // left; the owned node knows its place).
  TCustomOwnedObject* Owner = nullptr;
  size_t OwnedSlot = 0;
  std::vector<TCustomOwnedObject*> Owned;
  size_t OwnedGaps = 0;
};

} // namespace velmora
