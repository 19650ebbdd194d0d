#pragma once
// A hash index in one flat array: each slot holds a 32-bit hash and a 32-bit reference to
// what it indexes (0: empty), and a key's slot is found by probing the slots after its home
// one. A lookup reads one or two cache lines of slots and the entry that matches; adding
// and removing allocate nothing until the table grows (at half full), and a removal moves
// the slots after it back instead of leaving a mark, so a loop of removals and additions
// never needs a rebuild. What a reference means, and when an entry matches a key, the user
// says: the slots only keep the hash to skip most entries without looking at them.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace velmora {

class TDomHashSlots {
public:
  struct TSlot {
    uint32_t Hash;
    uint32_t Ref; // 0: empty
  };

  size_t Size() const { return FCount; }

  // The reference of the first entry with hash for which matches(ref) holds, or 0.
  template <class TMatch> uint32_t Find(uint32_t hash, TMatch matches) const {
    const TSlot* slot = FindSlot(hash, matches);
    return slot ? slot->Ref : 0;
  }
  // Adds ref under hash; the caller knows that no entry for its key is present.
  void Add(uint32_t hash, uint32_t ref);
  // Removes the entry with hash and ref; false when there is none.
  bool Remove(uint32_t hash, uint32_t ref) noexcept;
  // Calls visit(ref) for every entry, in no particular order.
  template <class TVisit> void ForEach(TVisit visit) const {
    for (const TSlot& slot : FSlots) {
      if (slot.Ref != 0) {
        visit(slot.Ref);
      }
    }
  }
  // Forgets every entry and gives the slots back.
  void Clear() noexcept;

private:
  template <class TMatch> const TSlot* FindSlot(uint32_t hash, TMatch matches) const {
    if (FCount == 0) {
      return nullptr;
    }
    for (size_t i = hash & FMask;; i = (i + 1) & FMask) {
      const TSlot& slot = FSlots[i];
      if (slot.Ref == 0) {
        return nullptr;
      }
      if (slot.Hash == hash && matches(slot.Ref)) {
        return &slot;
      }
    }
  }
  void Grow();
  void Place(uint32_t hash, uint32_t ref) noexcept;

  std::vector<TSlot> FSlots;
  size_t FMask = 0;
  size_t FCount = 0;
};

// Mixes a word into 32 well-spread bits: the low bits choose the home slot.
inline uint32_t HashSlotsMix(uint64_t value) {
  value ^= value >> 33;
  value *= 0xff51afd7ed558ccdULL;
  value ^= value >> 33;
  return static_cast<uint32_t>(value);
}

} // namespace velmora
