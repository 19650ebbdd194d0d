/*
 * Shared machinery of the tokenizers: the start and end position records of the current token, its
 * text buffer, error kind and clue, and reading loops for comment and processing-instruction
 * bodies that subclasses call once the opener is consumed. Positions are copied from the input
 * source's current, previous or look-ahead record. Whether a mark comes before or after Advance
 * therefore decides which character a token starts or ends on.
 */
#include "xml/tokenizers/custom_tokenizer.h"

#include "dom/parse_errors.h"

namespace velmora {

namespace {

const WideString kNoUri;
constexpr TCharSet kHyphen(u"-");
constexpr TCharSet kQuestionMark(u"?");

} // namespace

TXmlCustomTokenizer::TXmlCustomTokenizer(TXmlSimpleInputSource* inputSource)
    : FInputSource(inputSource) {
  // A null source leaves both position records default-constructed, and SourceUri then answers
  // with an empty string.
  if (inputSource) {
    FTokenStart = inputSource->Current();
    FTokenEnd = inputSource->Previous();
  }
}

const WideString& TXmlCustomTokenizer::SourceUri() const {
  return FInputSource ? FInputSource->SystemId() : kNoUri;
}

void TXmlCustomTokenizer::MarkUndecodable() {
  const CharPosition current = FInputSource->Current();
  // A surrogate code point was decoded but could not be stored as token text, so the current
  // character itself is the token.
  if (current.Code >= 0xD800 && current.Code <= 0xDFFF) {
    FTokenStart = current;
    FTokenEnd = current;
    return;
  }
  // A failed decode leaves the positions as they were: its bytes follow the look-ahead.
  CharPosition failed = FInputSource->Lookahead();
  // The failed character is taken to follow the look-ahead as a U+FFFD one byte long, so its end
  // byte, character count and LineChars each sit one past the look-ahead's.
  failed.Code = 0xFFFD;
  failed.ByteLength = 1;
  failed.EndByte += 1;
  failed.CharCount += 1;
  failed.LineChars += 1;
  FTokenStart = failed;
  FTokenEnd = failed;
}

TLocationValues TXmlCustomTokenizer::Values() const {
  TLocationValues values;
  values.EndByte = FTokenEnd.EndByte;
  values.EndChar = FTokenEnd.CharCount;
  values.EndColumn = FTokenEnd.Column();
  values.EndLine = FTokenEnd.Line;
  values.EndTabs = FTokenEnd.LineTabs;
  values.StartByte = FTokenStart.StartByte();
  values.StartChar = FTokenStart.CharCount;
  values.StartColumn = FTokenStart.Column();
  values.StartLine = FTokenStart.Line;
  values.StartTabs = FTokenStart.LineTabs;
  return values;
}

bool TXmlCustomTokenizer::MatchAhead(std::u16string_view text) {
  for (char16_t c : text) {
    if (Ahead() != c) {
      return false;
    }
    Advance();
  }
  return true;
}

void TXmlCustomTokenizer::ReadCommentText() {
  for (;;) {
    FInputSource->AppendUntil(kHyphen, FTokenValue);
    if (Ahead() == kEndOfInput) {
      MarkEndAtCurrent();
      Fail(ekUnclosedComment, u"-->");
      return;
    }
    Advance(); // onto a hyphen
    MarkEndAtPrevious();
    Advance();
    if (CurrentChar() == '-') {
      if (Ahead() == '>') {
        Advance();
      } else {
        MarkEndAtCurrent();
        Fail(ekDoubleHyphenInComment, u">");
      }
      return;
    }
    if (CurrentChar() == kEndOfInput) {
      MarkEndAtPrevious();
      Fail(ekUnclosedComment, u"-->");
      return;
    }
    // A lone hyphen: it and the character after it are text.
    Append('-');
    AppendCurrent();
  }
}

bool TXmlCustomTokenizer::AppendUntilPIEnd() {
  for (;;) {
    FInputSource->AppendUntil(kQuestionMark, FTokenValue);
    if (Ahead() == kEndOfInput) {
      MarkEndAtPrevious();
      return false;
    }
    Advance(); // onto "?"
    if (Ahead() == '>') {
      MarkEndAtPrevious();
      Advance();
      return true;
    }
    Append('?');
  }
}

} // namespace velmora
