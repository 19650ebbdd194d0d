/*
 * Keeps each value's code units in an arena block that is either its own, with room in steps of
 * four units and edited in place, or shared and counted through its Capacity field. A change that
 * does not fit, or that touches a shared block, builds the new block first and releases the old
 * one afterwards, so text taken from the old block can still be read while it is copied.
 */
#include "dom/value_string.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "dom/dom_arena.h"

namespace velmora {

namespace {

// Blocks come in steps of 8 bytes: four code units.
constexpr size_t kUnitsPerStep = TDomRegion::kUnit / sizeof(char16_t);
// Rounded up to whole steps, the largest value still counts in 32 bits.
static_assert(TDomValueString::kMaxUnits % kUnitsPerStep == 0);

} // namespace

TDomRef TDomValueString::NewSharedBlock(TDomArena& arena, std::u16string_view text, bool pinned) {
  auto* block = static_cast<TBlock*>(arena.AllocateData(BlockBytes(text.size())));
  block->Size = static_cast<uint32_t>(text.size());
  // A shared block starts with one holder, 5 (kShared plus kHolder), and has no room past its
  // text; a pinned one is never counted.
  block->Capacity = pinned ? kPinned : kShared + kHolder;
  std::copy(text.begin(), text.end(), reinterpret_cast<char16_t*>(block + 1));
  return TDomRegion::RefOf(block);
}

void TDomValueString::HoldShared(TDomRef ref) noexcept {
  TBlock* block = BlockAt(ref);
  // Starting from 5, the count climbs by 4 and lands exactly on kPinned, after which neither holds
  // nor drops change it.
  if (block->Capacity != kPinned) {
    block->Capacity += kHolder;
  }
}

void TDomValueString::DropShared(TDomArena& arena, TDomRef ref) noexcept {
  TBlock* block = BlockAt(ref);
  if (block->Capacity == kPinned) {
    return;
  }
  block->Capacity -= kHolder;
  // At kShared no holder is left: 9 drops to 5 and stays, while 5 drops to 1 and the block, sized
  // by its text alone, is freed.
  if (block->Capacity == kShared) {
    arena.FreeData(block, BlockBytes(block->Size));
  }
}

void TDomValueString::assign(std::u16string_view text) {
  TBlock* block = BlockAt(FBlock);
  // Only a block of its own with enough room is overwritten in place, using memmove because text
  // may lie in that very block.
  if (!block || IsShared(block) || text.size() > block->Capacity) {
    if (text.empty()) {
      release();
      return;
    }
    if (const TDomRef shared = FArena.SharedValue(text)) {
      release(); // after the new hold: the old block may be the same
      FBlock = shared;
      return;
    }
    Reallocate(text.size(), {}, text);
    return;
  }
  if (!text.empty()) {
    std::memmove(block + 1, text.data(), text.size() * sizeof(char16_t));
  }
  block->Size = static_cast<uint32_t>(text.size());
}

void TDomValueString::append(std::u16string_view text) {
  if (text.empty()) {
    return;
  }
  TBlock* block = BlockAt(FBlock);
  const size_t size = (block ? block->Size : 0) + text.size();
  // A shared block counts as having no room, so any append copies it; appending 5 units to 6 in a
  // block with room for 8 gives GrownCapacity(11, 8) = 16.
  const size_t room = block && !IsShared(block) ? block->Capacity : 0;
  if (size > room) {
    Reallocate(GrownCapacity(size, room), view(), text);
    return;
  }
  std::memmove(reinterpret_cast<char16_t*>(block + 1) + block->Size, text.data(),
               text.size() * sizeof(char16_t));
  block->Size = static_cast<uint32_t>(size);
}

size_t TDomValueString::GrownCapacity(size_t needed, size_t capacity) {
  return std::max(needed, std::min(capacity * 2, kMaxUnits));
}

void TDomValueString::Reallocate(size_t units, std::u16string_view head, std::u16string_view tail) {
  static_assert(kUnitsPerStep % kHolder == 0, "a block's own room never reads as shared");
  if (units > kMaxUnits) {
    throw std::bad_alloc();
  }
  // Rounded up to whole steps, so 11 units take 12; because kMaxUnits is a whole number of steps,
  // the result still fits in 32 bits.
  const size_t capacity = (units + kUnitsPerStep - 1) / kUnitsPerStep * kUnitsPerStep;
  auto* block = static_cast<TBlock*>(FArena.AllocateData(BlockBytes(capacity)));
  auto* data = reinterpret_cast<char16_t*>(block + 1);
  std::copy(head.begin(), head.end(), data);
  std::copy(tail.begin(), tail.end(), data + head.size());
  block->Size = static_cast<uint32_t>(head.size() + tail.size());
  block->Capacity = static_cast<uint32_t>(capacity);
  release();
  FBlock = TDomRegion::RefOf(block);
}

void TDomValueString::release() noexcept {
  if (TBlock* block = BlockAt(FBlock)) {
    if (IsShared(block)) {
      DropShared(FArena, FBlock);
    } else {
      // A block of its own is freed by its room, not its length, since that is the size it was
      // allocated with.
      FArena.FreeData(block, BlockBytes(block->Capacity));
    }
  }
  FBlock = 0;
}

} // namespace velmora
