#pragma once
// The memory of one document: its nodes, their values and names, and the side tables for
// what few nodes have (user data, live lists, the index of a large attribute map, a node
// owned by another node). Everything lies in spans of the object model's range
// (dom/dom_region.h) that belong to the arena alone, and goes back in one sweep, span by
// span, when the document goes: nodes are not freed one by one, and only the nodes that
// registered for it hear of their end.
//
// Nodes come in blocks of their size, each size in granules of its own: every granule starts
// with the arena and document it belongs to, so that a node finds both without a field of its
// own. Values and names come from a second stream of blocks.
//
// A node is made before its constructor names its document (C++ allocates first), so the
// arena a node goes to is the one expected on this thread: that of the document made, or of
// the node made, last. Nearly always that is the node's own document. When it is not, the
// node stays in the arena that received it, "lent" to its document: the arena keeps it (and
// its memory) until the node goes.
//
// An arena is used by one thread at a time, as its document is; arenas share nothing but the
// range.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "dom/dom_region.h"
#include "dom/sanitizer_hooks.h"

namespace velmora {

class TCustomOwnedObject;
class TDomCustomDocument;
class TDomNameTable;
class TDomNode;
struct TDomRareParts;

class TDomArena {
public:
  // A new arena, held once by its maker.
  static TDomArena* Create();
  TDomArena(const TDomArena&) = delete;
  TDomArena& operator=(const TDomArena&) = delete;
  void AddRef() noexcept { FReferences.fetch_add(1, std::memory_order_relaxed); }
  void Release() noexcept;

  // The document the arena is for; none for an arena of nodes without one.
  TDomCustomDocument* Document() const { return FDocument; }
  // Made by the document's own constructor, before any node of it.
  void SetDocument(TDomCustomDocument* document) { FDocument = document; }

  // -- Nodes
  static constexpr size_t kMaxNodeSize = 256;
  // A block for a node of size bytes (at most kMaxNodeSize), in this arena.
  void* AllocateNode(size_t size);
  void FreeNode(void* block, size_t size) noexcept;
  // The arena a node being made goes to: the one expected on this thread.
  static TDomArena* ForNewNode();
  // The next node made on this thread will most likely be one of arena's document.
  static void Expect(TDomArena* arena) noexcept;
  // No node of arena is expected on this thread any more (its document went).
  static void Unexpect(TDomArena* arena) noexcept;

  struct TGranuleHeader {
    TDomCustomDocument* Document;
    TDomArena* Arena;
  };
  static constexpr size_t kGranuleHeader = sizeof(TGranuleHeader);
  // What the granule of a node block starts with.
  static const TGranuleHeader& HeaderOf(const void* node) {
    return *reinterpret_cast<const TGranuleHeader*>(reinterpret_cast<uintptr_t>(node) &
                                                    ~(TDomRegion::kGranule - 1));
  }
  static TDomArena* OfNode(const void* node) { return HeaderOf(node).Arena; }

  // Calls visit(node) for the node in every block in use, in the order of storage.
  template <class TVisit> void ForEachNode(TVisit visit) const {
    ForEachNodeBlock([&](TDomNode* node, size_t) { visit(node); });
  }

  // The block of the arena's document, its first block of data: clearing the document keeps
  // it. The arena is found from the document with OfDocument.
  void* AllocateDocument(size_t size);
  static TDomArena* OfDocument(const void* document);

  // -- Data: values, names, the document itself; blocks of any size, 8-aligned.
  void* AllocateData(size_t size);
  void FreeData(void* block, size_t size) noexcept;
  // The shared, read-only block of text (units in the layout of dom/value_string.h), held
  // once more for the value that takes it; or 0 when text is not one of those the arena
  // shares: a line break and its indentation, and short values, of which documents repeat a
  // few very often.
  TDomRef SharedValue(std::u16string_view text);

  TDomNameTable& Names() { return *FNames; }

  // -- Side tables, for what few nodes have.
  TDomRareParts* FindRare(const void* node) const;
  TDomRareParts& Rare(const void* node);
  void EraseRare(const void* node) noexcept;
  // Nodes with user data, in the order they got their first: a document that goes tells
  // them, last first.
  void RegisterUserData(TDomNode* node);
  void UnregisterUserData(TDomNode* node) noexcept;
  // Calls visit(node) for each, last first. A visit may give nodes user data or take it
  // (also by freeing them): nodes that get theirs meanwhile are not visited, nodes that lose
  // it before their turn are not either.
  template <class TVisit> void ForEachUserDataNodeLastFirst(TVisit visit);

  // -- Nodes lent: made here for another document (or for none), which they belong to.
  void AddLent(const void* node, TDomCustomDocument* document);
  TDomCustomDocument* LentDocument(const void* node) const;
  void SetLentDocument(const void* node, TDomCustomDocument* document);
  void RemoveLent(const void* node) noexcept;
  size_t LentCount() const { return FLentOwners.size(); }
  // Nodes of this arena's document that live in another arena.
  void AddBorrowed(TDomNode* node) { FBorrowed.insert(node); }
  void RemoveBorrowed(TDomNode* node) noexcept { FBorrowed.erase(node); }
  const std::unordered_set<TDomNode*>& Borrowed() const { return FBorrowed; }

  // The document goes: its memory goes back now, unless nodes lent to others still live in
  // it (then with the last of them).
  void DocumentGone() noexcept;
  // The document is cleared: every node and value goes, the document itself stays (at the
  // start of the first data span), with its own side-table parts.
  void ClearNodes(TDomNode* document) noexcept;
  // A node lent to this arena goes with its document: its parts go, its block stays unused.
  void ForgetLent(TDomNode* node) noexcept;

  // The bytes of spans the arena holds.
  size_t SpanBytes() const;
  // The bytes of them that were ever handed out: what the arena has touched (the rest of a
  // span is never written, and the system gives it no memory, but for the rest of a 64 KB
  // granule that a growing document had made present ahead).
  size_t TouchedBytes() const;
  // The bytes of data blocks handed out and not given back: values, names, the document.
  size_t DataBytesInUse() const { return FDataInUse; }

private:
  TDomArena();
  ~TDomArena();

  struct TSpan {
    char* Start;
    size_t Size;
  };
  // The blocks of one node size.
  struct TSlab {
    char* Carve = nullptr;    // the next block of the current granule
    char* Limit = nullptr;    // the end of its blocks
    char* Granule = nullptr;  // the current granule
    char* SpanNext = nullptr; // the next granule of the newest span not yet begun
    char* SpanEnd = nullptr;
    void* FreeList = nullptr;
    size_t NextSpanSize = TDomRegion::kGranule;
    std::vector<TSpan> Spans;
  };
  static constexpr size_t kSlabs = kMaxNodeSize / TDomRegion::kUnit + 1;
  // Data blocks: 8-byte steps up to kSmallData, then powers of two up to kLargeData; larger
  // ones take spans of their own.
  static constexpr size_t kSmallData = 512;
  static constexpr size_t kLargeData = size_t{32} * 1024;
  static constexpr size_t kDataClasses = kSmallData / TDomRegion::kUnit + 6;
  static size_t DataClass(size_t size);
  static size_t DataClassSize(size_t dataClass);

  void* NewGranule(TSlab& slab, size_t size);
  // visit(node, block size) for every block in use; a visit may free its own block.
  template <class TVisit> void ForEachNodeBlock(TVisit visit) const;
  // Clearing while nodes of others live here: this document's own nodes go one by one.
  void EndOwnNodes(TDomNode* document) noexcept;
  char* TakeSpan(size_t size);
  void NewDataSpan(size_t atLeast);
  // The pages of the data span up to the granule the bump is in are made present.
  void PrepareData() noexcept;
  void ReleaseMemory() noexcept;
  // Forgets all nodes and data; keepUpTo: the data of the first span before it stays.
  void ResetMemory(char* keepUpTo) noexcept;

  std::atomic<uint32_t> FReferences{1};
  TDomCustomDocument* FDocument = nullptr;
  bool FRetired = false; // the document went: no more nodes for this arena

  TSlab FSlabs[kSlabs];
  char* FDataBump = nullptr;
  char* FDocumentDataEnd = nullptr;
  char* FDataEnd = nullptr;
  char* FDataReady = nullptr; // the span's pages are present up to here
  size_t FNextDataSpan = TDomRegion::kGranule;
  void* FDataFree[kDataClasses] = {};
  size_t FDataInUse = 0;
  std::vector<TSpan> FDataSpans;
  std::unordered_map<char*, size_t> FLargeBlocks; // data blocks with spans of their own

  std::unique_ptr<TDomNameTable> FNames;
  std::unordered_map<const void*, std::unique_ptr<TDomRareParts>> FRare;
  std::vector<TDomNode*> FUserDataNodes; // none where a node left
  size_t FUserDataGaps = 0;
  bool FUserDataSweep = false; // the list is being walked: no compaction

  static constexpr size_t kSpacesShared = 256; // a line break and up to 255 spaces
  static constexpr size_t kTabsShared = 64;    // or up to 63 tabs
  // Other values up to this length: names, types and notes repeat in a backup, and a phone
  // number or a contact's name fits.
  static constexpr size_t kShortShared = 24;
  static constexpr size_t kShortSlots = 1024;
  TDomRef FSpaces[kSpacesShared + 1] = {};
  TDomRef FTabs[kTabsShared + 1] = {};
  struct TShortSlot {
    TDomRef Block = 0;
    uint32_t Hash = 0;
  };
  TShortSlot FShort[kShortSlots];

  std::unordered_map<const void*, TDomCustomDocument*> FLentOwners;
  std::unordered_set<TDomNode*> FBorrowed;
};

template <class TVisit> void TDomArena::ForEachNodeBlock(TVisit visit) const {
  for (size_t size = 0; size < kSlabs; ++size) {
    const TSlab& slab = FSlabs[size];
    const size_t blockSize = size * TDomRegion::kUnit;
    for (const TSpan& span : slab.Spans) {
      for (char* granule = span.Start; granule < span.Start + span.Size;
           granule += TDomRegion::kGranule) {
        if (granule == slab.SpanNext && span.Start + span.Size == slab.SpanEnd) {
          break; // not begun
        }
        const char* end = granule == slab.Granule
                              ? slab.Carve
                              : granule + kGranuleHeader +
                                    (TDomRegion::kGranule - kGranuleHeader) / blockSize * blockSize;
        for (char* block = granule + kGranuleHeader; block < end; block += blockSize) {
          if (!IsPoisoned(block) && *reinterpret_cast<void* const*>(block)) {
            visit(reinterpret_cast<TDomNode*>(block), blockSize);
          }
        }
      }
    }
  }
}

template <class TVisit> void TDomArena::ForEachUserDataNodeLastFirst(TVisit visit) {
  // By index, and without compacting meanwhile: the list may grow and lose entries.
  const bool sweeping = std::exchange(FUserDataSweep, true);
  for (size_t i = FUserDataNodes.size(); i-- > 0;) {
    if (i < FUserDataNodes.size() && FUserDataNodes[i]) {
      visit(FUserDataNodes[i]);
    }
  }
  FUserDataSweep = sweeping;
}

} // namespace velmora
