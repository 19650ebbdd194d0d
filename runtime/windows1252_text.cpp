#include "runtime/windows1252_text.h"

namespace velmora {

namespace {

// The characters of the bytes 0x80 to 0x9F; elsewhere the code page is Latin-1.
constexpr char16_t kFrom0x80[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, // 0x80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, // 0x88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 0x90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178, // 0x98
};

char16_t DecodeByte(unsigned char byte) {
  return byte >= 0x80 && byte < 0xA0 ? kFrom0x80[byte - 0x80] : char16_t{byte};
}

} // namespace

int EncodeWindows1252Char(int32_t codePoint) {
  if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint <= 0xFF)) {
    return codePoint;
  }
  for (int i = 0; i < 32; ++i) {
    if (kFrom0x80[i] == codePoint) {
      return 0x80 + i;
    }
  }
  return -1;
}

NarrowString EncodeWindows1252(std::string_view text) {
  NarrowString result;
  result.reserve(text.size());
  size_t next = 0;
  while (next < text.size()) {
    // ASCII bytes stand for themselves; only the runs between them are decoded. A run also
    // takes the byte right after each byte above 0x7F, which a double-byte ANSI code page
    // may use as a trail byte, so it decodes as it would within the whole text.
    size_t end = next;
    while (end < text.size() && static_cast<unsigned char>(text[end]) < 0x80) {
      ++end;
    }
    // Windows-1252 keeps the ASCII range as it is.
    result.append(text.data() + next, end - next);
    next = end;
    const auto high = [&](size_t at) { return static_cast<unsigned char>(text[at]) >= 0x80; };
    while (end < text.size() && (high(end) || (end > next && high(end - 1)))) {
      ++end;
    }
    if (next == end) {
      break;
    }
    const WideString wide = NarrowToWide(text.substr(next, end - next));
    for (size_t i = 0; i < wide.size(); ++i) {
      const char16_t unit = wide[i];
      if (IsHighSurrogate(unit) && i + 1 < wide.size() && IsLowSurrogate(wide[i + 1])) {
        ++i; // one character beyond the code page
      }
      const int encoded = IsSurrogate(unit) ? -1 : EncodeWindows1252Char(unit);
      result += encoded < 0 ? '?' : static_cast<char>(encoded);
    }
    next = end;
  }
  return result;
}

NarrowString DecodeWindows1252(std::string_view bytes) {
  WideString result;
  result.reserve(bytes.size());
  for (char c : bytes) {
    result += DecodeByte(static_cast<unsigned char>(c));
  }
  return WideToNarrow(result);
}

} // namespace velmora
