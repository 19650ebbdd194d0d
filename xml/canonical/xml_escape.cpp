/*
 * Escapes text character by character: ReferenceFor picks a reference for the style, and
 * characters without one are copied unchanged.
 */
#include "xml/canonical/xml_escape.h"

namespace velmora {

namespace {

// The reference for c in style, or empty when c stands as it is.
std::u16string_view ReferenceFor(char16_t c, TEscapeStyle style) {
  const bool canonical = style == esCanonical;
  switch (c) {
  case u'&':
    return u"&amp;";
  case u'<':
    return u"&lt;";
  case u'>':
    // Outside the canonical style '>' stays itself, while '&', '<' and '"' are escaped in both
    // styles.
    return canonical ? u"&gt;" : u"";
  case u'"':
    return u"&quot;";
  case 0x09:
    return canonical ? u"&#9;" : u"&#x9;";
  case 0x0A:
    return canonical ? u"&#10;" : u"&#xA;";
  case 0x0D:
    return canonical ? u"&#13;" : u"&#xD;";
  default:
    return u"";
  }
}

} // namespace

void AppendEscaped(WideString& out, std::u16string_view text, TEscapeStyle style) {
  for (char16_t c : text) {
    const std::u16string_view reference = ReferenceFor(c, style);
    if (reference.empty()) {
      out += c;
    } else {
      out += reference;
    }
  }
}

WideString Escaped(std::u16string_view text, TEscapeStyle style) {
  WideString out;
  out.reserve(text.size());
  AppendEscaped(out, text, style);
  return out;
}

} // namespace velmora
