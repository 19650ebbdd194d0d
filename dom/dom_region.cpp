#include "dom/dom_region.h"

#include <bit>
#include <new>

#include "dom/sanitizer_hooks.h"
#include "platform/page_memory.h"

namespace velmora {

namespace {

// 32 GB: every reference fits in 32 bits of 8-byte units. A system that keeps fewer addresses
// for a process gets a smaller range.
constexpr size_t kLargestRange = size_t{32} * 1024 * 1024 * 1024;
constexpr size_t kSmallestRange = size_t{256} * 1024 * 1024;

} // namespace

TDomRegion& TDomRegion::Get() {
  static TDomRegion* region = new TDomRegion; // lives as long as the process's documents
  return *region;
}

TDomRegion::TDomRegion() {
  size_t size = kLargestRange;
  void* range = nullptr;
  while (!(range = ReserveAddresses(size)) && size > kSmallestRange) {
    size /= 2;
  }
  if (!range) {
    throw std::bad_alloc();
  }
  FBump = static_cast<char*>(range) + kGranule; // the first granule stays unused: reference 0
  FEnd = static_cast<char*>(range) + size;
  gSize = size;
  gBase = reinterpret_cast<uintptr_t>(range);
  // Objects of the heap are referred to from nodes and documents, which lie here.
  RegisterRootRegion(range, size);
}

int TDomRegion::ShiftIndex(size_t size) {
  return std::bit_width(size) - 1 - kMinShift;
}

char* TDomRegion::Carve(size_t size) {
  const size_t alignment = std::min(size, kRangeAlignment);
  const uintptr_t bump = reinterpret_cast<uintptr_t>(FBump);
  const uintptr_t aligned = (bump + alignment - 1) / alignment * alignment;
  if (aligned + size > reinterpret_cast<uintptr_t>(FEnd) || aligned + size < aligned) {
    return nullptr;
  }
  // The gap before an aligned span is made of spans of the sizes that fit in it.
  for (uintptr_t gap = bump; gap < aligned;) {
    size_t piece = size_t{1} << std::countr_zero(gap);
    while (gap + piece > aligned) {
      piece /= 2;
    }
    FFree[ShiftIndex(piece)].push_back({reinterpret_cast<char*>(gap), false});
    gap += piece;
  }
  FBump = reinterpret_cast<char*>(aligned + size);
  return reinterpret_cast<char*>(aligned);
}

char* TDomRegion::Split(int index) {
  for (int larger = index + 1; larger < kShifts; ++larger) {
    if (FFree[larger].empty()) {
      continue;
    }
    const TFreeSpan whole = FFree[larger].back();
    FFree[larger].pop_back();
    if (whole.Ready) {
      FReadyBytes -= size_t{1} << (larger + kMinShift);
    }
    // The upper halves go back, the lowest piece is the span; none of them stays committed.
    if (whole.Ready) {
      DecommitAddresses(whole.Span, size_t{1} << (larger + kMinShift));
    }
    for (int half = larger - 1; half >= index; --half) {
      FFree[half].push_back({whole.Span + (size_t{1} << (half + kMinShift)), false});
    }
    return whole.Span;
  }
  return nullptr;
}

void* TDomRegion::TakeSpan(size_t size) {
  const int index = ShiftIndex(size);
  char* span = nullptr;
  bool ready = false;
  {
    std::lock_guard<std::mutex> lock(FLock);
    if (!FFree[index].empty()) {
      span = FFree[index].back().Span;
      ready = FFree[index].back().Ready;
      FFree[index].pop_back();
      if (ready) {
        FReadyBytes -= size;
      }
    } else if (!(span = Carve(size))) {
      span = Split(index);
    }
    if (!span) {
      throw std::bad_alloc();
    }
    FSpanBytes += size;
  }
  if (!ready && !CommitAddresses(span, size)) {
    GiveSpan(span, size);
    throw std::bad_alloc();
  }
  UnpoisonMemory(span, size);
  return span;
}

void TDomRegion::GiveSpan(void* span, size_t size) noexcept {
  PoisonMemory(span, size);
  std::lock_guard<std::mutex> lock(FLock);
  FSpanBytes -= size;
  const bool keepReady = size <= kReadySpan && FReadyBytes + size <= kReadyLimit;
  if (keepReady) {
    FReadyBytes += size;
  } else {
    DecommitAddresses(span, size);
  }
  FFree[ShiftIndex(size)].push_back({static_cast<char*>(span), keepReady});
}

size_t TDomRegion::SpanBytes() const {
  std::lock_guard<std::mutex> lock(FLock);
  return FSpanBytes;
}

} // namespace velmora
