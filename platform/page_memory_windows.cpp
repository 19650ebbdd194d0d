#include "platform/page_memory.h"

#include <windows.h>

#include <cstdint>

namespace velmora {

void* ReserveAddresses(size_t size) noexcept {
  // Reservations start at multiples of 64 KB; one alignment more leaves room to align.
  const size_t span = size + kRangeAlignment;
  void* reserved = ::VirtualAlloc(nullptr, span, MEM_RESERVE, PAGE_NOACCESS);
  if (!reserved) {
    return nullptr;
  }
  // A reservation is given back only whole: take it back and reserve the aligned part of it.
  const uintptr_t address = reinterpret_cast<uintptr_t>(reserved);
  const uintptr_t aligned = (address + kRangeAlignment - 1) / kRangeAlignment * kRangeAlignment;
  ::VirtualFree(reserved, 0, MEM_RELEASE);
  void* exact = ::VirtualAlloc(reinterpret_cast<void*>(aligned), size, MEM_RESERVE, PAGE_NOACCESS);
  if (exact) {
    return exact;
  }
  // Someone took the addresses meanwhile: keep the whole reservation, aligned inside.
  reserved = ::VirtualAlloc(nullptr, span, MEM_RESERVE, PAGE_NOACCESS);
  if (!reserved) {
    return nullptr;
  }
  const uintptr_t again = reinterpret_cast<uintptr_t>(reserved);
  return reinterpret_cast<void*>((again + kRangeAlignment - 1) / kRangeAlignment * kRangeAlignment);
}

bool CommitAddresses(void* memory, size_t size) noexcept {
  return ::VirtualAlloc(memory, size, MEM_COMMIT, PAGE_READWRITE) != nullptr;
}

void PrepareAddresses(void*, size_t) noexcept {
  // Committed pages come as they are touched; the system has no call that makes private
  // ones present.
}

void DecommitAddresses(void* memory, size_t size) noexcept {
  ::VirtualFree(memory, size, MEM_DECOMMIT);
}

} // namespace velmora
