/*
 * Tests the UTF-8, UTF-16, UCS-4 and UCS-2 codecs along both paths the codecs offer: single
 * characters through DecodeChar, ReadChar and EncodeChar with the in-memory byte source and sink,
 * and whole buffers through DecodeText, EncodeText and DecodeBuffer. Character tests check the
 * code point and the byte count each call reports, the error messages, and that a failure consumes
 * input so reading can go on. Buffer tests check surrogate pairs, partial sequences left at a
 * buffer's end and the result of each decode failure mode. Line break tests cover folding breaks
 * to LF on read and the break chosen on write.
 */
#include "xml/codecs/utf_codecs.h"

#include <gtest/gtest.h>

#include "tests/xml/codecs/codec_test_support.h"

namespace velmora {
namespace {

using testing::EncodeOneChar;
using testing::ReadAllChars;
using testing::TTestByteSource;

// ---- UTF-8

TEST(Utf8Codec, DecodesEveryLengthWithItsByteCount) {
  TUTF8Codec codec;
  // One sequence of each length from 1 to 4, then a two-byte one for 0x9C, so the reported length
  // must follow the bytes read, not the size of the value.
  TTestByteSource source(codec, "A\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80\xC2\x9C");
  const std::pair<int32_t, int32_t> expected[] = {{'A', 1},     {0xE4, 2}, {0x20AC, 3},
                                                  {0x1F600, 4}, {0x9C, 2}, {kEndOfInput, 0}};
  // The last pair checks that at the end DecodeChar gives kEndOfInput with length 0; gotLength
  // starts at -1 so a length the call never set is caught.
  for (const auto& [code, length] : expected) {
    int32_t gotCode = 0;
    int32_t gotLength = -1;
    codec.DecodeChar(gotCode, gotLength);
    EXPECT_EQ(gotCode, code);
    EXPECT_EQ(gotLength, length);
  }
}

TEST(Utf8Codec, SurrogateCodePointsPassForTheCharacterRulesToRefuse) {
  TUTF8Codec codec;
  // The three bytes decode to 0xD800 without an error, one code point, so surrogate values get
  // past the codec.
  EXPECT_EQ(ReadAllChars(codec, "\xED\xA0\x80"), std::vector<int32_t>{0xD800});
}

// Name labels the case in test names; Bytes is a string_view so cases holding NUL bytes can give
// their length explicitly.
struct TInvalidCase {
  const char* Name;
  std::string_view Bytes;
};

void PrintTo(const TInvalidCase& c, std::ostream* out) {
  *out << c.Name;
}

class InvalidUtf8 : public ::testing::TestWithParam<TInvalidCase> {};

// Each failure consumes at least one byte, so a reader that goes on after it ends.
TEST_P(InvalidUtf8, RaisesAndConsumesBytes) {
  TUTF8Codec codec;
  TTestByteSource source(codec, GetParam().Bytes);
  int32_t code = 0;
  int32_t length = 0;
  try {
    codec.DecodeChar(code, length);
    FAIL() << "no error";
  } catch (const EConvertError& error) {
    EXPECT_STREQ(error.what(), "Invalid UTF-8 encoding");
  }
  // Consumed counts bytes handed out by Supply, so a value of at least 1 shows the failing call
  // advanced the input.
  EXPECT_GE(source.Consumed(), 1u);
}

// Cases cover overlong forms of two, three and four bytes, stray and missing continuation bytes, a
// value above the Unicode range, five- and six-byte lead forms and the bytes FE and FF; "\xC3" and
// "A" are split so the A is not read as a hex digit of the escape.
INSTANTIATE_TEST_SUITE_P(
    Cases, InvalidUtf8,
    ::testing::Values(TInvalidCase{"OverlongNul", "\xC0\x80"},
                      TInvalidCase{"OverlongSlash", "\xE0\x80\xAF"},
                      TInvalidCase{"OverlongFourBytes", "\xF0\x8F\xBF\xBF"},
                      TInvalidCase{"LoneContinuation", "\x80"},
                      TInvalidCase{"CutAtEnd", "\xE2\x82"},
                      TInvalidCase{"AsciiInsteadOfContinuation", "\xC3"
                                                                 "A"},
                      TInvalidCase{"AboveUnicode", "\xF4\x90\x80\x80"},
                      TInvalidCase{"FiveBytes", "\xF8\x88\x80\x80\x80"},
                      TInvalidCase{"SixBytesMaximum", "\xFD\xBF\xBF\xBF\xBF\xBF"},
                      TInvalidCase{"ByteFE", "\xFE"}, TInvalidCase{"ByteFF", "\xFF"}),
    [](const auto& info) { return info.param.Name; });

TEST(Utf8Codec, EncodesUpToTheLastCodePoint) {
  TUTF8Codec codec;
  EXPECT_EQ(EncodeOneChar(codec, 'A'), "A");
  EXPECT_EQ(EncodeOneChar(codec, 0xE4), "\xC3\xA4");
  EXPECT_EQ(EncodeOneChar(codec, 0x20AC), "\xE2\x82\xAC");
  // 0x10FFFF is the highest value encoded; 0x110000 raises with the value in hex.
  EXPECT_EQ(EncodeOneChar(codec, 0x10FFFF), "\xF4\x8F\xBF\xBF");
  try {
    EncodeOneChar(codec, 0x110000);
    FAIL() << "no error";
  } catch (const EConvertError& error) {
    EXPECT_STREQ(error.what(), "$110000 is not a valid Unicode code point");
  }
}

TEST(Utf8Codec, BufferDecodingWritesSurrogatePairsAndLeavesACutSequence) {
  TUTF8Codec codec;
  EXPECT_EQ(DecodeText(codec, "a\xF0\x9F\x98\x80"
                              "b"),
            u"a\U0001F600b");
  // The three-byte sequence is cut after two bytes; DecodeBuffer writes and uses only "ab" and
  // leaves the cut bytes unused, so a caller can carry them into its next buffer.
  const std::string_view cut = "ab\xE2\x82";
  char16_t dest[8];
  int64_t written = 0;
  int64_t used = 0;
  // The destination size is given in bytes: sizeof(dest) is 16 for 8 units.
  codec.DecodeBuffer(reinterpret_cast<const uint8_t*>(cut.data()), 4, written, used, sizeof(dest),
                     dest);
  EXPECT_EQ(written, 2);
  EXPECT_EQ(used, 2);
  // A pair that does not fit the destination is left for the next call.
  const std::string_view pair = "a\xF0\x9F\x98\x80";
  // 4 bytes hold two units; after 'a' only one is left, too few for the pair, so written and used
  // both stay at 1 and the four pair bytes remain for the next call.
  codec.DecodeBuffer(reinterpret_cast<const uint8_t*>(pair.data()), 5, written, used, 4, dest);
  EXPECT_EQ(written, 1);
  EXPECT_EQ(used, 1);
}

TEST(Utf8Codec, BufferDecodingFollowsTheFailureMode) {
  TUTF8Codec codec;
  // Split literal because b is a hex digit and would join the escape.
  const std::string_view bytes = "a\x80"
                                 "b";
  EXPECT_THROW(DecodeText(codec, bytes), EConvertError);
  // FailStop ends the text at the bad byte, FailRaw passes it through as its own value, FailSkip
  // drops it and FailSubstitute puts U+FFFD in its place; the same codec is reused, so each mode
  // set replaces the one before.
  const std::pair<TDecodeFailureMode, std::u16string_view> cases[] = {
      {FailStop, u"a"},
      {FailRaw, u"a\u0080b"},
      {FailSkip, u"ab"},
      {FailSubstitute, u"a\uFFFDb"},
  };
  for (const auto& [mode, expected] : cases) {
    codec.SetDecodeFailureMode(mode);
    EXPECT_EQ(DecodeText(codec, bytes), expected) << int(mode);
  }
}

TEST(Utf8Codec, BufferEncodingWritesFourBytesForAPair) {
  TUTF8Codec codec;
  // The surrogate pair in the input is joined and written as one four-byte sequence, not as two
  // encoded units.
  EXPECT_EQ(EncodeText(codec, u"a\U0001F600\u00E4"), "a\xF0\x9F\x98\x80\xC3\xA4");
}

TEST(LineBreaks, CrLfAndLoneCrReadAsOneLineFeed) {
  TUTF8Codec codec;
  codec.SetReadLineBreaks(ReadBreaksToLF);
  // With ReadBreaksToLF, CR LF gives 0x0A with length 2 covering both bytes, and a lone CR, even
  // the one at the end of input, gives 0x0A with length 1.
  TTestByteSource source(codec, "a\r\nb\rc\r");
  const std::pair<int32_t, int32_t> expected[] = {{'a', 1}, {0x0A, 2}, {'b', 1},        {0x0A, 1},
                                                  {'c', 1}, {0x0A, 1}, {kEndOfInput, 0}};
  for (const auto& [code, length] : expected) {
    int32_t gotCode = 0;
    int32_t gotLength = -1;
    codec.ReadChar(gotCode, gotLength);
    EXPECT_EQ(gotCode, code);
    EXPECT_EQ(gotLength, length);
  }
}

TEST(LineBreaks, KeptAsTheyAreByDefault) {
  TUTF8Codec codec;
  // Without a read break mode, CR and LF come through as two separate code points.
  EXPECT_EQ(ReadAllChars(codec, "a\r\nb"), (std::vector<int32_t>{'a', 0x0D, 0x0A, 'b'}));
}

TEST(LineBreaks, AFailureAfterACrSurfacesAfterTheLineFeed) {
  TUTF8Codec codec;
  codec.SetReadLineBreaks(ReadBreaksToLF);
  // Reading the CR means looking at the byte after it; the bad byte found there is not raised with
  // the line feed but on the next call, and the call after that goes on with 'z'.
  TTestByteSource source(codec, "\r\x80"
                                "z");
  int32_t code = 0;
  int32_t length = 0;
  codec.ReadChar(code, length);
  EXPECT_EQ(code, 0x0A);
  EXPECT_THROW(codec.ReadChar(code, length), EConvertError);
  codec.ReadChar(code, length);
  EXPECT_EQ(code, 'z');
}

TEST(LineBreaks, WriteCharWritesTheChosenBreak) {
  TUTF16LECodec codec;
  // UTF-16LE makes each break unit two bytes, so the reported length counts bytes: CRLF gives 4.
  const std::pair<TWriteLineBreakMode, std::string_view> cases[] = {
      {WriteLF, std::string_view("\n\0", 2)},
      {WriteCR, std::string_view("\r\0", 2)},
      {WriteCRLF, std::string_view("\r\0\n\0", 4)},
  };
  for (const auto& [mode, expected] : cases) {
    codec.SetWriteLineBreaks(mode);
    // A fresh sink each round so Bytes holds only this mode's output.
    testing::TTestByteSink sink(codec);
    int32_t length = 0;
    codec.WriteChar(0x0A, length);
    EXPECT_EQ(sink.Bytes(), expected);
    EXPECT_EQ(length, static_cast<int32_t>(expected.size()));
  }
}

// ---- UTF-16

TEST(Utf16Codec, CombinesPairsInBothByteOrders) {
  TUTF16BECodec be;
  TUTF16LECodec le;
  // The same high and low surrogate units combine into one code point in either order; only the
  // byte order inside each unit differs.
  EXPECT_EQ(ReadAllChars(be, std::string_view("\0A\xD8\x3D\xDE\x00", 6)),
            (std::vector<int32_t>{'A', 0x1F600}));
  EXPECT_EQ(ReadAllChars(le, std::string_view("A\0\x3D\xD8\x00\xDE", 6)),
            (std::vector<int32_t>{'A', 0x1F600}));
}

class InvalidUtf16 : public ::testing::TestWithParam<TInvalidCase> {};

TEST_P(InvalidUtf16, RaisesAndConsumesBytes) {
  TUTF16LECodec codec;
  TTestByteSource source(codec, GetParam().Bytes);
  int32_t code = 0;
  int32_t length = 0;
  try {
    codec.DecodeChar(code, length);
    FAIL() << "no error";
  } catch (const EConvertError& error) {
    EXPECT_STREQ(error.what(), "Invalid UTF-16LE encoding");
  }
  EXPECT_GE(source.Consumed(), 1u);
  codec.DecodeChar(code, length);
  EXPECT_EQ(code, kEndOfInput); // every case ends right after its bad unit
}

// In HighSurrogateThenLetter the letter unit is taken along with the failure, and OddTrailingByte
// is one byte, too short for a unit; the end-of-input check in the test shows both.
INSTANTIATE_TEST_SUITE_P(
    Cases, InvalidUtf16,
    ::testing::Values(TInvalidCase{"HighSurrogateAtEnd", std::string_view("\x3D\xD8", 2)},
                      TInvalidCase{"HighSurrogateThenLetter", std::string_view("\x3D\xD8"
                                                                               "A\0",
                                                                               4)},
                      TInvalidCase{"LoneLowSurrogate", std::string_view("\x00\xDE", 2)},
                      TInvalidCase{"OddTrailingByte", "A"},
                      TInvalidCase{"HighSurrogateThenOddByte", std::string_view("\x3D\xD8"
                                                                                "A",
                                                                                3)}),
    [](const auto& info) { return info.param.Name; });

TEST(Utf16Codec, BigEndianNamesItselfInErrors) {
  TUTF16BECodec codec;
  try {
    ReadAllChars(codec, std::string_view("\xD8\x3D", 2));
    FAIL() << "no error";
  } catch (const EConvertError& error) {
    EXPECT_STREQ(error.what(), "Invalid UTF-16BE encoding");
  }
}

TEST(Utf16Codec, EncodesPairsAndRefusesWhatIsNoScalarValue) {
  TUTF16BECodec codec;
  // A value above 0xFFFF becomes a high and a low unit, each written big-endian.
  EXPECT_EQ(EncodeOneChar(codec, 0x1F600), std::string_view("\xD8\x3D\xDE\x00", 4));
  TUTF16LECodec le;
  try {
    EncodeOneChar(le, 0xD800);
    FAIL() << "no error";
  } catch (const EConvertError& error) {
    // The two refusals name different things: a surrogate value is reported as no valid UCS-4 code
    // point, and 0x110000 as not convertible to UTF-16LE, padded to eight hex digits.
    EXPECT_STREQ(error.what(), "$D800 is not a valid UCS-4 code point");
  }
  try {
    EncodeOneChar(le, 0x110000);
    FAIL() << "no error";
  } catch (const EConvertError& error) {
    EXPECT_STREQ(error.what(), "Cannot convert $00110000 to UTF-16LE");
  }
}

TEST(Utf16Codec, BufferOperationsCopyUnitsInTheirByteOrder) {
  TUTF16BECodec be;
  TUTF16LECodec le;
  // The trailing '!' in the big-endian input is an odd byte after the last full unit; it is left
  // out of the result and raises nothing.
  EXPECT_EQ(DecodeText(be, std::string_view("\0a\xD8\x3D\xDE\x00!", 7)), u"a\U0001F600");
  EXPECT_EQ(DecodeText(le, std::string_view("a\0\x3D\xD8\x00\xDE", 6)), u"a\U0001F600");
  EXPECT_EQ(EncodeText(be, u"a\U0001F600"), std::string_view("\0a\xD8\x3D\xDE\x00", 6));
  EXPECT_EQ(EncodeText(le, u"a\U0001F600"), std::string_view("a\0\x3D\xD8\x00\xDE", 6));
}

// ---- UCS-4

struct TUcs4Case {
  // Class builds the codec; Name is the byte-order name expected in its surrogate message.
  TUnicodeCodecClass (*Class)();
  uint8_t Order[4]; // which byte of the big-endian value sits at each position
  const char* Name;
};

void PrintTo(const TUcs4Case& c, std::ostream* out) {
  *out << c.Class()->ClassName;
}

// Writes value as four bytes, putting big-endian byte number Order[i] at position i; with {3, 2,
// 1, 0}, 0x1F600 becomes 00 F6 01 00.
NarrowString Ucs4Bytes(const TUcs4Case& c, uint32_t value) {
  NarrowString bytes(4, '\0');
  for (int i = 0; i < 4; ++i) {
    bytes[i] = static_cast<char>(value >> (8 * (3 - c.Order[i])));
  }
  return bytes;
}

class Ucs4Codecs : public ::testing::TestWithParam<TUcs4Case> {};

TEST_P(Ucs4Codecs, DecodeAndEncodeInTheirByteOrder) {
  std::unique_ptr<TCustomUnicodeCodec> codec = CreateCodec(GetParam().Class());
  // One character above 0xFFFF and one below, so DecodeText must write a pair and EncodeText must
  // join it back.
  const NarrowString bytes = Ucs4Bytes(GetParam(), 0x1F600) + Ucs4Bytes(GetParam(), 'A');
  EXPECT_EQ(ReadAllChars(*codec, bytes), (std::vector<int32_t>{0x1F600, 'A'}));
  EXPECT_EQ(EncodeOneChar(*codec, 0x1F600), Ucs4Bytes(GetParam(), 0x1F600));
  EXPECT_EQ(DecodeText(*codec, bytes), u"\U0001F600A");
  EXPECT_EQ(EncodeText(*codec, u"\U0001F600A"), bytes);
}

TEST_P(Ucs4Codecs, RefuseSurrogatesValuesAboveUnicodeAndCutUnits) {
  std::unique_ptr<TCustomUnicodeCodec> codec = CreateCodec(GetParam().Class());
  try {
    ReadAllChars(*codec, Ucs4Bytes(GetParam(), 0xDC00));
    FAIL() << "no error";
  } catch (const EConvertError& error) {
    EXPECT_EQ(NarrowString(error.what()),
              NarrowString("Surrogate value $DC00 found in ") + GetParam().Name +
                  ". Values between $D800 and $DFFF are reserved for use with UTF-16");
  }
  try {
    ReadAllChars(*codec, Ucs4Bytes(GetParam(), 0x110000));
    FAIL() << "no error";
  } catch (const EConvertError& error) {
    // This message names UTF-16 for every byte order, unlike the surrogate message.
    EXPECT_STREQ(error.what(), "Cannot convert $00110000 to UTF-16");
  }
  // For 1 to 3 bytes after a full unit, the first call reads 'A', the second raises on the short
  // unit and the third reports the end, so the cut bytes are consumed by the failure.
  for (size_t cut = 1; cut <= 3; ++cut) {
    const NarrowString bytes = Ucs4Bytes(GetParam(), 'A') + NarrowString(cut, '\0');
    TTestByteSource source(*codec, bytes);
    int32_t code = 0;
    int32_t length = 0;
    codec->DecodeChar(code, length);
    EXPECT_EQ(code, 'A');
    EXPECT_THROW(codec->DecodeChar(code, length), EConvertError) << cut;
    codec->DecodeChar(code, length);
    EXPECT_EQ(code, kEndOfInput) << cut;
  }
}

// The 2143 and 3412 orders both give "UCS-4" in their surrogate messages.
INSTANTIATE_TEST_SUITE_P(
    All, Ucs4Codecs,
    ::testing::Values(TUcs4Case{TUCS4BECodec::ClassRef, {0, 1, 2, 3}, "UCS-4BE"},
                      TUcs4Case{TUCS4LECodec::ClassRef, {3, 2, 1, 0}, "UCS-4LE"},
                      TUcs4Case{TUCS4_2143Codec::ClassRef, {1, 0, 3, 2}, "UCS-4"},
                      TUcs4Case{TUCS4_3412Codec::ClassRef, {2, 3, 0, 1}, "UCS-4"}),
    [](const auto& info) { return info.param.Class()->ClassName; });

TEST(Ucs4Codec, BufferDecodingFollowsTheFailureMode) {
  TUCS4BECodec codec;
  // The middle unit holds 0xD800, starting at byte 4, which ByteOffset reports.
  const std::string_view bytes("\0\0\0a\0\0\xD8\x00\0\0\0b", 12);
  try {
    DecodeText(codec, bytes);
    FAIL() << "no error";
  } catch (const EUnicodeCodecException& error) {
    EXPECT_EQ(error.ByteOffset(), 4);
  }
  // FailRaw passes the bad unit through as its two 16-bit halves, 0x0000 then 0xD800; the view is
  // given length 4 because the literal holds a NUL.
  const std::pair<TDecodeFailureMode, std::u16string_view> cases[] = {
      {FailStop, u"a"},
      {FailRaw, std::u16string_view(u"a\0\xD800"
                                    u"b",
                                    4)},
      {FailSkip, u"ab"},
      {FailSubstitute, u"a\uFFFDb"},
  };
  for (const auto& [mode, expected] : cases) {
    codec.SetDecodeFailureMode(mode);
    EXPECT_EQ(DecodeText(codec, bytes), expected) << int(mode);
  }
}

// ---- UCS-2

TEST(Ucs2Codec, ReadsOneBigEndianUnitPerCharacter) {
  TUCS2Codec codec;
  // Each character is one big-endian 16-bit unit.
  EXPECT_EQ(ReadAllChars(codec, std::string_view("\0A\x20\xAC", 4)),
            (std::vector<int32_t>{'A', 0x20AC}));
  EXPECT_EQ(EncodeOneChar(codec, 0x20AC), "\x20\xAC");
  try {
    // A high surrogate is refused on its own; UCS-2 does not pair units.
    ReadAllChars(codec, std::string_view("\xD8\x3D", 2));
    FAIL() << "no error";
  } catch (const EConvertError& error) {
    EXPECT_STREQ(error.what(), "Surrogate value $D83D found in UCS-2. Values between $D800 and "
                               "$DFFF are reserved for use with UTF-16");
  }
  try {
    EncodeOneChar(codec, 0x10000);
    FAIL() << "no error";
  } catch (const EConvertError& error) {
    EXPECT_STREQ(error.what(), "UCS-2 encoding out of range");
  }
  // The buffer encoder refuses a surrogate pair just as EncodeChar refuses 0x10000.
  EXPECT_THROW(EncodeText(codec, u"\U0001F600"), EConvertError);
}

} // namespace
} // namespace velmora
