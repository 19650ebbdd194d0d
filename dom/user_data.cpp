// User data of nodes: data and handlers by key, in the order their keys were first set.

#include "dom/dom_node.h"

#include <utility>

#include "dom/dom_arena.h"
#include "dom/rare_parts.h"

namespace velmora {

// Without the kHasUserData flag the rare parts are not looked up at all; a key that was never set,
// or was removed, answers null.
TDomUserData TDomNode::getUserData(std::u16string_view key) const {
  TDomRareParts* rare = HasFlag(kHasUserData) ? FindRareParts() : nullptr;
  if (!rare) {
    return nullptr;
  }
  const TDomUserDataTable::TEntry* entry = rare->UserData.Find(key);
  return entry ? entry->Data : nullptr;
}

TDomUserData TDomNode::setUserData(const WideString& key, TDomUserData data,
                                   TDomUserDataHandler handler) {
  TDomRareParts* rare = HasFlag(kHasUserData) ? FindRareParts() : nullptr;
  // Null data removes the key and returns what it held; removing a key that was never set changes
  // nothing and returns null.
  if (!data) {
    TDomUserDataTable::TEntry* entry = rare ? rare->UserData.Find(key) : nullptr;
    if (!entry) {
      return nullptr;
    }
    TDomUserData old = entry->Data;
    rare->UserData.Remove(*entry);
    // Once the last key is gone, the node leaves the arena's register, its table is replaced by an
    // empty one (which drops deleted slots and any index), and the flag is cleared.
    if (rare->UserData.Empty()) {
      if (TDomArena* home = arena()) {
        home->UnregisterUserData(this);
      }
      rare->UserData = TDomUserDataTable();
      SetFlag(kHasUserData, false);
    }
    return old;
  }
  if (!rare) {
    rare = &RareParts();
    if (TDomArena* home = arena()) {
      home->RegisterUserData(this);
    }
    SetFlag(kHasUserData, true);
  }
  return rare->UserData.Set(key, data, std::move(handler));
}

void TDomNode::callUserDataHandlers(TDomUserDataOperation operation, TDomNode* source,
                                    TDomNode* destination) {
  const TDomRareParts* rare = HasFlag(kHasUserData) ? FindRareParts() : nullptr;
  if (!rare) {
    return;
  }
  // A handler may change the user data; work on a copy of the entries.
  for (const TDomUserDataTable::TEntry& entry : rare->UserData.Entries()) {
    if (entry.Handler) {
      entry.Handler(operation, entry.Key, entry.Data, source, destination);
    }
  }
}

TDomUserDataTable::TEntry* TDomUserDataTable::Find(std::u16string_view key) {
  // Index references are entry positions plus one, so 0 means not found; without an index, the
  // scan passes over deleted slots, whose Data is null.
  if (FIndex.Size() > 0) {
    const uint32_t place =
        FIndex.Find(HashOf(key), [&](uint32_t ref) { return FEntries[ref - 1].Key == key; });
    return place ? &FEntries[place - 1] : nullptr;
  }
  for (TEntry& entry : FEntries) {
    if (entry.Data && entry.Key == key) {
      return &entry;
    }
  }
  return nullptr;
}

TDomUserData TDomUserDataTable::Set(const WideString& key, TDomUserData data,
                                    TDomUserDataHandler handler) {
  if (TEntry* entry = Find(key)) {
    entry->Handler = std::move(handler);
    return std::exchange(entry->Data, data);
  }
  // A new key goes at the end, which keeps first-set order, and its index reference is the new
  // size (5 for the fifth slot); the index is built only once live entries exceed kIndexed.
  FEntries.push_back({key, data, std::move(handler)});
  ++FLive;
  if (FIndex.Size() > 0) {
    FIndex.Add(HashOf(key), static_cast<uint32_t>(FEntries.size()));
  } else if (FLive > kIndexed) {
    Reindex();
  }
  return nullptr;
}

void TDomUserDataTable::Remove(TEntry& entry) {
  if (FIndex.Size() > 0) {
    // The position comes from the entry's address, plus one as in Set; clearing the entry leaves a
    // hole, so the positions of the others stay valid.
    FIndex.Remove(HashOf(entry.Key), static_cast<uint32_t>(&entry - FEntries.data() + 1));
  }
  entry = TEntry();
  --FLive;
  // Compacted once the deleted are the majority, so that keys coming and going stay linear.
  if (FEntries.size() > kIndexed && FLive * 2 < FEntries.size()) {
    // Keeps the order of the live entries but shifts their positions, so the index must be
    // rebuilt.
    std::erase_if(FEntries, [](const TEntry& e) { return !e.Data; });
    Reindex();
  }
}

void TDomUserDataTable::Reindex() {
  FIndex.Clear();
  // At or below kIndexed live entries, the index stays empty and Find scans.
  if (FLive <= kIndexed) {
    return;
  }
  for (size_t i = 0; i < FEntries.size(); ++i) {
    if (FEntries[i].Data) {
      FIndex.Add(HashOf(FEntries[i].Key), static_cast<uint32_t>(i + 1));
    }
  }
}

std::vector<TDomUserDataTable::TEntry> TDomUserDataTable::Entries() const {
  std::vector<TEntry> live;
  for (const TEntry& entry : FEntries) {
    if (entry.Data) {
      live.push_back(entry);
    }
  }
  return live;
}

} // namespace velmora
