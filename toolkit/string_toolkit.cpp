/*
 * Keeps the process-wide case tables and the narrow string helpers built on them.
 * MutableCaseTables builds Flip, Upper and Lower on first use from the default alphabets, and
 * SetCaseAlphabets rebuilds the same tables in place, so later reads through CaseTables see the
 * new pairing. ReplaceAll first collects every occurrence, exactly through find or ignoring case
 * through the Flip table, and only then builds the new text in one reserved string.
 */
#include "toolkit/string_toolkit.h"

#include "platform/version_record.h"
#include "runtime/narrow_chars.h"
#include "runtime/format.h"

namespace velmora {

namespace {

// Every byte first maps to itself, so bytes missing from the alphabets stay unchanged in all three
// tables.
void ResetToIdentity(TCaseTables& tables) {
  for (int i = 0; i < 256; ++i) {
    tables.Flip[i] = tables.Upper[i] = tables.Lower[i] = static_cast<unsigned char>(i);
  }
}

// Reads upper at each index of lower, so upper must be at least as long; a byte at the same index
// in both alphabets pairs with itself, and a repeated byte keeps the pairing written last.
void PairLetters(TCaseTables& tables, std::string_view lower, std::string_view upper) {
  for (size_t i = 0; i < lower.size(); ++i) {
    const auto l = static_cast<unsigned char>(lower[i]);
    const auto u = static_cast<unsigned char>(upper[i]);
    tables.Flip[l] = u;
    tables.Upper[l] = u;
    tables.Flip[u] = l;
    tables.Lower[u] = l;
  }
}

// The alphabets in force at start-up, as Windows-1252 bytes: "aäbcdefghijklmnoöpqrsßtuüvwxyz"
// and "AÄBCDEFGHIJKLMNOÖPQRSßTUÜVWXYZ" (\xE4 ä, \xC4 Ä, \xF6 ö, \xD6 Ö, \xDF ß, \xFC ü,
// \xDC Ü).
const NarrowString& DefaultLowerAlphabet() {
  static const NarrowString alphabet = "a\xE4"
                                       "bcdefghijklmno\xF6"
                                       "pqrs\xDF"
                                       "tu\xFC"
                                       "vwxyz";
  return alphabet;
}

const NarrowString& DefaultUpperAlphabet() {
  static const NarrowString alphabet = "A\xC4"
                                       "BCDEFGHIJKLMNO\xD6"
                                       "PQRS\xDF"
                                       "TU\xDC"
                                       "VWXYZ";
  return alphabet;
}

TCaseTables& MutableCaseTables() {
  // Built on first use, so before anything reads them.
  static TCaseTables tables = [] {
    TCaseTables built;
    ResetToIdentity(built);
    PairLetters(built, DefaultLowerAlphabet(), DefaultUpperAlphabet());
    return built;
  }();
  return tables;
}

// The length of the occurrence of search that starts at text[pos] when case is ignored, or
// 0. Characters are compared whole, as the platform's narrow encoding makes them: a search
// character matches a text character with the same bytes or, through the Windows-1252 codes
// of both, its case partner; "?" matches any one character.
size_t MatchLengthIgnoringCase(std::string_view text, size_t pos, std::string_view search,
                               const unsigned char* flip) {
  size_t end = pos;
  for (size_t s = 0; s < search.size();) {
    if (end >= text.size()) {
      return 0;
    }
    const TNarrowChar textChar = ReadNarrowChar(text, end);
    // A '?' counts as one search byte with no Windows-1252 code, while the text still advances by
    // a whole character. Example: search "?b" on "xB": '?' takes x, then b and B differ as bytes
    // but Flip maps b to B, so the length is 2.
    const TNarrowChar searchChar =
        search[s] == '?' ? TNarrowChar{1, -1} : ReadNarrowChar(search, s);
    // A character without a Windows-1252 code (-1) matches only by its bytes.
    const bool matches = search[s] == '?' ||
                         text.substr(end, textChar.Length) == search.substr(s, searchChar.Length) ||
                         (searchChar.Windows1252 >= 0 &&
                          flip[searchChar.Windows1252] == textChar.Windows1252);
    if (!matches) {
      return 0;
    }
    s += searchChar.Length;
    end += textChar.Length;
  }
  // Counted in text bytes, so it may differ from search.size().
  return end - pos;
}

struct TOccurrence {
  size_t Position;
  size_t Length; // ignoring case, a character may match one of another length
};

std::vector<TOccurrence> FindOccurrences(std::string_view text, std::string_view search,
                                         bool ignoreCase) {
  std::vector<TOccurrence> found;
  if (!ignoreCase) {
    // Searching again from the end of each match keeps occurrences apart: "aa" in "aaaa" is found
    // at 0 and 2 only.
    for (size_t pos = text.find(search); pos != std::string_view::npos;
         pos = text.find(search, pos + search.size())) {
      found.push_back({pos, search.size()});
    }
    return found;
  }
  const unsigned char* flip = CaseTables().Flip;
  // Without a match the scan steps one whole narrow character, never into the middle of one.
  for (size_t pos = 0; pos < text.size();) {
    if (const size_t length = MatchLengthIgnoringCase(text, pos, search, flip)) {
      found.push_back({pos, length});
      pos += length;
    } else {
      pos += ReadNarrowChar(text, pos).Length;
    }
  }
  return found;
}

} // namespace

const TCaseTables& CaseTables() {
  return MutableCaseTables();
}

void SetCaseAlphabets(std::string_view lower, std::string_view upper) {
  if (lower.empty() || upper.empty() || lower.size() != upper.size()) {
    return;
  }
  TCaseTables& tables = MutableCaseTables();
  ResetToIdentity(tables);
  PairLetters(tables, lower, upper);
}

void SetDefaultCaseAlphabets() {
  SetCaseAlphabets(DefaultLowerAlphabet(), DefaultUpperAlphabet());
}

int ReplaceAll(NarrowString& text, std::string_view search, std::string_view replacement,
               bool ignoreCase) {
  // An empty search would match at every position without advancing, so it is refused.
  if (search.empty()) {
    return 0;
  }
  const std::vector<TOccurrence> occurrences = FindOccurrences(text, search, ignoreCase);
  if (occurrences.empty()) {
    return 0;
  }
  // The exact result size: text "a-b-c", search "-" and replacement "--" give 5 - 1 + 2 - 1 + 2 =
  // 7.
  size_t length = text.size();
  for (const TOccurrence& occurrence : occurrences) {
    length = length - occurrence.Length + replacement.size();
  }
  NarrowString result;
  result.reserve(length);
  size_t copied = 0;
  for (const TOccurrence& occurrence : occurrences) {
    // Occurrences come in rising order without overlap, so the gap since the last one is never
    // negative.
    result.append(text, copied, occurrence.Position - copied);
    result += replacement;
    copied = occurrence.Position + occurrence.Length;
  }
  result.append(text, copied, NarrowString::npos);
  text = std::move(result);
  return static_cast<int>(occurrences.size());
}

TVariant ChooseValue(bool condition, const TVariant& whenTrue, const TVariant& whenFalse) {
  return condition ? whenTrue : whenFalse;
}

std::vector<NarrowString> SplitText(char delimiter, std::string_view text) {
  std::vector<NarrowString> parts;
  size_t start = 0;
  for (;;) {
    // Text without the delimiter gives one part, itself; "" gives one empty part, and "a," gives
    // "a" and "".
    const size_t end = text.find(delimiter, start);
    if (end == std::string_view::npos) {
      parts.emplace_back(text.substr(start));
      return parts;
    }
    parts.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
}

NarrowString JoinText(std::string_view separator, const std::vector<NarrowString>& parts) {
  if (parts.empty()) {
    return NarrowString();
  }
  size_t length = separator.size() * (parts.size() - 1);
  for (const NarrowString& part : parts) {
    length += part.size();
  }
  // One allocation of the exact size; running out of memory propagates as std::bad_alloc.
  NarrowString result;
  result.reserve(length);
  result += parts.front();
  for (size_t i = 1; i < parts.size(); ++i) {
    result += separator;
    result += parts[i];
  }
  return result;
}

NarrowString FileVersionText(const NarrowString& fileName) {
  const std::optional<TFixedFileVersion> version = ReadFileVersionRecord(fileName);
  if (!version) {
    return NarrowString();
  }
  return Format("%d.%d.%d.%d", {version->FileVersionMS >> 16, version->FileVersionMS & 0xFFFF,
                                version->FileVersionLS >> 16, version->FileVersionLS & 0xFFFF});
}

} // namespace velmora
