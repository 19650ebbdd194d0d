#pragma once
// Memory straight from the system: a range of addresses kept for later use, whose pages are
// made usable and given back piece by piece. The object model keeps all its nodes in one such
// range (dom/dom_region.h), so that a node can name another in 32 bits. Where the system
// offers large pages for ordinary memory (Linux's transparent huge pages), large pieces ask
// for them: a big document touches hundreds of megabytes once, and in small pages that is one
// page fault per 4 KB.

#include <cstddef>

namespace velmora {

// The size and alignment of a large page.
constexpr size_t kLargePageSize = size_t{2} * 1024 * 1024;

// size bytes of addresses, aligned to kLargePageSize, with no memory behind them yet; null
// when the system cannot keep that many.
void* ReserveAddresses(size_t size) noexcept;
// Makes [memory, memory + size) of a reserved range usable; its pages read as zero until
// written, and are made when first touched. False when the system has no memory to promise.
bool CommitAddresses(void* memory, size_t size) noexcept;
// Gives the memory behind [memory, memory + size) back to the system; the addresses stay
// reserved, and read as zero when committed again.
void DecommitAddresses(void* memory, size_t size) noexcept;

// Asks that the memory of [memory, memory + size), not yet touched, be backed by large
// pages where whole ones fit. Only a hint: nothing changes where the system has none.
void AdviseLargePages(void* memory, size_t size) noexcept;

} // namespace velmora
