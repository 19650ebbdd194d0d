/*
 * Turns an input source into document tokens, one per NextToken call. ReadToken advances onto the
 * next character and dispatches to a reader for references, character data or markup. Each reader
 * sets FTokenType, collects the token text, marks start and end, and records an error kind and
 * clue rather than stopping when the shape is broken. A decoding failure thrown while reading
 * becomes an invalid-character token. Once ttEndOfDocument is set, further calls do nothing.
 */
#include "xml/tokenizers/doc_tokenizer.h"

#include "dom/parse_errors.h"
#include "dom/xml_rules.h"

namespace velmora {

namespace {

constexpr TCharSet kCharDataStop(u"<&");
constexpr TCharSet kEndTagNameStop(u" \t\r\n>");
constexpr TCharSet kRightBracket(u"]");

} // namespace

TXmlDocTokenizer::TXmlDocTokenizer(TXmlSimpleInputSource* inputSource)
    : TXmlCustomTokenizer(inputSource), FTokenType(inputSource ? ttNone : ttEndOfDocument) {}

void TXmlDocTokenizer::NextToken() {
  if (FTokenType == ttEndOfDocument) {
    return;
  }
  StartToken();
  FTokenType = ttNone;
  try {
    ReadToken();
  } catch (const EConvertError&) {
    // Undecodable bytes, or a surrogate code point for the token text.
    MarkUndecodable();
    Fail(ekInvalidCharacter);
  }
}

void TXmlDocTokenizer::ReadToken() {
  // The start is marked from the look-ahead before Advance, so it is the token's first character;
  // readers that skip an opener mark it again.
  MarkStart();
  Advance();
  switch (CurrentChar()) {
  case kEndOfInput:
    FTokenType = ttEndOfDocument;
    MarkEndAtCurrent();
    return;
  case '&':
    ReadReference();
    return;
  case '<':
    ReadMarkup();
    return;
  default:
    ReadCharData();
    return;
  }
}

void TXmlDocTokenizer::ReadReference() {
  if (Ahead() == '#') {
    Advance();
    const bool hex = Ahead() == 'x';
    FTokenType = hex ? ttHexCharRef : ttDecimalCharRef;
    if (hex) {
      Advance();
    }
    // Marked again past '&#' or '&#x' so the token covers only the digits; with no digits the
    // token text stays empty.
    MarkStart();
    // Only a lowercase 'x' selects hex: '&#X1;' reads as decimal with no digits and fails for a
    // missing semicolon, since 'X' is no digit.
    while (hex ? isHexDigitChar(Ahead()) : isAsciiDigit(Ahead())) {
      Advance();
      AppendCurrent();
    }
    MarkEndAtCurrent();
    if (Ahead() == ';') {
      Advance();
    } else {
      Fail(ekCharRefWithoutSemicolon, u";");
    }
    return;
  }
  FTokenType = ttEntityRef;
  MarkStart();
  // The reference fails without advancing, so the character that cannot start a name begins the
  // next token.
  if (!hasNameClass(Ahead(), name_class::kNameStart)) {
    MarkEndAtCurrent();
    Fail(ekMissingEntityName);
    return;
  }
  Advance();
  AppendCurrent();
  FInputSource->AppendNameChars(FTokenValue);
  MarkEndAtCurrent();
  if (Ahead() == ';') {
    Advance();
  } else {
    Fail(ekEntityRefWithoutSemicolon, u";");
  }
}

void TXmlDocTokenizer::ReadCharData() {
  FTokenType = ttPCData;
  AppendCurrent();
  // AppendUntil is given '<' and '&' as stops, the characters that begin the other token kinds.
  FInputSource->AppendUntil(kCharDataStop, FTokenValue);
  MarkEndAtCurrent();
}

void TXmlDocTokenizer::ReadMarkup() {
  switch (Ahead()) {
  case '!':
    Advance();
    ReadDeclarationMarkup();
    return;
  case '/':
    ReadEndTag();
    return;
  case '>':
    MarkEndAtCurrent();
    Advance();
    FTokenType = ttStartTag;
    Fail(ekMissingElementName);
    return;
  case '?':
    ReadProcessingInstruction();
    return;
  case kEndOfInput:
    MarkEndAtCurrent();
    FTokenType = ttStartTag;
    Fail(ekMissingElementName);
    return;
  default:
    ReadTag();
    return;
  }
}

void TXmlDocTokenizer::ReadDeclarationMarkup() {
  // Besides the exact openers, characters that could start a misspelled CDATA or DOCTYPE opener
  // get that opener as clue; anything else is a bad comment start.
  switch (Ahead()) {
  case '-':
    FTokenType = ttComment;
    Advance();
    if (Ahead() != '-') {
      MarkEndAtCurrent();
      Fail(ekInvalidCommentStart, u"<!--");
      return;
    }
    Advance();
    MarkStart();
    ReadCommentText();
    return;
  case '[':
    FTokenType = ttCDataSection;
    Advance();
    if (!MatchAhead(u"CDATA[")) {
      MarkEndAtCurrent();
      Fail(ekInvalidCDataStart, u"<![CDATA[");
      return;
    }
    MarkStart();
    ReadCDataSection();
    return;
  case 'C':
  case 'c':
  case ']':
    MarkEndAtCurrent();
    FTokenType = ttCDataSection;
    Fail(ekInvalidCDataStart, u"<![CDATA[");
    return;
  case 'D':
    FTokenType = ttDoctypeDecl;
    Advance();
    if (!MatchAhead(u"OCTYPE")) {
      MarkEndAtCurrent();
      Fail(ekInvalidDoctypeStart, u"<!DOCTYPE");
      return;
    }
    FDoctypeTextOrigin = FInputSource->Current();
    MarkStart();
    ReadDoctypeDecl();
    return;
  case 'O':
  case 'd':
  case 'o':
    MarkEndAtCurrent();
    FTokenType = ttDoctypeDecl;
    Fail(ekInvalidDoctypeStart, u"<!DOCTYPE");
    return;
  default:
    MarkEndAtCurrent();
    FTokenType = ttComment;
    Fail(ekInvalidCommentStart, u"<!--");
    return;
  }
}

void TXmlDocTokenizer::ReadCDataSection() {
  for (;;) {
    FInputSource->AppendUntil(kRightBracket, FTokenValue);
    if (Ahead() == kEndOfInput) {
      MarkEndAtCurrent();
      Fail(ekUnclosedCDataSection, u"]]>");
      return;
    }
    Advance(); // onto "]"
    // A ']' pair may end the section: the end is marked before the pair, and without a following
    // '>' one ']' becomes text and the next pair is tried. So 'a]]]>' gives the text 'a]'.
    while (CurrentChar() == ']' && Ahead() == ']') {
      MarkEndAtPrevious();
      Advance();
      if (Ahead() == '>') {
        Advance();
        return;
      }
      Append(']');
    }
    // Appends the ']' the cursor is on, which the pair check did not add.
    AppendCurrent();
  }
}

void TXmlDocTokenizer::ReadDoctypeDecl() {
  bool inApostrophes = false;
  bool inQuotationMarks = false;
  bool inSubset = false;
  std::u16string_view terminator; // the end of a comment or PI inside the subset
  size_t terminatorFrom = 0;      // where the text after its opener begins
  // The declaration ends at a '>' outside quotes, outside the internal subset and outside any
  // comment or PI in it; quotes are tracked outside the subset too, so a quoted literal holding
  // '>' does not end it.
  int opener = 0;                 // "<" 1, "<!" 2, "<!-" 3
  while (Ahead() != kEndOfInput) {
    Advance();
    const int32_t c = CurrentChar();
    if (c == '>' && !inApostrophes && !inQuotationMarks && !inSubset && terminator.empty()) {
      MarkEndAtPrevious();
      return;
    }
    AppendCurrent();
    if (!terminator.empty()) {
      // The opener's own characters do not count: "<!-->" and "<?>" are not closed yet.
      if (FTokenValue.length() - terminatorFrom >= terminator.size() &&
          FTokenValue.endsWith(terminator)) {
        terminator = std::u16string_view();
      }
      continue;
    }
    if (c == '\'' && !inQuotationMarks) {
      inApostrophes = !inApostrophes;
    } else if (c == '"' && !inApostrophes) {
      inQuotationMarks = !inQuotationMarks;
    }
    const bool quoted = inApostrophes || inQuotationMarks;
    // Inside the subset '<?' and '<!--' are recognised one character at a time through opener, so
    // their bodies, which may hold quotes, brackets or '>', are skipped until the terminator.
    if (inSubset && !quoted) {
      if (c == '<') {
        opener = 1;
      } else if (c == '!' && opener == 1) {
        opener = 2;
      } else if (c == '?' && opener == 1) {
        opener = 0;
        terminator = u"?>";
        terminatorFrom = FTokenValue.length();
      } else if (c == '-' && opener == 2) {
        opener = 3;
      } else if (c == '-' && opener == 3) {
        opener = 0;
        terminator = u"-->";
        terminatorFrom = FTokenValue.length();
      } else {
        opener = 0;
      }
      if (c == ']') {
        inSubset = false;
      }
    } else if (!inSubset && !quoted && c == '[') {
      inSubset = true;
    }
  }
  MarkEndAtCurrent();
  Fail(ekUnclosedDoctype, u"]>");
}

void TXmlDocTokenizer::ReadEndTag() {
  FTokenType = ttEndTag;
  Advance(); // onto "/"
  MarkStart();
  // The end-tag name runs to white space or '>'; after trailing white space, anything but '>'
  // leaves the tag unclosed.
  FInputSource->AppendUntil(kEndTagNameStop, FTokenValue);
  MarkEndAtCurrent();
  FInputSource->SkipWhiteSpaceAhead();
  if (Ahead() == '>') {
    Advance();
  } else {
    Fail(ekUnclosedTag, u">");
  }
}

void TXmlDocTokenizer::ReadProcessingInstruction() {
  FTokenType = ttProcessingInstruction;
  Advance(); // onto "?"
  MarkStart();
  if (!AppendUntilPIEnd()) {
    Fail(ekUnclosedPI, u"?");
  }
}

void TXmlDocTokenizer::ReadTag() {
  Advance();
  FTokenStart = FInputSource->Current();
  AppendCurrent();
  int32_t openQuote = 0;
  FInputSource->AppendTagText(FTokenValue, openQuote);
  MarkEndAtCurrent();
  switch (Ahead()) {
  case '/':
    FTokenType = ttEmptyElementTag;
    Advance();
    if (Ahead() == '>') {
      Advance();
    } else {
      Fail(ekUnclosedTag, u">");
    }
    return;
  case '>':
    FTokenType = ttStartTag;
    Advance();
    return;
  default:
    FTokenType = ttStartTag;
    // The clue names the quote still open after the tag text, so an unclosed attribute value is
    // told apart from a missing '>'.
    Fail(ekUnclosedTag, openQuote == '\'' ? u"'>" : openQuote == '"' ? u"\">" : u">");
    return;
  }
}

} // namespace velmora
