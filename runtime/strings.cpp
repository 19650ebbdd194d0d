/*
 * Implements the UTF-8 and UTF-16 conversions declared in the header, ASCII case-insensitive
 * comparison and byte trimming. DecodeUtf8 is the only UTF-8 reader: Utf8ToWide calls it for each
 * non-ASCII byte and passes the code point to AppendUtf16. WideToUtf8 pairs surrogates itself and
 * hands each code point to AppendUtf8, which checks it before AppendUtf8Unchecked emits the bytes.
 * Invalid input in either direction becomes U+FFFD.
 */
#include "runtime/strings.h"

namespace velmora {

namespace {

bool IsContinuation(unsigned char byte) {
  return (byte & 0xC0) == 0x80;
}

bool IsScalarValue(int32_t codePoint) {
  return codePoint >= 0 && codePoint <= kMaxCodePoint && !IsSurrogate(codePoint);
}

} // namespace

// pos must be below text.size(). The lead byte is consumed first, so even a rejected lead advances
// pos by one.
int32_t DecodeUtf8(std::string_view text, size_t& pos) {
  const auto lead = static_cast<unsigned char>(text[pos++]);
  if (lead < 0x80) {
    return lead;
  }
  int needed;
  int32_t codePoint;
  // The range of the second byte excludes overlong forms, surrogates and values above U+10FFFF.
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    needed = 1;
    codePoint = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    needed = 2;
    codePoint = lead & 0x0F;
    // Lead E0 requires a second byte of A0..BF, so the result is at least U+0800; ED requires
    // 80..9F, which keeps out D800..DFFF.
    if (lead == 0xE0) {
      low = 0xA0;
    } else if (lead == 0xED) {
      high = 0x9F;
    }
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    needed = 3;
    codePoint = lead & 0x07;
    // Lead F0 requires 90..BF, so the result is at least U+10000; F4 requires 80..8F, so it is at
    // most U+10FFFF.
    if (lead == 0xF0) {
      low = 0x90;
    } else if (lead == 0xF4) {
      high = 0x8F;
    }
  } else {
    // Continuation bytes 80..BF, the overlong leads C0 and C1, and F5..FF each give U+FFFD for one
    // byte.
    return kReplacementCharacter;
  }
  for (int i = 0; i < needed; ++i) {
    // A sequence cut short, or a bad trailing byte, returns U+FFFD without consuming that byte, so
    // the byte starts the next read.
    if (pos >= text.size()) {
      return kReplacementCharacter;
    }
    const auto byte = static_cast<unsigned char>(text[pos]);
    if (i == 0 ? (byte < low || byte > high) : !IsContinuation(byte)) {
      return kReplacementCharacter;
    }
    // For example, E2 82 AC: the lead gives 0x02, then (0x02 << 6) | 0x02 = 0x82, then (0x82 << 6)
    // | 0x2C = 0x20AC.
    codePoint = (codePoint << 6) | (byte & 0x3F);
    ++pos;
  }
  return codePoint;
}

// For example, 0xE9 gives C3 A9: 0xE9 >> 6 = 3 and 0xE9 & 0x3F = 0x29.
void AppendUtf8Unchecked(NarrowString& out, uint32_t value) {
  if (value < 0x80) {
    out += static_cast<char>(value);
  } else if (value < 0x800) {
    out += static_cast<char>(0xC0 | (value >> 6));
    out += static_cast<char>(0x80 | (value & 0x3F));
  } else if (value < 0x10000) {
    out += static_cast<char>(0xE0 | (value >> 12));
    out += static_cast<char>(0x80 | ((value >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (value & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (value >> 18));
    out += static_cast<char>(0x80 | ((value >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((value >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (value & 0x3F));
  }
}

void AppendUtf8(NarrowString& out, int32_t codePoint) {
  AppendUtf8Unchecked(
      out, static_cast<uint32_t>(IsScalarValue(codePoint) ? codePoint : kReplacementCharacter));
}

namespace {

template <class TView> bool SameAsciiTextOf(TView a, TView b) {
  // Lowering only A to Z never changes the length, so texts of different lengths never match;
  // non-ASCII units must be equal as they stand.
  if (a.size() != b.size()) {
    return false;
  }
  for (size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) {
      return false;
    }
  }
  return true;
}

} // namespace

bool SameAsciiText(std::string_view a, std::string_view b) {
  return SameAsciiTextOf(a, b);
}

bool SameAsciiText(std::u16string_view a, std::u16string_view b) {
  return SameAsciiTextOf(a, b);
}

void AppendUtf16(WideString& out, int32_t codePoint) {
  if (!IsScalarValue(codePoint)) {
    codePoint = kReplacementCharacter;
  }
  if (codePoint < 0x10000) {
    out += static_cast<char16_t>(codePoint);
  } else {
    // For example, U+1F600: the offset is 0xF600, giving 0xD800 + 0x3D = 0xD83D and 0xDC00 + 0x200
    // = 0xDE00.
    const int32_t offset = codePoint - 0x10000;
    out += static_cast<char16_t>(0xD800 + (offset >> 10));
    out += static_cast<char16_t>(0xDC00 + (offset & 0x3FF));
  }
}

std::string_view Trim(std::string_view text) {
  // Bytes above 0x7F are never removed, so a UTF-8 sequence is never cut.
  while (!text.empty() && static_cast<unsigned char>(text.front()) <= 0x20) {
    text.remove_prefix(1);
  }
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= 0x20) {
    text.remove_suffix(1);
  }
  return text;
}

WideString Utf8ToWide(std::string_view text) {
  WideString result;
  result.reserve(text.size());
  size_t pos = 0;
  while (pos < text.size()) {
    const auto byte = static_cast<unsigned char>(text[pos]);
    if (byte < 0x80) {
      result += static_cast<char16_t>(byte);
      ++pos;
    } else {
      AppendUtf16(result, DecodeUtf8(text, pos));
    }
  }
  return result;
}

NarrowString WideToUtf8(std::u16string_view text) {
  NarrowString result;
  result.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // Runs of ASCII, most of any text here, are copied without the encoder.
    size_t asciiEnd = i;
    // A run of units below 0x80 is copied byte for byte without the encoder.
    while (asciiEnd < text.size() && text[asciiEnd] < 0x80) {
      ++asciiEnd;
    }
    if (asciiEnd != i) {
      const size_t start = result.size();
      result.resize(start + (asciiEnd - i));
      for (size_t k = i; k < asciiEnd; ++k) {
        result[start + (k - i)] = static_cast<char>(text[k]);
      }
      // i now points at the first non-ASCII unit; the loop's ++i steps past it after it is encoded
      // below.
      i = asciiEnd;
      if (i == text.size()) {
        break;
      }
    }
    const char16_t unit = text[i];
    int32_t codePoint = unit;
    // Only a high surrogate followed by a low one forms a code point; any other surrogate reaches
    // AppendUtf8 alone.
    if (IsHighSurrogate(unit) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
      codePoint = CombineSurrogates(unit, text[i + 1]);
      ++i;
    }
    AppendUtf8(result, codePoint); // a lone surrogate becomes U+FFFD there
  }
  return result;
}

} // namespace velmora
