/*
 * Checks the string helpers. ReplaceAll is tested with case-sensitive, case-insensitive and
 * wildcard matching over the narrow encoding. The case tables that drive ignoring case are
 * checked, along with how SetCaseAlphabets replaces them. SplitText and JoinText are checked as
 * inverses, and ChooseValue and FileVersionText are also covered. The case alphabets are
 * process-wide, so each test that changes them restores the defaults before it ends.
 */
#include "toolkit/string_toolkit.h"

#include <gtest/gtest.h>

#include "platform/executable_path.h"
#include "tests/support/temp_folder.h"

namespace velmora {
namespace {

// The texts are given as characters and tried in the platform's narrow encoding.
struct TReplaceCase {
  // Name labels the case. Text, Search, Replacement and Expected go through WideToNarrow, and
  // Count is the number of replacements ReplaceAll must return.
  const char* Name;
  std::u16string_view Text;
  std::u16string_view Search;
  std::u16string_view Replacement;
  bool IgnoreCase;
  std::u16string_view Expected;
  int Count;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const TReplaceCase& c, std::ostream* out) {
  *out << c.Name;
}

class ReplaceAllCases : public ::testing::TestWithParam<TReplaceCase> {};

TEST_P(ReplaceAllCases, ReplacesEveryOccurrenceOnce) {
  const TReplaceCase& c = GetParam();
  // ReplaceAll edits text in place and returns the number of replacements.
  NarrowString text = WideToNarrow(c.Text);
  EXPECT_EQ(ReplaceAll(text, WideToNarrow(c.Search), WideToNarrow(c.Replacement), c.IgnoreCase),
            c.Count);
  EXPECT_EQ(text, WideToNarrow(c.Expected));
}

// Matches are found left to right and never overlap: "0000" holds two "00", but "000" holds only
// one. Inserted text is not searched again, so replacing "a" with "aa" in "aaa" gives six letters.
// ? matches any single character when ignoring case and is literal otherwise.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReplaceAllCases,
    ::testing::Values(
        TReplaceCase{"PlusToZeros", u"+49+1", u"+", u"00", false, u"0049001", 2},
        TReplaceCase{"FourZerosNoOverlap", u"0000", u"00", u"0", false, u"00", 2},
        TReplaceCase{"ThreeZeros", u"000", u"00", u"0", false, u"00", 1},
        TReplaceCase{"InsertedTextNotSearchedAgain", u"aaa", u"a", u"aa", false, u"aaaaaa", 3},
        TReplaceCase{"EmptySearch", u"abc", u"", u"x", false, u"abc", 0},
        TReplaceCase{"NoOccurrence", u"abc", u"x", u"y", false, u"abc", 0},
        TReplaceCase{"EmptyReplacementDeletes", u"a;b;;c", u";", u"", false, u"abc", 3},
        TReplaceCase{"SearchLongerThanText", u"ab", u"abc", u"x", true, u"ab", 0},
        TReplaceCase{"CaseSensitiveByDefault", u"Abc abc", u"abc", u"x", false, u"Abc x", 1},
        TReplaceCase{"IgnoreCaseAscii", u"Abc aBC", u"abc", u"x", true, u"x x", 2},
        TReplaceCase{"IgnoreCaseUmlaut", u"Ärger", u"ä", u"ae", true, u"aerger", 1},
        TReplaceCase{"IgnoreCaseUmlautsBothWays", u"ÄÖÜ äöü Äou", u"äöü", u"-", true, u"- - Äou",
                     2},
        TReplaceCase{"SharpSHasNoOtherCase", u"STRASSE straße", u"ß", u"ss", true,
                     u"STRASSE strasse", 1},
        TReplaceCase{"LettersOutsideTheAlphabetsKeepTheirCase", u"é É", u"é", u"e", true, u"e É",
                     1},
        TReplaceCase{"WildcardInIgnoreCaseMode", u"BCD bxd bd", u"b?d", u"-", true, u"- - bd", 2},
        TReplaceCase{"WildcardTakesAWholeCharacter", u"bäd b\u4000d", u"b?d", u"-", true, u"- -",
                     2},
        TReplaceCase{"WildcardIsLiteralOtherwise", u"bxd b?d", u"b?d", u"-", false, u"bxd -", 1},
        TReplaceCase{"LineBreaksInOrder", u"a\r\nb", u"\r\n", u",", false, u"a,b", 1}),
    [](const auto& info) { return info.param.Name; });

// Where the narrow encoding holds every character (UTF-8), a search never matches part of
// one: the first byte of "Ā" is "Ä" in Windows-1252, whose partner "ä" starts U+4000.
TEST(ReplaceAll, IgnoringCaseComparesWholeCharacters) {
  const std::u16string_view wide = u"\u4000\u0100\u0101";
  NarrowString text = WideToNarrow(wide);
  // A round trip that loses characters means the narrow encoding cannot hold them.
  if (NarrowToWide(text) != wide) {
    GTEST_SKIP() << "the narrow encoding lacks these characters";
  }
  const NarrowString original = text;
  // U+0100 and U+0101 are outside the case alphabets, so ignoring case still matches only the
  // exact character.
  EXPECT_EQ(ReplaceAll(text, WideToNarrow(u"\u0100"), "x", true), 1); // not U+0101 either
  EXPECT_EQ(text, WideToNarrow(u"\u4000x\u0101"));
  text = original;
  // When ignoring case, ? stands for one whole character however many bytes it takes, so three
  // characters give three replacements.
  EXPECT_EQ(ReplaceAll(text, "?", "-", true), 3);
  EXPECT_EQ(text, "---");
  // A byte that starts no character is a character of its own: only that byte matches it.
  text = "\xC4rger \xE4rger";
  EXPECT_EQ(ReplaceAll(text, "\xE4", "a", true), 1);
  EXPECT_EQ(text, "\xC4rger arger");
}

// The tables pair Windows-1252 codes; the letters of its bytes 0x80 to 0x9F are found in
// the narrow text whatever its encoding.
TEST(ReplaceAll, IgnoringCaseUsesTheAlphabetsInForce) {
  // The two strings pair by position: the first lower letter goes with the first upper letter.
  SetCaseAlphabets("\x9A\x9C", "\x8A\x8C"); // š œ, Š Œ
  NarrowString text = WideToNarrow(u"Š š Œ œ a A");
  EXPECT_EQ(ReplaceAll(text, WideToNarrow(u"š"), "s", true), 2);
  EXPECT_EQ(ReplaceAll(text, WideToNarrow(u"Œ"), "oe", true), 2);
  // 'a' and 'A' are no longer a pair, so only the lowercase a is replaced.
  EXPECT_EQ(ReplaceAll(text, "a", "-", true), 1); // no longer paired
  SetDefaultCaseAlphabets();
  EXPECT_EQ(text, "s s oe oe - A");
}

// Each of a million matches grows the text by one byte. Shifting the rest of the text for every
// match would make this quadratic.
TEST(ReplaceAll, ManyOccurrencesInLinearTime) {
  NarrowString text(1'000'000, '+');
  EXPECT_EQ(ReplaceAll(text, "+", "00"), 1'000'000);
  EXPECT_EQ(text.size(), 2'000'000u);
  EXPECT_EQ(text.find_first_not_of('0'), NarrowString::npos);
}

TEST(CaseTables, DefaultsPairAsciiAndGermanLetters) {
  const TCaseTables& tables = CaseTables();
  // Flip maps a letter to its partner in either direction. Upper and Lower map one way only and
  // leave other bytes as they are.
  EXPECT_EQ(tables.Flip['a'], 'A');
  EXPECT_EQ(tables.Flip['Z'], 'z');
  EXPECT_EQ(tables.Upper['q'], 'Q');
  EXPECT_EQ(tables.Lower['Q'], 'q');
  EXPECT_EQ(tables.Upper['Q'], 'Q');
  // 0xE4/0xC4, 0xF6/0xD6 and 0xFC/0xDC pair in both directions. 0xDF has no partner and maps to
  // itself.
  for (const auto& [lower, upper] : {std::pair{0xE4, 0xC4}, {0xF6, 0xD6}, {0xFC, 0xDC}}) {
    EXPECT_EQ(tables.Flip[lower], upper);
    EXPECT_EQ(tables.Flip[upper], lower);
  }
  EXPECT_EQ(tables.Flip[0xDF], 0xDF); // sharp s
  EXPECT_EQ(tables.Flip[0xE9], 0xE9); // e acute is not in the alphabets
  EXPECT_EQ(tables.Flip['?'], '?');
}

TEST(CaseTables, SetCaseAlphabetsReplacesAllPairsOrNothing) {
  // Setting alphabets first resets every pair, so a letter outside the new alphabets maps to
  // itself.
  SetCaseAlphabets("xy", "XY");
  EXPECT_EQ(CaseTables().Flip['x'], 'X');
  EXPECT_EQ(CaseTables().Flip['a'], 'a'); // the tables were reset first
  // Unequal lengths leave the tables untouched, and so do empty alphabets, so x still pairs with
  // X.
  SetCaseAlphabets("abc", "AB");          // lengths differ: ignored
  SetCaseAlphabets("", "");
  EXPECT_EQ(CaseTables().Flip['x'], 'X');
  EXPECT_EQ(CaseTables().Flip['a'], 'a');
  SetDefaultCaseAlphabets();
  EXPECT_EQ(CaseTables().Flip['a'], 'A');
  EXPECT_EQ(CaseTables().Flip[0xE4], 0xC4);
}

TEST(SplitText, CutsAtEveryDelimiter) {
  using TParts = std::vector<NarrowString>;
  // Every delimiter cuts, so n delimiters give n+1 parts, empty ones included. Empty text is a
  // single empty part.
  EXPECT_EQ(SplitText('.', "0.2.1.19"), (TParts{"0", "2", "1", "19"}));
  EXPECT_EQ(SplitText('.', "a..b"), (TParts{"a", "", "b"}));
  EXPECT_EQ(SplitText('.', "a."), (TParts{"a", ""}));
  EXPECT_EQ(SplitText('.', "."), (TParts{"", ""}));
  EXPECT_EQ(SplitText('.', ""), (TParts{""}));
  EXPECT_EQ(SplitText('.', "abc"), (TParts{"abc"}));
}

TEST(JoinText, PutsTheSeparatorBetweenNeighbours) {
  EXPECT_EQ(JoinText(", ", {}), "");
  EXPECT_EQ(JoinText(", ", {"only"}), "only");
  EXPECT_EQ(JoinText(", ", {"", ""}), ", ");
  EXPECT_EQ(JoinText(" ", {"+49", "30"}), "+49 30");
  EXPECT_EQ(JoinText("", {"a", "b", "c"}), "abc");
}

TEST(JoinText, KeepsEveryPieceOfALongJoin) {
  std::vector<NarrowString> parts;
  size_t total = 0;
  for (int i = 0; i < 100'000; ++i) {
    // Pieces are 1 to 17 bytes ending in |. The joined length is all the pieces plus one separator
    // between each pair of neighbours.
    parts.push_back(NarrowString(static_cast<size_t>(i % 17), 'x') + "|");
    total += parts.back().size();
  }
  const NarrowString joined = JoinText(";", parts);
  EXPECT_EQ(joined.size(), total + parts.size() - 1);
  EXPECT_EQ(SplitText(';', joined), parts);
}

TEST(ChooseValue, CopiesTheChosenValue) {
  // The first value is returned for true and the second for false. An empty variant stays empty.
  EXPECT_EQ(ChooseValue(true, TVariant("a"), TVariant(2)), TVariant("a"));
  EXPECT_EQ(ChooseValue(false, TVariant("a"), TVariant(2)), TVariant(2));
  EXPECT_TRUE(ChooseValue(false, TVariant("a"), TVariant()).IsEmpty());
}

TEST(FileVersionText, OfTheRunningProgramAndOfOtherFiles) {
  // The test program must report 0.2.1.19. A plain text file, a missing file and /bin/sh all give
  // empty text.
  EXPECT_EQ(FileVersionText(ExecutablePath()), "0.2.1.19");
  testing::TTempFolder folder;
  folder.WriteFile("plain.txt", "no version here");
  EXPECT_EQ(FileVersionText(folder.File("plain.txt")), "");
  EXPECT_EQ(FileVersionText(folder.File("missing.exe")), "");
  EXPECT_EQ(FileVersionText("/bin/sh"), "");
}

} // namespace
} // namespace velmora
