#include "dom/dom_arena.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>
#include <pthread.h>
#include <utility>

#include "dom/name_table.h"
#include "dom/rare_parts.h"
#include "dom/value_string.h"
#include "platform/page_memory.h"

namespace velmora {

namespace {

constexpr size_t kLargestSpan = size_t{2} * 1024 * 1024;

// The arena this thread's next node most likely goes to, with a reference held. A plain
// pointer: a thread-local object with a destructor may outlive the storage of its thread
// (MinGW's runtime frees that storage first). The reference goes when the document goes
// (Unexpect), or when the thread ends: a thread key's destructor is handed the arena
// itself, and reads no storage of the ending thread.
thread_local TDomArena* tExpected = nullptr;

struct TExpectationKey {
  pthread_key_t Key{};
  bool Made = false;
  TExpectationKey() {
    Made = pthread_key_create(&Key, [](void* arena) {
             if (arena) { // some runtimes (MinGW's) call it with none as well
               static_cast<TDomArena*>(arena)->Release();
             }
           }) == 0;
  }
};

// Records the thread's expectation where the thread's end finds it (nothing without a key:
// the keys of the system ran out).
void KeepForThreadEnd(TDomArena* arena) noexcept {
  static const TExpectationKey key;
  if (key.Made) {
    pthread_setspecific(key.Key, arena);
  }
}

size_t RoundUp(size_t size, size_t step) {
  return (size + step - 1) / step * step;
}

} // namespace

TDomArena* TDomArena::Create() {
  return new TDomArena;
}

TDomArena::TDomArena() : FNames(std::make_unique<TDomNameTable>(*this)) {}

TDomArena::~TDomArena() {
  ReleaseMemory();
}

void TDomArena::Release() noexcept {
  if (FReferences.fetch_sub(1, std::memory_order_acq_rel) == 1) {
    delete this;
  }
}

TDomArena* TDomArena::ForNewNode() {
  TDomArena* arena = tExpected;
  if (!arena || arena->FRetired) {
    // No document expected (or its document went): the node goes to an arena of its own,
    // which lives as long as the nodes lent from it.
    arena = Create();
    Expect(arena);
    arena->Release();
  }
  return arena;
}

void TDomArena::Expect(TDomArena* arena) noexcept {
  if (tExpected == arena) {
    return;
  }
  if (arena) {
    arena->AddRef();
  }
  if (TDomArena* previous = std::exchange(tExpected, arena)) {
    previous->Release();
  }
  KeepForThreadEnd(arena);
}

void TDomArena::Unexpect(TDomArena* arena) noexcept {
  if (tExpected == arena) {
    Expect(nullptr);
  }
}

char* TDomArena::TakeSpan(size_t size) {
  return static_cast<char*>(TDomRegion::Get().TakeSpan(size));
}

void* TDomArena::AllocateNode(size_t size) {
  const size_t rounded = RoundUp(size, TDomRegion::kUnit);
  TSlab& slab = FSlabs[rounded / TDomRegion::kUnit];
  if (void* block = slab.FreeList) {
    slab.FreeList = static_cast<void**>(block)[1];
    return block;
  }
  if (slab.Carve && slab.Carve + rounded <= slab.Limit) {
    void* block = slab.Carve;
    slab.Carve += rounded;
    UnpoisonMemory(block, rounded);
    return block;
  }
  return NewGranule(slab, rounded);
}

void* TDomArena::NewGranule(TSlab& slab, size_t size) {
  if (slab.SpanNext == slab.SpanEnd) {
    char* span = TakeSpan(slab.NextSpanSize);
    try {
      slab.Spans.push_back({span, slab.NextSpanSize});
    } catch (...) {
      TDomRegion::Get().GiveSpan(span, slab.NextSpanSize);
      throw;
    }
    slab.SpanNext = span;
    slab.SpanEnd = span + slab.NextSpanSize;
    slab.NextSpanSize = std::min(slab.NextSpanSize * 2, kLargestSpan);
  }
  char* granule = slab.SpanNext;
  slab.SpanNext += TDomRegion::kGranule;
  if (slab.Granule) {
    // Not the first granule of its size: the document grows, and the granule's pages come
    // in one call rather than a fault each.
    PrepareAddresses(granule, TDomRegion::kGranule);
  }
  auto* header = reinterpret_cast<TGranuleHeader*>(granule);
  header->Document = FDocument;
  header->Arena = this;
  PoisonMemory(granule + kGranuleHeader, TDomRegion::kGranule - kGranuleHeader);
  slab.Granule = granule;
  slab.Carve = granule + kGranuleHeader + size;
  slab.Limit = granule + kGranuleHeader + (TDomRegion::kGranule - kGranuleHeader) / size * size;
  void* block = granule + kGranuleHeader;
  UnpoisonMemory(block, size);
  return block;
}

void TDomArena::FreeNode(void* block, size_t size) noexcept {
  // A free block reads as none to the walks over the nodes.
  *static_cast<void**>(block) = nullptr;
  const size_t rounded = RoundUp(size, TDomRegion::kUnit);
  if (kAddressSanitizer) {
    // Never handed out again while the arena lives: a use of the freed node stays visible.
    PoisonMemory(block, rounded);
    return;
  }
  TSlab& slab = FSlabs[rounded / TDomRegion::kUnit];
  static_cast<void**>(block)[1] = slab.FreeList;
  slab.FreeList = block;
}

size_t TDomArena::DataClass(size_t size) {
  if (size <= kSmallData) {
    return (size + TDomRegion::kUnit - 1) / TDomRegion::kUnit - 1;
  }
  return kSmallData / TDomRegion::kUnit + static_cast<size_t>(std::bit_width(size - 1)) - 10;
}

size_t TDomArena::DataClassSize(size_t dataClass) {
  if (dataClass < kSmallData / TDomRegion::kUnit) {
    return (dataClass + 1) * TDomRegion::kUnit;
  }
  return size_t{1} << (dataClass - kSmallData / TDomRegion::kUnit + 10);
}

void TDomArena::NewDataSpan(size_t atLeast) {
  size_t size = FNextDataSpan;
  while (size < atLeast) {
    size *= 2;
  }
  char* span = TakeSpan(size);
  try {
    FDataSpans.push_back({span, size});
  } catch (...) {
    TDomRegion::Get().GiveSpan(span, size);
    throw;
  }
  PoisonMemory(span, size);
  FDataBump = span;
  FDataEnd = span + size;
  // The first span's pages come as they are touched: a small document takes what it uses.
  FDataReady = FDataSpans.size() == 1 ? FDataEnd : span;
  FNextDataSpan = std::min(FNextDataSpan * 2, kLargestSpan);
}

void* TDomArena::AllocateData(size_t size) {
  if (size == 0) {
    size = 1;
  }
  if (size > kLargeData) {
    const size_t spanSize = std::bit_ceil(std::max(size, TDomRegion::kGranule));
    char* span = TakeSpan(spanSize);
    try {
      FLargeBlocks.emplace(span, spanSize);
    } catch (...) {
      TDomRegion::Get().GiveSpan(span, spanSize);
      throw;
    }
    FDataInUse += spanSize;
    return span;
  }
  const size_t dataClass = DataClass(size);
  const size_t blockSize = DataClassSize(dataClass);
  if (void* block = FDataFree[dataClass]) {
    UnpoisonMemory(block, blockSize);
    FDataFree[dataClass] = *static_cast<void**>(block);
    FDataInUse += blockSize;
    return block;
  }
  if (static_cast<size_t>(FDataEnd - FDataBump) < blockSize) {
    NewDataSpan(blockSize);
  }
  void* block = FDataBump;
  FDataBump += blockSize;
  if (FDataBump > FDataReady) {
    PrepareData();
  }
  UnpoisonMemory(block, blockSize);
  FDataInUse += blockSize;
  return block;
}

void TDomArena::PrepareData() noexcept {
  constexpr uintptr_t kStep = TDomRegion::kGranule;
  const uintptr_t next = (reinterpret_cast<uintptr_t>(FDataBump) + kStep - 1) / kStep * kStep;
  char* const to = std::min(reinterpret_cast<char*>(next), FDataEnd);
  PrepareAddresses(FDataReady, static_cast<size_t>(to - FDataReady));
  FDataReady = to;
}

void TDomArena::FreeData(void* block, size_t size) noexcept {
  if (!block) {
    return;
  }
  if (size == 0) {
    size = 1;
  }
  if (size > kLargeData) {
    const auto found = FLargeBlocks.find(static_cast<char*>(block));
    if (found != FLargeBlocks.end()) {
      FDataInUse -= found->second;
      TDomRegion::Get().GiveSpan(found->first, found->second);
      FLargeBlocks.erase(found);
    }
    return;
  }
  const size_t dataClass = DataClass(size);
  FDataInUse -= DataClassSize(dataClass);
  if (kAddressSanitizer) {
    PoisonMemory(block, DataClassSize(dataClass));
    return;
  }
  *static_cast<void**>(block) = FDataFree[dataClass];
  FDataFree[dataClass] = block;
}

namespace {

// A hash of a short value, four units at a time: a value's units in one chain of multiplies
// would cost more than the rest of its sharing.
uint32_t ShortValueHash(std::u16string_view text) {
  constexpr uint64_t kMix = 0x9E3779B97F4A7C15u;
  uint64_t hash = text.size();
  size_t i = 0;
  for (; i + 4 <= text.size(); i += 4) {
    uint64_t word;
    std::memcpy(&word, text.data() + i, sizeof(word));
    hash = (hash ^ word) * kMix;
  }
  for (; i < text.size(); ++i) {
    hash = (hash ^ text[i]) * kMix;
  }
  return static_cast<uint32_t>(hash >> 32);
}

} // namespace

TDomRef TDomArena::SharedValue(std::u16string_view text) {
  if (text.empty()) {
    return 0;
  }
  if (text[0] == u'\n' && (text.size() == 1 || text[1] == u' ' || text[1] == u'\t')) {
    const char16_t fill = text.size() > 1 ? text[1] : u' ';
    const size_t limit = fill == u' ' ? kSpacesShared : kTabsShared;
    if (text.size() > limit || text.find_first_not_of(fill, 1) != std::u16string_view::npos) {
      return 0;
    }
    TDomRef& block = fill == u' ' ? FSpaces[text.size()] : FTabs[text.size()];
    if (!block) {
      // One block for each length, which stays as long as the arena: no holders to count.
      block = TDomValueString::NewSharedBlock(*this, text, true);
    }
    return block;
  }
  if (text.size() > kShortShared) {
    return 0;
  }
  const uint32_t hash = ShortValueHash(text);
  TShortSlot& slot = FShort[hash % kShortSlots];
  // The hash first: most values differ from the slot's, and its block is rarely in the cache.
  if (slot.Block && (slot.Hash != hash || TDomValueString::ViewOf(slot.Block) != text)) {
    // The slot goes to the newer value; values that hold the older one keep it.
    TDomValueString::DropShared(*this, slot.Block);
    slot.Block = 0;
  }
  slot.Hash = hash;
  if (!slot.Block) {
    slot.Block = TDomValueString::NewSharedBlock(*this, text, false);
  }
  TDomValueString::HoldShared(slot.Block); // for the value that takes it
  return slot.Block;
}

TDomRareParts* TDomArena::FindRare(const void* node) const {
  const auto found = FRare.find(node);
  return found == FRare.end() ? nullptr : found->second.get();
}

TDomRareParts& TDomArena::Rare(const void* node) {
  std::unique_ptr<TDomRareParts>& parts = FRare[node];
  if (!parts) {
    parts = std::make_unique<TDomRareParts>();
  }
  return *parts;
}

void TDomArena::EraseRare(const void* node) noexcept {
  // Taken out of the table before it goes: what it holds may look at the table.
  auto entry = FRare.extract(node);
}

void TDomArena::RegisterUserData(TDomNode* node) {
  TDomRareParts& parts = Rare(node);
  if (parts.UserDataSlot == 0) {
    FUserDataNodes.push_back(node);
    parts.UserDataSlot = FUserDataNodes.size();
  }
}

void TDomArena::UnregisterUserData(TDomNode* node) noexcept {
  TDomRareParts* parts = FindRare(node);
  if (!parts || parts->UserDataSlot == 0) {
    return;
  }
  FUserDataNodes[parts->UserDataSlot - 1] = nullptr;
  parts->UserDataSlot = 0;
  // Compacted once gaps are the majority, so that nodes coming and going stay linear.
  if (++FUserDataGaps > 64 && FUserDataGaps * 2 > FUserDataNodes.size() && !FUserDataSweep) {
    size_t kept = 0;
    for (TDomNode* entry : FUserDataNodes) {
      if (entry) {
        FUserDataNodes[kept] = entry;
        Rare(entry).UserDataSlot = ++kept;
      }
    }
    FUserDataNodes.resize(kept);
    FUserDataGaps = 0;
  }
}

void TDomArena::AddLent(const void* node, TDomCustomDocument* document) {
  FLentOwners.emplace(node, document);
  AddRef();
}

TDomCustomDocument* TDomArena::LentDocument(const void* node) const {
  const auto found = FLentOwners.find(node);
  return found == FLentOwners.end() ? nullptr : found->second;
}

void TDomArena::SetLentDocument(const void* node, TDomCustomDocument* document) {
  FLentOwners[node] = document;
}

void TDomArena::RemoveLent(const void* node) noexcept {
  if (FLentOwners.erase(node) == 0) {
    return;
  }
  const bool lastOfAGoneDocument = FLentOwners.empty() && FRetired;
  if (lastOfAGoneDocument) {
    ReleaseMemory();
  }
  Release(); // may end the arena
}

void TDomArena::DocumentGone() noexcept {
  FRetired = true;
  FDocument = nullptr;
  if (FLentOwners.empty()) {
    ReleaseMemory();
  }
}

void TDomArena::EndOwnNodes(TDomNode* document) noexcept {
  ForEachNodeBlock([&](TDomNode* node, size_t size) {
    if (!FLentOwners.contains(node)) {
      EraseRare(node);
      FreeNode(node, size);
    }
  });
  // The document and the nodes of others keep their user data, in their order.
  size_t kept = 0;
  for (TDomNode* node : FUserDataNodes) {
    if (node && (node == document || FLentOwners.contains(node))) {
      FUserDataNodes[kept] = node;
      FindRare(node)->UserDataSlot = ++kept;
    }
  }
  FUserDataNodes.resize(kept);
  FUserDataGaps = 0;
  FNames->Clear();
}

void TDomArena::ClearNodes(TDomNode* document) noexcept {
  if (!FLentOwners.empty()) {
    // Nodes of others live among this document's: the memory stays until the document goes.
    EndOwnNodes(document);
    return;
  }
  auto kept = FRare.extract(document);
  FRare.clear();
  FUserDataNodes.clear();
  FUserDataGaps = 0;
  if (kept) {
    if (kept.mapped()->UserDataSlot != 0) {
      FUserDataNodes.push_back(document); // reserved room: the first entry never grows it
      kept.mapped()->UserDataSlot = 1;
    }
    FRare.insert(std::move(kept));
  }
  FNames->Clear(); // while the names' memory is still there
  ResetMemory(FDocument ? FDocumentDataEnd : nullptr);
}

void TDomArena::ForgetLent(TDomNode* node) noexcept {
  UnregisterUserData(node);
  EraseRare(node);
  // A dead block to the walks; it is not handed out again.
  *reinterpret_cast<void**>(node) = nullptr;
  RemoveLent(node);
}

void* TDomArena::AllocateDocument(size_t size) {
  auto* block = static_cast<TDomArena**>(AllocateData(size + sizeof(TDomArena*)));
  *block = this;
  FDocumentDataEnd = FDataBump;
  return block + 1;
}

TDomArena* TDomArena::OfDocument(const void* document) {
  return static_cast<TDomArena* const*>(document)[-1];
}

void TDomArena::ResetMemory(char* keepUpTo) noexcept {
  TDomRegion& region = TDomRegion::Get();
  for (TSlab& slab : FSlabs) {
    for (const TSpan& span : slab.Spans) {
      region.GiveSpan(span.Start, span.Size);
    }
    slab = TSlab();
  }
  for (const auto& [block, size] : FLargeBlocks) {
    region.GiveSpan(block, size);
  }
  FLargeBlocks.clear();
  std::fill(std::begin(FDataFree), std::end(FDataFree), nullptr);
  std::fill(std::begin(FSpaces), std::end(FSpaces), 0);
  std::fill(std::begin(FTabs), std::end(FTabs), 0);
  std::fill(std::begin(FShort), std::end(FShort), TShortSlot());
  const size_t keptSpans = keepUpTo ? 1 : 0;
  for (size_t i = keptSpans; i < FDataSpans.size(); ++i) {
    region.GiveSpan(FDataSpans[i].Start, FDataSpans[i].Size);
  }
  FDataSpans.resize(keptSpans);
  FDataInUse = keepUpTo ? static_cast<size_t>(keepUpTo - FDataSpans[0].Start) : 0;
  if (keepUpTo) {
    FDataBump = keepUpTo;
    FDataEnd = FDataSpans[0].Start + FDataSpans[0].Size;
    FDataReady = FDataEnd;
    PoisonMemory(FDataBump, static_cast<size_t>(FDataEnd - FDataBump));
  } else {
    FDataBump = FDataEnd = FDataReady = nullptr;
  }
  FNextDataSpan = TDomRegion::kGranule * 2;
}

void TDomArena::ReleaseMemory() noexcept {
  FNames.reset();
  FRare.clear();
  FUserDataNodes.clear();
  FBorrowed.clear();
  if (!FDataSpans.empty() || FDataBump || FLargeBlocks.size() ||
      std::any_of(std::begin(FSlabs), std::end(FSlabs),
                  [](const TSlab& slab) { return !slab.Spans.empty(); })) {
    ResetMemory(nullptr);
  }
}

size_t TDomArena::SpanBytes() const {
  size_t bytes = 0;
  for (const TSlab& slab : FSlabs) {
    for (const TSpan& span : slab.Spans) {
      bytes += span.Size;
    }
  }
  for (const TSpan& span : FDataSpans) {
    bytes += span.Size;
  }
  for (const auto& [block, size] : FLargeBlocks) {
    bytes += size;
  }
  return bytes;
}

size_t TDomArena::TouchedBytes() const {
  size_t bytes = SpanBytes();
  for (const TSlab& slab : FSlabs) {
    bytes -= static_cast<size_t>(slab.SpanEnd - slab.SpanNext);
    if (slab.Granule) {
      bytes -= static_cast<size_t>(slab.Granule + TDomRegion::kGranule - slab.Carve);
    }
  }
  return bytes - static_cast<size_t>(FDataEnd - FDataBump);
}

} // namespace velmora
