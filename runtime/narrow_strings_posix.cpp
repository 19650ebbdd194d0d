#include "runtime/strings.h"
#include "runtime/narrow_chars.h"

// Narrow strings on Linux are UTF-8.

namespace velmora {

namespace {

// The characters of the Windows-1252 bytes 0x80 to 0x9F; the five bytes that the code page
// leaves unassigned stand for the control characters of their own value.
constexpr char16_t kWindows1252From0x80[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, // 0x80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, // 0x88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 0x90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178, // 0x98
};

int Windows1252Code(int32_t codePoint) {
  // Elsewhere the code page is Latin-1.
  if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint <= 0xFF)) {
    return codePoint;
  }
  for (int i = 0; i < 32; ++i) {
    if (kWindows1252From0x80[i] == codePoint) {
      return 0x80 + i;
    }
  }
  return -1;
}

} // namespace

TNarrowChar ReadNarrowChar(std::string_view text, size_t pos) {
  size_t end = pos;
  const int32_t codePoint = DecodeUtf8(text, end);
  // A malformed sequence reads as U+FFFD, which the code page lacks: it has no code.
  return {end - pos, Windows1252Code(codePoint)};
}

WideString NarrowToWide(std::string_view text) {
  return Utf8ToWide(text);
}

NarrowString WideToNarrow(std::u16string_view text) {
  return WideToUtf8(text);
}

} // namespace velmora
