/*
 * Parses the attribute definitions of one ATTLIST declaration held in FText, one per Next call,
 * each starting at FPosition where the previous one ended. Next reads the name, then calls
 * ReadType, which hands enumerations to ReadEnumeration, then ReadDefault. These fill a signal
 * whose texts are views into FText. A malformed definition moves FPosition to the end, so Pending
 * then reports false.
 */
#include "xml/dtd/attlist_definitions.h"

#include "dom/parse_errors.h"
#include "dom/xml_rules.h"
#include "xml/dtd/dtd_signals.h"

namespace velmora {

namespace {

size_t SkipSpace(std::u16string_view text, size_t i) {
  while (i < text.size() && isWhiteSpaceChar(text[i])) {
    ++i;
  }
  return i;
}

// The characters from i up to white space or the end.
std::u16string_view TakeUntilSpace(std::u16string_view text, size_t& i) {
  const size_t start = i;
  while (i < text.size() && !isWhiteSpaceChar(text[i])) {
    ++i;
  }
  return text.substr(start, i - start);
}

bool SpaceAt(std::u16string_view text, size_t i) {
  return i < text.size() && isWhiteSpaceChar(text[i]);
}

std::u16string_view TrimSpace(std::u16string_view text) {
  const size_t start = SkipSpace(text, 0);
  size_t end = text.size();
  while (end > start && isWhiteSpaceChar(text[end - 1])) {
    --end;
  }
  return text.substr(start, end - start);
}

struct TTypeKeyword {
  std::u16string_view Text;
  TDtdAttrType Type;
};

// Matched exactly against the whole keyword, so IDREFS does not match ID.
constexpr TTypeKeyword kTypeKeywords[] = {
    {u"CDATA", atCData},       {u"ID", atId},
    {u"IDREF", atIdRef},       {u"IDREFS", atIdRefs},
    {u"ENTITY", atEntity},     {u"ENTITIES", atEntities},
    {u"NMTOKEN", atNmToken},   {u"NMTOKENS", atNmTokens},
    {u"NOTATION", atNotation},
};

} // namespace

bool TXmlAttListDefinitions::Pending() {
  // Skips white space and stores the new position, so Next starts at the name.
  FPosition = SkipSpace(FText, FPosition);
  return FPosition < FText.size();
}

TXmlErrorType TXmlAttListDefinitions::Next(TXmlAttributeDefinitionSignal& signal) {
  const std::u16string_view text = FText;
  size_t i = SkipSpace(text, FPosition);
  // Fields that only some definitions set are reset so the previous definition's values do not
  // linger.
  signal.EnumTokens.clear();
  signal.DefaultValue = std::u16string_view();
  signal.AttrName = TakeUntilSpace(text, i);
  // Each part must be followed by white space, and after the default the text must end or go on
  // with white space. "a CDATA #IMPLIED" passes; "a CDATA#IMPLIED" fails because the keyword then
  // reads CDATA#IMPLIED.
  const bool read = SpaceAt(text, i) && ReadType(text, i, signal) && ReadDefault(text, i, signal) &&
                    (i == text.size() || SpaceAt(text, i));
  // On failure the rest of the text is skipped.
  FPosition = read ? i : text.size();
  return read ? ekNone : ekInvalidAttlistDecl;
}

// At white space after the name.
bool TXmlAttListDefinitions::ReadType(std::u16string_view text, size_t& i,
                                      TXmlAttributeDefinitionSignal& signal) {
  i = SkipSpace(text, i);
  // A bare enumeration has no keyword and is recorded as atNmToken.
  if (i < text.size() && text[i] == '(') {
    signal.AttrType = atNmToken;
    return ReadEnumeration(text, i, signal);
  }
  const std::u16string_view keyword = TakeUntilSpace(text, i);
  bool known = false;
  for (const TTypeKeyword& entry : kTypeKeywords) {
    if (entry.Text == keyword) {
      signal.AttrType = entry.Type;
      known = true;
      break;
    }
  }
  // A keyword at the very end of the text fails, since a default must follow it.
  if (!known || !SpaceAt(text, i)) {
    return false;
  }
  // NOTATION must be followed by its parenthesized list.
  if (signal.AttrType != atNotation) {
    return true;
  }
  i = SkipSpace(text, i);
  return i < text.size() && text[i] == '(' && ReadEnumeration(text, i, signal);
}

// At "(": up to the first ")", which white space must follow.
bool TXmlAttListDefinitions::ReadEnumeration(std::u16string_view text, size_t& i,
                                             TXmlAttributeDefinitionSignal& signal) {
  // The first ")" ends the list, and white space must follow it because a default comes next.
  const size_t close = text.find(u')', i);
  if (close == std::u16string_view::npos || !SpaceAt(text, close + 1)) {
    return false;
  }
  const std::u16string_view inner = TrimSpace(text.substr(i + 1, close - i - 1));
  // Empty lists and a trailing "|" are refused.
  if (inner.empty() || inner.back() == '|') {
    return false;
  }
  // Splits on "|" and trims each token: "( a | b )" gives tokens a and b.
  size_t start = 0;
  for (;;) {
    const size_t bar = inner.find(u'|', start);
    signal.EnumTokens.push_back(TrimSpace(inner.substr(start, bar - start)));
    if (bar == std::u16string_view::npos) {
      break;
    }
    start = bar + 1;
  }
  i = close + 1;
  return true;
}

// At white space after the type.
bool TXmlAttListDefinitions::ReadDefault(std::u16string_view text, size_t& i,
                                         TXmlAttributeDefinitionSignal& signal) {
  i = SkipSpace(text, i);
  if (i < text.size() && text[i] == '#') {
    const std::u16string_view keyword = TakeUntilSpace(text, i);
    if (keyword == u"#REQUIRED") {
      signal.DefaultKind = dfRequired;
      return true;
    }
    if (keyword == u"#IMPLIED") {
      signal.DefaultKind = dfImplied;
      return true;
    }
    // #FIXED needs white space and then a quoted literal; any other # keyword fails.
    if (keyword != u"#FIXED" || !SpaceAt(text, i)) {
      return false;
    }
    signal.DefaultKind = dfFixed;
    i = SkipSpace(text, i);
  } else {
    signal.DefaultKind = dfValue;
  }
  if (i >= text.size() || (text[i] != '"' && text[i] != '\'')) {
    return false;
  }
  // The literal ends at the next quote of the same kind, so the other kind may appear inside, as
  // in "it's".
  const size_t close = text.find(text[i], i + 1);
  if (close == std::u16string_view::npos) {
    return false;
  }
  // A view into FText without the quotes; references are left as written.
  signal.DefaultValue = text.substr(i + 1, close - i - 1);
  i = close + 1;
  return true;
}

} // namespace velmora
