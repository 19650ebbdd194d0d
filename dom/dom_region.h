#pragma once
// The addresses of the object model's memory. Every node, value and name of every document
// lies in one range of addresses, reserved when the first document is made, so that a node
// names another by 32 bits (its distance from the start of the range, in units of 8 bytes)
// instead of a 64-bit pointer: a large document holds millions of such references, and
// memory is time on hosts where every page touched for the first time is expensive.
//
// Documents take spans of the range for their memory (dom/dom_arena.h) and give them back
// when they go; the system's memory behind a span given back returns to the system, but for
// a few small spans kept ready for the next small document. The range is all that documents
// share, as they share the C++ allocator: spans are handed out under a lock.

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace velmora {

// A reference to an object of the range: 0 is none.
using TDomRef = uint32_t;

class TDomRegion {
public:
  // References count in units of 8 bytes: every object of the range is aligned to them.
  static constexpr size_t kUnit = 8;
  // The smallest span; every span starts at a multiple of it.
  static constexpr size_t kGranule = size_t{64} * 1024;

  // The range, reserved on first use; std::bad_alloc when the system has no addresses left.
  static TDomRegion& Get();

  // A span of size bytes (a power of two, at least kGranule), aligned to its size or to
  // kRangeAlignment (2 MB), whichever is smaller, and ready for use (its contents undefined).
  // std::bad_alloc when the range or the system's memory is used up.
  void* TakeSpan(size_t size);
  void GiveSpan(void* span, size_t size) noexcept;

  // The bytes of spans handed out and not given back.
  size_t SpanBytes() const;

  static bool Contains(const void* address) {
    return reinterpret_cast<uintptr_t>(address) - gBase < gSize;
  }
  // object must lie in the range (or be none).
  static TDomRef RefOf(const void* object) {
    return object ? static_cast<TDomRef>((reinterpret_cast<uintptr_t>(object) - gBase) / kUnit) : 0;
  }
  template <class T> static T* At(TDomRef ref) {
    return ref ? reinterpret_cast<T*>(gBase + uintptr_t{ref} * kUnit) : nullptr;
  }

private:
  TDomRegion();

  struct TFreeSpan {
    char* Span;
    bool Ready; // still committed: handed out again without asking the system
  };
  // The free spans of size 2^(kMinShift + index).
  static constexpr int kMinShift = 16;
  static constexpr int kShifts = 36 - kMinShift;
  // Spans up to this size are kept ready when given back, up to kReadyLimit bytes in all.
  static constexpr size_t kReadySpan = size_t{256} * 1024;
  static constexpr size_t kReadyLimit = size_t{4} * 1024 * 1024;

  static int ShiftIndex(size_t size);
  char* Carve(size_t size);
  // The spans of a larger free one that size does not use go to the free lists.
  char* Split(int index);

  // The range; its size stays 0 until it is reserved, so that Contains answers false.
  static inline uintptr_t gBase = 0;
  static inline uintptr_t gSize = 0;

  mutable std::mutex FLock;
  char* FBump = nullptr; // the first address never handed out
  char* FEnd = nullptr;
  std::vector<TFreeSpan> FFree[kShifts];
  size_t FReadyBytes = 0;
  size_t FSpanBytes = 0;
};

} // namespace velmora
