#include "platform/page_memory.h"

#include <sys/mman.h>

#include <cstdint>

namespace velmora {

void* ReserveAddresses(size_t size) noexcept {
  // One alignment more, so that an aligned range lies inside; the rest goes back at once.
  // Addresses without access cost no memory and count against no limit of commitments.
  const size_t span = size + kRangeAlignment;
  void* mapped =
      ::mmap(nullptr, span, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (mapped == MAP_FAILED) {
    return nullptr;
  }
  auto* begin = static_cast<uint8_t*>(mapped);
  const uintptr_t address = reinterpret_cast<uintptr_t>(begin);
  auto* aligned = begin + ((kRangeAlignment - address % kRangeAlignment) % kRangeAlignment);
  if (aligned > begin) {
    ::munmap(begin, static_cast<size_t>(aligned - begin));
  }
  uint8_t* end = aligned + size;
  if (begin + span > end) {
    ::munmap(end, static_cast<size_t>(begin + span - end));
  }
  return aligned;
}

bool CommitAddresses(void* memory, size_t size) noexcept {
  return ::mprotect(memory, size, PROT_READ | PROT_WRITE) == 0;
}

void PrepareAddresses(void* memory, size_t size) noexcept {
#if defined(MADV_POPULATE_WRITE)
  ::madvise(memory, size, MADV_POPULATE_WRITE); // Linux 5.14 on; before, it fails harmlessly
#else
  ::madvise(memory, size, 23);
#endif
}

void DecommitAddresses(void* memory, size_t size) noexcept {
  // The pages go first; taking the access away then drops the commitment as well.
  ::madvise(memory, size, MADV_DONTNEED);
  ::mprotect(memory, size, PROT_NONE);
}

} // namespace velmora
