#pragma once
// How much one load may read and expand. Files come from other programs and people: where
// nothing else would stop a hostile one, one of these does, with a clear message. The
// defaults lie far above what a real document needs; a caller may lower or raise them.

#include <cstddef>
#include <cstdint>

namespace velmora {

struct TXmlLimits {
  // Bytes of source per load.
  int64_t MaxSourceBytes = int64_t{1024} << 20;
  // Entity expansion per operation: UTF-16 units of replacement text and nodes, plus an
  // allowance for every node of the document passed, and references within references.
  size_t MaxExpansionUnits = size_t{1} << 22;
  size_t MaxExpansionNodes = size_t{1} << 18;
  size_t ExpansionUnitsPerNode = 256;
  size_t ExpansionNodesPerNode = 16;
  size_t MaxEntityDepth = 256;
  // Parameter entities per subset: UTF-16 units expanded, references, and nesting.
  size_t MaxPEExpandedUnits = size_t{16} << 20;
  size_t MaxPEExpansions = 100000;
  size_t MaxPEDepth = 64;
};

// The message of a source larger than MaxSourceBytes (Format with the limit in MB).
constexpr const char* kSourceTooLarge = "Source too large: a document may have at most %d MB.";

// Raises EReadError kSourceTooLarge for a source of more than maxBytes.
[[noreturn]] void RaiseSourceTooLarge(int64_t maxBytes);

// Content models nest at most this many groups deep. Fixed: the walks over a model recurse
// along its nesting, so raising it could exhaust the stack.
constexpr size_t kMaxContentModelDepth = 256;

} // namespace velmora
