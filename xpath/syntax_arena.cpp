/*
 * Grows the arena with heap blocks chained newest first through Previous, beyond the inline
 * buffer. Block sizes double from 4096 up to 1 << 20 bytes, but a larger request gets a block of
 * its own size.
 */
#include "xpath/syntax_arena.h"

#include <algorithm>
#include <new>

namespace velmora {

namespace {

// The first block beyond the inline one; blocks double up to the largest.
constexpr size_t kFirstBlockSize = 4096;
constexpr size_t kLargestBlockSize = 1 << 20;

} // namespace

TDomXPathSyntaxArena::~TDomXPathSyntaxArena() {
  while (FNewest) {
    TBlock* previous = FNewest->Previous;
    ::operator delete(FNewest);
    FNewest = previous;
  }
}

void TDomXPathSyntaxArena::AddBlock(size_t minimumSize) {
  const size_t grown = FNewest ? std::min(FNewest->Size * 2, kLargestBlockSize) : kFirstBlockSize;
  // Allocate asks for size + alignment, so the aligned start always fits in the new block.
  const size_t size = std::max(grown, minimumSize);
  auto* block = static_cast<TBlock*>(::operator new(sizeof(TBlock) + size));
  block->Previous = FNewest;
  block->Size = size;
  FNewest = block;
  FCursor = Payload(block);
  FEnd = FCursor + size;
}

void TDomXPathSyntaxArena::Release() {
  if (!FNewest) {
    FCursor = FInline;
    FEnd = FInline + kInlineSize;
    return;
  }
  // Only the newest, largest block is kept. Older blocks are unlinked from behind it and freed,
  // and the inline buffer is not used again once a block exists.
  while (TBlock* older = FNewest->Previous) {
    FNewest->Previous = older->Previous;
    ::operator delete(older);
  }
  FCursor = Payload(FNewest);
  FEnd = FCursor + FNewest->Size;
}

} // namespace velmora
