/*
 * Checks the number routines. Integer parsing accepts decimal and $-prefixed hex text with exact
 * range limits. Floats are formatted in general format with a chosen number of significant digits,
 * independent of the process locale, and parsed as strict decimal text. TVariant is checked for
 * how it renders and compares its kinds. Text that is refused gives an optional with no value.
 */
#include "runtime/numbers.h"

#include <clocale>
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "runtime/variant.h"

namespace velmora {
namespace {

TEST(IntegerParsing, AcceptsDecimalAndDollarHexWithinRange) {
  EXPECT_EQ(TryStrToInt("49"), 49);
  EXPECT_EQ(TryStrToInt("-17"), -17);
  EXPECT_EQ(TryStrToInt("+5"), 5);
  // $31 is hexadecimal: 3*16+1 = 49. The sign may stand before the $, so -$10 is -16.
  EXPECT_EQ(TryStrToInt("$31"), 49);
  EXPECT_EQ(TryStrToInt("-$10"), -16);
  EXPECT_EQ(TryStrToInt("2147483647"), 2147483647);
  // The most negative value parses even though its magnitude exceeds the largest positive value.
  EXPECT_EQ(TryStrToInt("-2147483648"), std::numeric_limits<int32_t>::min());
  EXPECT_EQ(TryStrToInt64("-9223372036854775808"), std::numeric_limits<int64_t>::min());
  EXPECT_EQ(TryHexToInt64("1f"), 31);
}

TEST(IntegerParsing, RefusesWhatIsNoNumberOrOutOfRange) {
  // Any stray character, whitespace, doubled sign or decimal point fails the whole text. $80000000
  // is 2147483648, one past the int32 maximum, so hex text obeys the same signed range.
  for (const char* text : {"", "-", "+", "$", "abc", "12a", " 12", "12 ", "--1", "+-1", "1.5",
                           "2147483648", "-2147483649", "$80000000", "99999999999999999999"}) {
    EXPECT_FALSE(TryStrToInt(text).has_value()) << text;
  }
  EXPECT_FALSE(TryStrToInt64("9223372036854775808").has_value());
  EXPECT_FALSE(TryHexToInt64("").has_value());
  // TryHexToInt64 takes bare hex digits only: a sign or empty text is refused.
  EXPECT_FALSE(TryHexToInt64("-1").has_value());
}

TEST(FloatFormatting, GeneralFormatWithFifteenDigits) {
  // With fifteen significant digits, 0.1 + 0.2 rounds back to 0.3 and 1/3 shows fifteen 3s.
  // Exponent form starts below 0.0001 and at 1E15, because 999999999999999 still fits in fifteen
  // digits. Exponents carry no plus sign and no leading zeros.
  const std::pair<double, const char*> cases[] = {
      {0, "0"},
      {49, "49"},
      {-2.5, "-2.5"},
      {0.1 + 0.2, "0.3"},
      {1.0 / 3, "0.333333333333333"},
      {0.0001, "0.0001"},
      {0.00001, "1E-5"},
      {0.000015, "1.5E-5"},
      {123456789012345, "123456789012345"},
      {999999999999999, "999999999999999"},
      {1e15, "1E15"},
      {-1.25e20, "-1.25E20"},
      {std::numeric_limits<double>::quiet_NaN(), "NaN"},
      {std::numeric_limits<double>::infinity(), "Infinity"},
      {-std::numeric_limits<double>::infinity(), "-Infinity"},
  };
  for (const auto& [value, expected] : cases) {
    EXPECT_EQ(FloatToStrGeneral(value, 15), expected) << value;
  }
  // A float argument is formatted with 7 digits here: 3.14159265 rounds to 3.141593.
  EXPECT_EQ(FloatToStrGeneral(3.14159265f, 7), "3.141593");
}

TEST(FloatFormatting, IgnoresTheProcessLocale) {
  // A German locale must not turn the separator into a comma; where the locale is not
  // installed the check still holds for the C locale.
  const char* previous = std::setlocale(LC_ALL, nullptr);
  // The string setlocale returns may be overwritten by the next call, so it is copied before
  // switching.
  const std::string saved = previous ? previous : "C";
  std::setlocale(LC_ALL, "de_DE.UTF-8");
  EXPECT_EQ(FloatToStrGeneral(1.5, 15), "1.5");
  EXPECT_EQ(TryStrToFloat("1.5"), 1.5);
  // Restores the saved locale so that later tests run under the same settings.
  std::setlocale(LC_ALL, saved.c_str());
}

TEST(FloatParsing, ReadsDecimalNumbersOnly) {
  EXPECT_EQ(TryStrToFloat("49"), 49.0);
  EXPECT_EQ(TryStrToFloat("-0.5"), -0.5);
  EXPECT_EQ(TryStrToFloat("+2e3"), 2000.0);
  // A leading dot is allowed with or without a sign, yet a lone dot or a lone sign is not a
  // number.
  EXPECT_EQ(TryStrToFloat(".5"), 0.5);
  EXPECT_EQ(TryStrToFloat("-.5"), -0.5);
  EXPECT_EQ(TryStrToFloat("+.5"), 0.5);
  // Only decimal text is read. Spellings of infinity and NaN, a comma separator, surrounding
  // spaces and stacked signs all fail.
  for (const char* text : {"", "abc", "1,5", "inf", "nan", "1.5x", " 1", "-inf", "-nan",
                           "-infinity", "+inf", "+-5", "-+5", "--5", "++5", "-", "+", "."}) {
    EXPECT_FALSE(TryStrToFloat(text).has_value()) << text;
  }
}

TEST(Variant, ReadsAsTextByKind) {
  EXPECT_TRUE(TVariant().IsEmpty());
  EXPECT_EQ(TVariant().AsString(), "");
  EXPECT_EQ(TVariant("abc").AsString(), "abc");
  EXPECT_EQ(TVariant(49).AsString(), "49");
  EXPECT_EQ(TVariant(0.5).AsString(), "0.5");
  // Booleans render capitalised as True and False.
  EXPECT_EQ(TVariant(true).AsString(), "True");
  EXPECT_EQ(TVariant(false).AsString(), "False");
  // Equality needs the same kind as well as the same text: "1" differs from 1, and an empty
  // variant differs from an empty string.
  EXPECT_EQ(TVariant("1"), TVariant("1"));
  EXPECT_FALSE(TVariant("1") == TVariant(1));
  EXPECT_FALSE(TVariant() == TVariant(""));
  // A variant that stays gives copies; only one about to go gives its string up.
  const TVariant kept("abc");
  EXPECT_EQ(kept.AsString(), "abc");
  // Reading twice shows that the first AsString left the kept variant's text in place.
  EXPECT_EQ(kept.AsString(), "abc");
}

} // namespace
} // namespace velmora
