#pragma once
// What the object model tells AddressSanitizer about the memory it manages itself. Nodes live
// in blocks of their document's spans, which the sanitizer does not see being handed out: it
// learns from these calls which blocks are in use, so that a use of a freed node is still
// caught, and it scans the spans for the heap objects that nodes and documents refer to.
// Without the sanitizer they do nothing.

#include <cstddef>

// gcc says so with __SANITIZE_ADDRESS__, clang only through __has_feature.
#if defined(__SANITIZE_ADDRESS__)
#define VELMORA_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELMORA_ADDRESS_SANITIZER 1
#endif
#endif

#if defined(VELMORA_ADDRESS_SANITIZER)
#include <sanitizer/asan_interface.h>
#include <sanitizer/lsan_interface.h>
#endif

namespace velmora {

#if defined(VELMORA_ADDRESS_SANITIZER)
constexpr bool kAddressSanitizer = true;
inline void PoisonMemory(const void* memory, size_t size) {
  __asan_poison_memory_region(memory, size);
}
inline void UnpoisonMemory(const void* memory, size_t size) {
  __asan_unpoison_memory_region(memory, size);
}
inline bool IsPoisoned(const void* memory) {
  return __asan_address_is_poisoned(memory) != 0;
}
inline void RegisterRootRegion(const void* memory, size_t size) {
  __lsan_register_root_region(memory, size);
}
#else
constexpr bool kAddressSanitizer = false;
inline void PoisonMemory(const void*, size_t) {}
inline void UnpoisonMemory(const void*, size_t) {}
inline bool IsPoisoned(const void*) {
  return false;
}
inline void RegisterRootRegion(const void*, size_t) {}
#endif

} // namespace velmora
