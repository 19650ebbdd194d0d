#include "runtime/narrow_chars.h"
#include "runtime/strings.h"
#include "runtime/windows1252_text.h"

// Narrow strings on Linux are UTF-8.

namespace velmora {

TNarrowChar ReadNarrowChar(std::string_view text, size_t pos) {
  size_t end = pos;
  const int32_t codePoint = DecodeUtf8(text, end);
  // A malformed sequence reads as U+FFFD, which the code page lacks: it has no code.
  return {end - pos, EncodeWindows1252Char(codePoint)};
}

WideString NarrowToWide(std::string_view text) {
  return Utf8ToWide(text);
}

NarrowString WideToNarrow(std::u16string_view text) {
  return WideToUtf8(text);
}

} // namespace velmora
