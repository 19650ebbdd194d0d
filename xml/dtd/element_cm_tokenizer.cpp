/*
 * Splits the content of an element type declaration into tokens and checks that they form EMPTY,
 * ANY, a Mixed model or a children model. TestContentModel pulls one token at a time from
 * TXmlElementCMTokenizer and hands it to TContentModelCheck. It stops at the first tokenizer error
 * or refused transition, so the fault names the first bad token. The tokenizer counts parentheses
 * only to tell the keywords from names. The check keeps a state and one separator per open group.
 */
#include "xml/dtd/element_cm_tokenizer.h"

#include "dom/parse_errors.h"
#include "dom/xml_rules.h"

namespace velmora {

void TXmlElementCMTokenizer::NextToken() {
  // Once the end is reached, further calls keep the end token, so the driving loop may stop on it
  // safely.
  if (FTokenType == cmtEnd) {
    return;
  }
  FErrorType = ekNone;
  FClue = std::u16string_view();
  const size_t spaceStart = FPosition;
  while (FPosition < FText.size() && isWhiteSpaceChar(FText[FPosition])) {
    ++FPosition;
  }
  // Lets the check reject "a *", where white space separates an indicator from its particle.
  FSpaceBefore = FPosition != spaceStart;
  const size_t start = FPosition;
  if (start == FText.size()) {
    FTokenType = cmtEnd;
    FTokenText = std::u16string_view();
    return;
  }
  const char16_t c = FText[FPosition++];
  switch (c) {
  case '(':
    FTokenType = cmtOpenParen;
    ++FDepth;
    break;
  case ')':
    FTokenType = cmtCloseParen;
    // Clamped at zero: after a stray ")" the depth stays 0, so keywords are still recognized; the
    // check itself refuses the ")".
    FDepth = FDepth > 0 ? FDepth - 1 : 0;
    break;
  case '*':
  case '+':
  case '?':
    FTokenType = cmtOccurrence;
    break;
  case ',':
  case '|':
    FTokenType = cmtSeparator;
    break;
  case '#':
    // Only the exact "#PCDATA" is a token; for "#PCDAT" the token is the lone "#", with the full
    // keyword as clue. substr shortens at the end of the text, so no bound check is needed.
    if (FText.substr(FPosition, 6) == u"PCDATA") {
      FPosition += 6;
      FTokenType = cmtPCData;
    } else {
      FTokenType = cmtInvalid;
      FErrorType = ekInvalidContentSpecChar;
      FClue = u"#PCDATA";
    }
    break;
  default:
    if (hasNameClass(c, name_class::kNameStart)) {
      ReadName(start);
    } else {
      FTokenType = cmtInvalid;
      // A surrogate pair is one character that starts no token; a lone surrogate is no
      // character at all.
      if (IsHighSurrogate(c) && FPosition < FText.size() && IsLowSurrogate(FText[FPosition])) {
        // The token text then spans both code units of the pair.
        ++FPosition;
        FErrorType = ekInvalidContentSpecChar;
      } else {
        FErrorType = IsSurrogate(c) ? ekInvalidCharacter : ekInvalidContentSpecChar;
      }
    }
    break;
  }
  FTokenText = FText.substr(start, FPosition - start);
}

void TXmlElementCMTokenizer::ReadName(size_t start) {
  while (FPosition < FText.size() && isNameChar(FText[FPosition])) {
    ++FPosition;
  }
  FTokenType = cmtName;
  // Keywords are recognized only outside parentheses, so in "(ANY)" the inner ANY is an ordinary
  // element name.
  if (FDepth == 0) {
    const std::u16string_view name = FText.substr(start, FPosition - start);
    if (name == u"ANY") {
      FTokenType = cmtAny;
    } else if (name == u"EMPTY") {
      FTokenType = cmtEmpty;
    }
  }
}

namespace {

// The states of the content-model automaton; its stack holds the separator of each open
// group (0 until the group's first one).
enum TCMState : uint8_t {
  csStart,        // nothing read
  csKeyword,      // after a sole "EMPTY" or "ANY"
  csGroupOpened,  // after "("
  csItemExpected, // after a separator
  csAfterItem,    // after a name or a closed inner group
  csAfterOccurrence,
  csMixedPCData,      // after "(#PCDATA"
  csMixedName,        // after "(#PCDATA|", a name expected
  csMixedAfterName,   // after "(#PCDATA|a"
  csMixedClosed,      // after "(#PCDATA)": "*" may follow
  csMixedNamesClosed, // after "(#PCDATA|a)": "*" must follow
  csModelClosed,      // after the outermost ")" of a children model
  csDone,             // only the end may follow
};

// Fed tokens in text order; each Take moves FState, and a false result means the fault has already
// been set.
class TContentModelCheck {
public:
  explicit TContentModelCheck(TSignalFault& fault) : FFault(fault) {}

  // One token; false once the model has failed.
  bool Take(const TXmlElementCMTokenizer& token);

private:
  bool Fail(TXmlErrorType kind, std::u16string_view snippet, std::u16string_view clue = {}) {
    FFault.Set(kind, snippet, clue);
    return false;
  }
  bool TakeOpen();
  bool TakeClose();
  bool TakeSeparator(char16_t separator);
  bool TakeOccurrence(const TXmlElementCMTokenizer& token);

  TSignalFault& FFault;
  TCMState FState = csStart;
  // One per open group; a string, which holds a few without allocating.
  WideString FSeparators;
  // Remembered so that any token after a lone keyword reports the keyword itself, e.g. "EMPTY (a)"
  // gives ekMisplacedEmpty with snippet "EMPTY".
  TXmlElementCMTokenType FKeyword = cmtStart;
  std::u16string_view FKeywordText;
};

bool TContentModelCheck::Take(const TXmlElementCMTokenizer& token) {
  const std::u16string_view text = token.TokenText();
  if (FState == csKeyword && token.TokenType() != cmtEnd && token.TokenType() != cmtInvalid) {
    // "EMPTY" and "ANY" stand alone.
    return Fail(FKeyword == cmtAny ? ekMisplacedAny : ekMisplacedEmpty, FKeywordText);
  }
  switch (token.TokenType()) {
  case cmtAny:
  case cmtEmpty:
    if (FState != csStart) {
      return Fail(token.TokenType() == cmtAny ? ekMisplacedAny : ekMisplacedEmpty, text);
    }
    FState = csKeyword;
    FKeyword = token.TokenType();
    FKeywordText = text;
    return true;
  case cmtPCData:
    // #PCDATA must be the first token of the outermost group, so "((#PCDATA))" and "(a|#PCDATA)"
    // both fail here.
    if (FState != csGroupOpened || FSeparators.size() != 1) {
      return Fail(ekMisplacedPCData, text);
    }
    FState = csMixedPCData;
    return true;
  case cmtName:
    if (FState == csGroupOpened || FState == csItemExpected) {
      FState = csAfterItem;
    } else if (FState == csMixedName) {
      FState = csMixedAfterName;
    } else {
      return Fail(ekInvalidContentModel, text);
    }
    return true;
  case cmtOpenParen:
    // Models are built and matched along their nesting: a bound keeps that shallow.
    if (FSeparators.size() >= kMaxContentModelDepth) {
      // Tested before TakeOpen pushes, so the stack never holds more than kMaxContentModelDepth
      // entries.
      return Fail(ekInvalidContentModel, text, kContentModelTooDeepClue);
    }
    // The helpers only say whether the transition exists; the fault is set here with the token as
    // snippet.
    return TakeOpen() || Fail(ekInvalidContentModel, text);
  case cmtCloseParen:
    return TakeClose() || Fail(ekInvalidContentModel, text);
  case cmtSeparator:
    return TakeSeparator(text[0]) || Fail(ekInvalidContentModel, text);
  case cmtOccurrence:
    return TakeOccurrence(token) || Fail(ekInvalidContentModel, text);
  case cmtEnd:
    // The end is accepted only after a keyword, a closed children model, "(#PCDATA)" or a final
    // indicator; "(#PCDATA|a)" without "*" and an unclosed "(a" fail here.
    if (FState == csKeyword || FState == csModelClosed || FState == csMixedClosed ||
        FState == csDone) {
      return true;
    }
    return Fail(ekInvalidContentModel, text);
  default:
    return true;
  }
}

bool TContentModelCheck::TakeOpen() {
  // A group may open at the start, right after "(" or after a separator, so "(a(b))" fails at the
  // second "(".
  if (FState != csStart && FState != csGroupOpened && FState != csItemExpected) {
    return false;
  }
  FSeparators.push_back(0);
  FState = csGroupOpened;
  return true;
}

bool TContentModelCheck::TakeClose() {
  switch (FState) {
  case csAfterItem:
  case csAfterOccurrence:
    FSeparators.pop_back();
    // A closed inner group counts as an item of the outer one, so "(a,(b|c)+)" may put an
    // indicator or separator after it; "()" and "(a," fail because their states are not listed.
    FState = FSeparators.empty() ? csModelClosed : csAfterItem;
    return true;
  case csMixedPCData:
    FSeparators.pop_back();
    FState = csMixedClosed;
    return true;
  case csMixedAfterName:
    FSeparators.pop_back();
    FState = csMixedNamesClosed;
    return true;
  default:
    return false;
  }
}

bool TContentModelCheck::TakeSeparator(char16_t separator) {
  switch (FState) {
  case csAfterItem:
  case csAfterOccurrence: {
    // The first separator fixes the group's kind, so "(a,b|c)" fails at "|", while an inner group
    // keeps its own, as in "(a,(b|c))".
    char16_t& groupSeparator = FSeparators.back();
    if (groupSeparator != 0 && groupSeparator != separator) {
      return false;
    }
    groupSeparator = separator;
    FState = csItemExpected;
    return true;
  }
  case csMixedPCData:
  case csMixedAfterName:
    FState = csMixedName;
    return separator == '|';
  default:
    return false;
  }
}

bool TContentModelCheck::TakeOccurrence(const TXmlElementCMTokenizer& token) {
  if (token.SpaceBefore()) {
    return false;
  }
  switch (FState) {
  case csAfterItem:
    FState = csAfterOccurrence;
    return true;
  // An indicator on the whole children model ends it: after "(a)*" only the end is accepted.
  case csModelClosed:
    FState = csDone;
    return true;
  case csMixedClosed:
  case csMixedNamesClosed:
    FState = csDone;
    // Only "*" may follow a mixed group, so "(#PCDATA)+" and "(#PCDATA|a)?" fail.
    return token.TokenText() == u"*";
  default:
    return false;
  }
}

} // namespace

void TestContentModel(std::u16string_view model, TSignalFault& fault) {
  TXmlElementCMTokenizer tokenizer(model);
  fault = TSignalFault();
  TContentModelCheck check(fault);
  // The end token also goes to the check, since that is where an unfinished model fails.
  do {
    tokenizer.NextToken();
    // Tokenizer errors take precedence, and the bad token never reaches the check.
    if (tokenizer.ErrorType() != 0) {
      fault.Set(tokenizer.ErrorType(), tokenizer.TokenText(), tokenizer.Clue());
      return;
    }
    if (!check.Take(tokenizer)) {
      return;
    }
  } while (tokenizer.TokenType() != cmtEnd);
}

} // namespace velmora
