#pragma once
// The characters of narrow strings one by one, in the platform's narrow encoding.

#include <cstddef>
#include <string_view>

namespace velmora {

// One character of a narrow text, for comparing texts character by character.
struct TNarrowChar {
  size_t Length;   // its bytes
  int Windows1252; // its code in Windows-1252, or -1 when that code page lacks it
};
// The character that starts at text[pos], pos < text.size(): on Windows one byte of the
// ANSI code page; on Linux one UTF-8 sequence, where bytes that start none are a character
// of their own without a code.
TNarrowChar ReadNarrowChar(std::string_view text, size_t pos);

} // namespace velmora
