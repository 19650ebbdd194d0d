/*
 * Splits one DTD source into tokens, one per call: NextToken starts a token, steps to its first
 * character and dispatches on it, leaving the kind in FTokenKind and the text in FTokenValue.
 * Inside a processing instruction, FInPI makes the next call read the instruction's data instead
 * of markup; the target token sets it and the data token clears it. Markup that starts with "<" is
 * narrowed character by character to a declaration keyword, a comment, a conditional-section start
 * or a PI target. A caller that treats a conditional section as ignored calls SkipIgnoredSection
 * instead of NextToken to pass over its contents.
 */
#include "xml/dtd/dtd_detail_tokenizer.h"

#include "dom/parse_errors.h"
#include "dom/xml_rules.h"
#include "runtime/exceptions.h"

namespace velmora {

namespace {

// What ends a word (a ";" ends it too, but belongs to it) and a PI target.
constexpr TCharSet kWordStop(u" \t\r\n\"'%(),<>[]|;");
// Unlike kWordStop, this set holds "?" so a target stops before "?>", and it does not hold ";".
constexpr TCharSet kPITargetStop(u" \t\r\n\"'%(),<>?[]|");
constexpr TCharSet kApostropheStop(u"'");
constexpr TCharSet kQuotationMarkStop(u"\"");
// Only these two characters can begin the "<![" and "]]>" that SkipIgnoredSection counts.
constexpr TCharSet kIgnoredSectionStop(u"<]");

} // namespace

// Without a source the kind is already dtEndOfSource, so the first NextToken only calls
// StartToken.
TXmlDtdDetailTokenizer::TXmlDtdDetailTokenizer(TXmlSimpleInputSource* inputSource,
                                               bool openedAsDeclSep)
    : TXmlCustomTokenizer(inputSource), FTokenKind(inputSource ? dtStartOfSource : dtEndOfSource),
      FOpenedAsDeclSep(openedAsDeclSep) {}

void TXmlDtdDetailTokenizer::NextToken() {
  if (FTokenKind == dtEndOfSource) {
    // An error at the end is reported once.
    StartToken();
    return;
  }
  StartToken();
  // Reset so that a token whose reading throws does not keep the previous kind.
  FTokenKind = dtNone;
  try {
    MarkStart();
    // The token's first character becomes current; the readers inspect it with CurrentChar and
    // look one character further with Ahead.
    Advance();
    if (FInPI) {
      ReadPIToken();
    } else {
      ReadToken();
    }
  } catch (const EConvertError&) {
    // Undecodable bytes, or a surrogate code point for the token text.
    MarkUndecodable();
    Fail(ekInvalidCharacter);
  }
}

void TXmlDtdDetailTokenizer::ReadToken() {
  const int32_t c = CurrentChar();
  switch (c) {
  case kEndOfInput:
    FTokenKind = dtEndOfSource;
    MarkEndAtCurrent();
    return;
  case '"':
  case '\'':
    ReadLiteral();
    return;
  case '(':
  case ',':
  case '|':
    FTokenKind = dtPunctuation;
    AppendCurrent();
    MarkEndAtCurrent();
    return;
  case ')':
    FTokenKind = dtPunctuation;
    AppendCurrent();
    // Only a directly following indicator joins the token: ")*" is one token, while ") *" gives
    // ")", then white space, then a word.
    if (Ahead() == '*' || Ahead() == '+' || Ahead() == '?') {
      Advance();
      AppendCurrent();
    }
    MarkEndAtCurrent();
    return;
  case '<':
    ReadMarkupStart();
    return;
  case '>':
    FTokenKind = dtDeclEnd;
    AppendCurrent();
    MarkEndAtCurrent();
    return;
  case '[':
    FTokenKind = dtOpenBracket;
    AppendCurrent();
    MarkEndAtCurrent();
    return;
  case ']':
    FTokenKind = dtCondSectEnd;
    // The kind stays dtCondSectEnd even on a mismatch, and the expected "]]>" is given as the
    // clue.
    if (!MatchAhead(u"]>")) {
      Fail(ekInvalidCharacter, u"]]>");
    }
    MarkEndAtCurrent();
    return;
  default:
    if (isWhiteSpaceChar(c)) {
      ReadWhiteSpace();
    } else {
      // Anything else, including "#", "%" and ";", starts a word.
      ReadWord();
    }
    return;
  }
}

void TXmlDtdDetailTokenizer::ReadPIToken() {
  const int32_t c = CurrentChar();
  // When the text ends inside a PI, FInPI is cleared so that the next call reads markup again.
  if (c == kEndOfInput) {
    FTokenKind = dtEndOfSource;
    FInPI = false;
    MarkEndAtCurrent();
    Fail(ekUnclosedPI, u"?>");
    return;
  }
  if (isWhiteSpaceChar(c)) {
    ReadWhiteSpace();
    return;
  }
  FTokenKind = dtPIData;
  FInPI = false;
  // Empty data directly after the target: the token ends before the "?" and the ">" is consumed,
  // so the value stays empty.
  if (c == '?' && Ahead() == '>') {
    MarkEndAtPrevious();
    Advance();
    return;
  }
  AppendCurrent();
  // A false result means the text ended before "?>".
  if (!AppendUntilPIEnd()) {
    Fail(ekUnclosedPI, u"?>");
  }
}

void TXmlDtdDetailTokenizer::ReadMarkupStart() {
  if (Ahead() == '?') {
    FTokenKind = dtPITarget;
    Advance();
    // The value holds only the target name; "<?" is not appended.
    FInputSource->AppendUntil(kPITargetStop, FTokenValue);
    MarkEndAtCurrent();
    FInPI = true;
    return;
  }
  // A "<" followed by neither "?" nor "!" starts nothing a DTD allows.
  if (Ahead() != '!') {
    FTokenKind = dtNone;
    MarkEndAtCurrent();
    Fail(ekInvalidMarkupDecl, u"<!");
    return;
  }
  Advance();
  ReadDeclarationStart();
}

// After "<!".
void TXmlDtdDetailTokenizer::ReadDeclarationStart() {
  // next is read before advancing so that kEndOfInput reaches the default error without stepping
  // past the end.
  const int32_t next = Ahead();
  if (next != kEndOfInput) {
    Advance();
  }
  switch (next) {
  case '-':
    FTokenKind = dtComment;
    if (Ahead() != '-') {
      MarkEndAtCurrent();
      Fail(ekInvalidCommentStart, u"<!--");
      return;
    }
    Advance();
    ReadCommentText();
    return;
  case 'A':
    ReadKeyword(u"TTLIST", dtAttListStart, ekInvalidAttlistStart, u"<!ATTLIST");
    return;
  case 'E':
    // "E" needs one more character: "<!EL" continues with "EMENT", and "<!EN" continues with
    // "TITY".
    if (Ahead() == 'L') {
      Advance();
      ReadKeyword(u"EMENT", dtElementStart, ekInvalidElementDeclStart, u"<!ELEMENT");
    } else if (Ahead() == 'N') {
      Advance();
      ReadKeyword(u"TITY", dtEntityStart, ekInvalidEntityDeclStart, u"<!ENTITY");
    } else {
      MarkEndAtCurrent();
      Fail(ekInvalidMarkupDecl);
    }
    return;
  case 'N':
    ReadKeyword(u"OTATION", dtNotationStart, ekInvalidNotationDeclStart, u"<!NOTATION");
    return;
  case '[':
    FTokenKind = dtCondSectStart;
    MarkEndAtCurrent();
    return;
  default:
    MarkEndAtCurrent();
    Fail(ekInvalidMarkupDecl);
    return;
  }
}

void TXmlDtdDetailTokenizer::ReadKeyword(std::u16string_view rest, TXmlDtdDetailTokenKind kind,
                                         TXmlErrorType error, std::u16string_view clue) {
  FTokenKind = kind;
  // rest is the keyword without the letters already consumed; on a mismatch the kind is still set,
  // so the caller sees which declaration was attempted.
  if (!MatchAhead(rest)) {
    Fail(error, clue);
  }
  MarkEndAtCurrent();
}

void TXmlDtdDetailTokenizer::ReadLiteral() {
  FTokenKind = dtLiteral;
  const int32_t quote = CurrentChar();
  AppendCurrent();
  // Stops only before the matching quote, so the other quote may appear inside the literal.
  FInputSource->AppendUntil(quote == '\'' ? kApostropheStop : kQuotationMarkStop, FTokenValue);
  if (Ahead() == quote) {
    Advance();
    AppendCurrent();
    MarkEndAtCurrent();
    return;
  }
  MarkEndAtCurrent();
  // Reached when the text ends before the closing quote; the clue is the missing quote.
  Fail(ekInvalidLiteral, quote == '\'' ? u"'" : u"\"");
}

void TXmlDtdDetailTokenizer::ReadWhiteSpace() {
  FTokenKind = dtWhitespace;
  AppendCurrent();
  while (isWhiteSpaceChar(Ahead())) {
    Advance();
    AppendCurrent();
  }
  MarkEndAtCurrent();
}

void TXmlDtdDetailTokenizer::ReadWord() {
  const int32_t first = CurrentChar();
  FTokenKind = first == '%' ? dtPercentWord : dtWord;
  AppendCurrent();
  // A lone ";" is a token by itself; otherwise a ";" directly after the word belongs to it, so
  // "%name;" is one dtPercentWord.
  if (first != ';') {
    FInputSource->AppendUntil(kWordStop, FTokenValue);
    if (Ahead() == ';') {
      Advance();
      AppendCurrent();
    }
  }
  MarkEndAtCurrent();
}

void TXmlDtdDetailTokenizer::SkipIgnoredSection() {
  if (FTokenKind == dtEndOfSource) {
    return;
  }
  StartToken();
  FTokenKind = dtNone;
  // Counts the "<![" openings inside the ignored section; each "]]>" closes one of them before the
  // last "]]>" ends the section.
  int64_t depth = 0;
  try {
    MarkStart();
    for (;;) {
      // The contents are not kept.
      FTokenValue.clear();
      FInputSource->AppendUntil(kIgnoredSectionStop, FTokenValue);
      // If the text ends before the section closes, the token is dtEndOfSource with no value.
      if (Ahead() == kEndOfInput) {
        FTokenKind = dtEndOfSource;
        FTokenValue.clear();
        Advance();
        MarkEndAtCurrent();
        return;
      }
      Advance();
      // A "<" that is not followed by "![" is ordinary ignored text.
      if (CurrentChar() == '<') {
        if (MatchAhead(u"![")) {
          ++depth;
        }
        continue;
      }
      if (Ahead() != ']') {
        continue;
      }
      // Extra "]" are skipped, so "]]]>" still closes, using its last two brackets and the ">".
      while (Ahead() == ']') {
        Advance();
      }
      if (Ahead() != '>') {
        continue;
      }
      Advance();
      // Trace for "a <![ b ]]> c ]]>": the inner "<![" raises depth to 1, the first "]]>" brings
      // it back to 0, and the second ends the section.
      if (depth == 0) {
        FTokenKind = dtCondSectEnd;
        FTokenValue.clear();
        MarkEndAtCurrent();
        return;
      }
      --depth;
    }
  } catch (const EConvertError&) {
    MarkUndecodable();
    Fail(ekInvalidCharacter);
  }
}

} // namespace velmora
