/*
 * Splits the text of a document type declaration into tokens: the root name, the public and system
 * literals and the internal subset. The text is read through a UTF-16LE input source over a memory
 * stream, with its position counters starting from origin. NextToken chooses the next read from
 * FTokenType, the kind of the previous token, so each call yields one token in declaration order
 * until dttEnd. Errors are reported through Fail, and decoding failures as ekInvalidCharacter.
 */
#include "xml/dtd/doctype_decl_tokenizer.h"

#include "dom/parse_errors.h"
#include "dom/xml_rules.h"
#include "xml/codecs/utf_codecs.h"

namespace velmora {

namespace {

// A name ends at white space, at the "[" of the subset or at ">".
constexpr TCharSet kNameStop(u" \t\r\n[>");

std::unique_ptr<TXmlSimpleInputSource> MakeSource(TMemoryStream& stream,
                                                  const CharPosition& origin,
                                                  WideString systemId) {
  // The stream is read as UTF-16LE; line and character counts start from origin's values.
  return std::make_unique<TXmlSimpleInputSource>(
      &stream, WideString(), std::move(systemId), 4096, TUTF16LECodec::ClassRef(),
      origin.EndByte, origin.CharCount, origin.LineChars, origin.LineTabs, origin.Line, bdNone);
}

} // namespace

TXmlDoctypeDeclTokenizer::TXmlDoctypeDeclTokenizer(std::u16string_view text,
                                                   const CharPosition& origin,
                                                   WideString systemId)
    : TXmlCustomTokenizer(nullptr), FText(text),
      FStream(std::make_unique<TMemoryStream>(
          FText.data(), static_cast<int64_t>(FText.size() * sizeof(char16_t)))),
      FSource(MakeSource(*FStream, origin, std::move(systemId))) {
  // The base-class source and token markers are set to the new source.
  FInputSource = FSource.get();
  FTokenStart = FSource->Current();
  FTokenEnd = FSource->Previous();
}

TXmlDoctypeDeclTokenizer::~TXmlDoctypeDeclTokenizer() = default;

void TXmlDoctypeDeclTokenizer::NextToken() {
  StartToken();
  MarkStart();
  try {
    // FTokenType holds the previous token's kind, so it selects what to read next.
    switch (FTokenType) {
    case dttStart:
      ReadName();
      return;
    case dttName:
      ReadExternalId();
      return;
    case dttPublicLiteral:
      // A public literal must be followed by a system literal.
      FTokenType = dttSystemLiteral;
      ReadSpacedLiteral();
      return;
    case dttSystemLiteral:
      ReadAfterExternalId();
      return;
    default:
      FTokenType = dttEnd;
      return;
    }
  } catch (const EConvertError&) {
    MarkUndecodable();
    Fail(ekInvalidCharacter);
  }
}

void TXmlDoctypeDeclTokenizer::ReadName() {
  Advance();
  // The first character must be white space before the name.
  if (!isWhiteSpaceChar(CurrentChar())) {
    MarkEndAtCurrent();
    Fail(ekMissingWhitespace, u" ");
    return;
  }
  FSource->SkipWhiteSpaceAhead();
  MarkStart();
  FSource->AppendUntil(kNameStop, FTokenValue);
  MarkEndAtCurrent();
  FTokenType = dttName;
}

void TXmlDoctypeDeclTokenizer::ReadExternalId() {
  FSource->SkipWhiteSpaceAhead();
  switch (Ahead()) {
  case 'P':
    Advance();
    // The first letter is consumed before the rest of the keyword is matched.
    if (!MatchAhead(u"UBLIC")) {
      MarkEndAtCurrent();
      Fail(ekInvalidPublicKeyword, u"PUBLIC");
      return;
    }
    FTokenType = dttPublicLiteral;
    ReadSpacedLiteral();
    return;
  case 'S':
    Advance();
    if (!MatchAhead(u"YSTEM")) {
      MarkEndAtCurrent();
      Fail(ekInvalidSystemKeyword, u"SYSTEM");
      return;
    }
    FTokenType = dttSystemLiteral;
    ReadSpacedLiteral();
    return;
  // No external ID: the subset follows the name directly.
  case '[':
    FTokenType = dttSystemLiteral;
    ReadAfterExternalId();
    return;
  // The declaration may end right after the name.
  case kEndOfInput:
    FTokenType = dttEnd;
    return;
  default:
    Advance();
    MarkEndAtCurrent();
    Fail(ekInvalidSystemKeyword, u"SYSTEM");
    return;
  }
}

void TXmlDoctypeDeclTokenizer::ReadSpacedLiteral() {
  // At least one white space character must come before the literal.
  if (FSource->SkipWhiteSpaceAhead() == 0) {
    MarkEndAtCurrent();
    Fail(ekMissingWhitespace, u" ");
    return;
  }
  ReadLiteral();
}

void TXmlDoctypeDeclTokenizer::ReadLiteral() {
  const int32_t quote = Ahead();
  if (quote != '"' && quote != '\'') {
    MarkEndAtCurrent();
    Fail(ekInvalidLiteral, u"\"");
    return;
  }
  Advance();
  MarkStart();
  const char16_t quoteText[] = {static_cast<char16_t>(quote), 0};
  // Everything up to the matching quote is the value; the quotes themselves are excluded.
  FSource->AppendUntil(TCharSet(quoteText), FTokenValue);
  MarkEndAtCurrent();
  // Input ended before the closing quote.
  if (Ahead() != quote) {
    Fail(ekInvalidLiteral, quoteText);
    return;
  }
  Advance();
}

void TXmlDoctypeDeclTokenizer::ReadAfterExternalId() {
  FSource->SkipWhiteSpaceAhead();
  if (Ahead() == kEndOfInput) {
    FTokenType = dttEnd;
    return;
  }
  // Anything other than "[" after the external ID is an error.
  if (Ahead() != '[') {
    Advance();
    MarkEndAtCurrent();
    Fail(ekMissingSubsetStart, u"[");
    return;
  }
  FTokenType = dttInternalSubset;
  Advance();
  MarkStart();
  ReadInternalSubset();
}

// Up to the "]" that closes the subset; quotes, comments and processing instructions are
// followed so that a "]" inside them does not count.
void TXmlDoctypeDeclTokenizer::ReadInternalSubset() {
  // quote, inComment and inPI track where the scan is; opener counts how much of "<!-" has been
  // seen.
  int32_t quote = 0;
  bool inComment = false;
  bool inPI = false;
  int opener = 0; // "<" 1, "<!" 2, "<!-" 3
  for (;;) {
    if (Ahead() == kEndOfInput) {
      MarkEndAtCurrent();
      Fail(ekUnclosedInternalSubset, u"]");
      return;
    }
    Advance();
    const int32_t c = CurrentChar();
    // Inside a literal, only the same quote ends it.
    if (quote != 0) {
      quote = c == quote ? 0 : quote;
    } else if (inComment) {
      // A "--" inside a comment must be followed by ">", so "--" within comment text fails.
      if (c == '-' && Ahead() == '-') {
        AppendCurrent();
        Advance();
        if (Ahead() != '>') {
          MarkEndAtCurrent();
          Fail(ekUnclosedComment, u"-->");
          return;
        }
        inComment = false;
      }
    } else if (inPI) {
      // The ">" after "?" is then read as an ordinary character.
      inPI = !(c == '?' && Ahead() == '>');
    } else if (c == ']') {
      // The closing "]" is excluded from the token.
      MarkEndAtPrevious();
      break;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '<') {
      opener = 1;
      AppendCurrent();
      continue;
    } else if (c == '!' && opener == 1) {
      opener = 2;
      AppendCurrent();
      continue;
    } else if (c == '-' && opener >= 2) {
      // The second "-" of "<!--" opens a comment; "<!-" followed by anything else resets opener.
      opener = opener == 2 ? 3 : 0;
      inComment = opener == 0;
      AppendCurrent();
      continue;
    } else if (c == '?' && opener == 1) {
      // After "<?", quotes and "]" are ignored until "?>".
      inPI = true;
    }
    opener = 0;
    AppendCurrent();
  }
  // After "]", only white space may remain.
  FSource->SkipWhiteSpaceAhead();
  if (Ahead() != kEndOfInput) {
    Fail(ekUnclosedDoctype, u"]>");
  }
}

} // namespace velmora
