#include "dom/hash_slots.h"

namespace velmora {

void TDomHashSlots::Add(uint32_t hash, uint32_t ref) {
  if ((FCount + 1) * 2 > FSlots.size()) {
    Grow();
  }
  Place(hash, ref);
  ++FCount;
}

void TDomHashSlots::Place(uint32_t hash, uint32_t ref) noexcept {
  size_t i = hash & FMask;
  while (FSlots[i].Ref != 0) {
    i = (i + 1) & FMask;
  }
  FSlots[i] = TSlot{hash, ref};
}

void TDomHashSlots::Grow() {
  std::vector<TSlot> old(FSlots.empty() ? 16 : FSlots.size() * 2, TSlot{0, 0});
  old.swap(FSlots);
  FMask = FSlots.size() - 1;
  for (const TSlot& slot : old) {
    if (slot.Ref != 0) {
      Place(slot.Hash, slot.Ref);
    }
  }
}

bool TDomHashSlots::Remove(uint32_t hash, uint32_t ref) noexcept {
  if (FCount == 0) {
    return false;
  }
  size_t hole = hash & FMask;
  while (FSlots[hole].Ref != ref) {
    if (FSlots[hole].Ref == 0) {
      return false;
    }
    hole = (hole + 1) & FMask;
  }
  // Each later slot of the run moves into the hole when its home lies at or before the hole
  // (cyclically), so that every entry stays reachable from its home without gaps.
  for (size_t next = (hole + 1) & FMask; FSlots[next].Ref != 0; next = (next + 1) & FMask) {
    const size_t home = FSlots[next].Hash & FMask;
    if (((next - home) & FMask) >= ((next - hole) & FMask)) {
      FSlots[hole] = FSlots[next];
      hole = next;
    }
  }
  FSlots[hole] = TSlot{0, 0};
  --FCount;
  return true;
}

void TDomHashSlots::Clear() noexcept {
  std::vector<TSlot>().swap(FSlots);
  FMask = 0;
  FCount = 0;
}

} // namespace velmora
