#pragma once
// The value of a text, an attribute or another node with a value: its UTF-16 code units in
// one block of the node's arena, no longer than it must be, which the node refers to in 32
// bits. A std::u16string would put 32 bytes in every such node and a general allocation
// behind every value of more than seven units, and a large document holds a million values.
//
// A block holds its length and its room before the units. Values that documents repeat very
// often (a line break and the indentation after it, half the texts of a document laid out for
// reading, and short values) share one read-only block of the arena; such a block has no
// room, and any change moves the value to a block of its own. A shared block counts its
// holders (the values and the arena's slot that take it) in place of its room, and the last
// to let go frees it: a value changed again and again leaves no blocks behind.

#include <cstdint>
#include <string_view>

#include "dom/dom_region.h"

namespace velmora {

class TDomArena;

class TDomValueString {
public:
  // The value whose block block refers to (0: empty), kept in arena.
  TDomValueString(TDomRef& block, TDomArena& arena) : FBlock(block), FArena(arena) {}

  std::u16string_view view() const { return ViewOf(FBlock); }
  size_t size() const { return view().size(); }
  bool empty() const { return FBlock == 0 || view().empty(); }

  // Both accept text that lies in this value itself.
  void assign(std::u16string_view text);
  void append(std::u16string_view text);
  // Gives the block back; the value is empty.
  void release() noexcept;

  // The text of a block (0: empty).
  static std::u16string_view ViewOf(TDomRef block) {
    if (!block) {
      return {};
    }
    const auto* header = TDomRegion::At<const TBlock>(block);
    return {reinterpret_cast<const char16_t*>(header + 1), header->Size};
  }
  // A read-only block of text, shared by the values that take it: held once, by the arena's
  // slot that finds it, or (pinned) kept as long as the arena.
  static TDomRef NewSharedBlock(TDomArena& arena, std::u16string_view text, bool pinned);
  // One more holder of a shared block; one fewer (the last one frees the block).
  static void HoldShared(TDomRef block) noexcept;
  static void DropShared(TDomArena& arena, TDomRef block) noexcept;

  // The most code units a value holds.
  static constexpr size_t kMaxUnits = 0xFFFFFFFCu;
  // The room an append that needs needed units (at most kMaxUnits) gives a value that has
  // room for capacity: doubled, so that appending again and again stays linear, but never
  // beyond the largest value.
  static size_t GrownCapacity(size_t needed, size_t capacity);

private:
  struct TBlock {
    uint32_t Size;
    // A block of its own: its room, a whole number of steps of four units. A shared block:
    // kShared plus kHolder for each holder, so never such a number.
    uint32_t Capacity;
  };
  static constexpr uint32_t kShared = 1;
  static constexpr uint32_t kHolder = 4;
  // A block pinned for the arena's life: made so, or held so often (2^30 times, beyond what
  // memory can hold) that the count stops.
  static constexpr uint32_t kPinned = 0xFFFFFFFDu;
  static bool IsShared(const TBlock* block) { return (block->Capacity & (kHolder - 1)) != 0; }
  static TBlock* BlockAt(TDomRef block) { return TDomRegion::At<TBlock>(block); }
  static size_t BlockBytes(size_t capacity) { return sizeof(TBlock) + capacity * sizeof(char16_t); }
  // Moves to a new block of room for at least units code units, holding head and then tail
  // (either may lie in the old block, which goes only after they are copied).
  void Reallocate(size_t units, std::u16string_view head, std::u16string_view tail);

  TDomRef& FBlock;
  TDomArena& FArena;
};

} // namespace velmora
