#pragma once
// Memory straight from the system: a range of addresses kept for later use, whose pages are
// made usable and given back piece by piece. The object model keeps all its nodes in one such
// range (dom/dom_region.h), so that a node can name another in 32 bits.
//
// Large pages are not asked for. A large page is cheap only when the system has one ready; on
// virtual machines a fresh one often costs the host milliseconds to back (a 170 MB backup's
// conversion spent 1.5 s of system time on them, against 0.3 s in small pages), which no
// saving of page faults makes up for.

#include <cstddef>

namespace velmora {

// The alignment of a reserved range and of large spans in it.
constexpr size_t kRangeAlignment = size_t{2} * 1024 * 1024;

// size bytes of addresses, aligned to kRangeAlignment, with no memory behind them yet; null
// when the system cannot keep that many.
void* ReserveAddresses(size_t size) noexcept;
// Makes [memory, memory + size) of a reserved range usable; its pages read as zero until
// written, and are made when first touched. False when the system has no memory to promise.
bool CommitAddresses(void* memory, size_t size) noexcept;
// Makes the pages of [memory, memory + size), committed, present at once: one call to the
// system instead of a fault for each page on first touch. Only a hint: where the system
// cannot, the pages come as they are touched.
void PrepareAddresses(void* memory, size_t size) noexcept;
// Gives the memory behind [memory, memory + size) back to the system; the addresses stay
// reserved, and read as zero when committed again.
void DecommitAddresses(void* memory, size_t size) noexcept;

} // namespace velmora
