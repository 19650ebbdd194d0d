#pragma once
// Text as it can stand in XML character data or in a quoted attribute value, and read back
// as it was: markup characters and the white space that attribute values would normalize
// are written as references.

#include <cstdint>
#include <string_view>

#include "runtime/strings.h"

namespace velmora {

// How references are written: the canonical form's ('&', '<', '>', '"' by name, TAB, LF
// and CR as "&#9;", "&#10;", "&#13;"), or the attribute literals that documents keep ('>'
// stays, the white space as "&#x9;", "&#xA;", "&#xD;").
enum TEscapeStyle : uint8_t { esCanonical, esAttributeLiteral };

void AppendEscaped(WideString& out, std::u16string_view text, TEscapeStyle style);
WideString Escaped(std::u16string_view text, TEscapeStyle style);

} // namespace velmora
