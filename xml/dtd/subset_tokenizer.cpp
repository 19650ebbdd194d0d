/*
 * Builds whole DTD subset tokens out of the detail tokens of a TXmlDtdDetailPETokenizer and checks
 * their shape. NextToken loops over detail tokens and hands each keyword to a Read* method. Those
 * methods chain Read, ReadSpace, Fail and similar steps with &&, pushing one looked-past token
 * back through FHeld and keeping only the first error. On success a reader points FSignal at one
 * of the reused signal members. Parameter-entity lookups, both from the detail tokenizer and from
 * entity values, pass through LookupPE to the repository. Conditional sections are matched on
 * stacks of entity ids, and ATTLIST definitions are queued in FDefinitions and handed out one per
 * NextToken call.
 */
#include "xml/dtd/subset_tokenizer.h"

#include "dom/dom_exceptions.h"
#include "dom/parse_errors.h"
#include "dom/xml_rules.h"
#include "dom/parse_errors.h"
#include "xml/input/input_sources.h"
#include "xml/signals/handlers.h"

namespace velmora {

namespace {

// Only svFatal stops reading at once; an error of another severity still lets a declaration be
// skipped to its ">".
bool IsFatal(TXmlErrorType errorKind) {
  return SeverityOf(errorKind) == svFatal;
}

// The token kinds that may form the free text of an ELEMENT or ATTLIST declaration; any other kind
// before ">" ends the declaration with its default error.
bool IsDeclarationText(TXmlDtdDetailTokenKind kind) {
  return kind == dtWord || kind == dtPercentWord || kind == dtLiteral || kind == dtPunctuation ||
         kind == dtWhitespace;
}

} // namespace

// The lambda sends the detail tokenizer's own lookups back through LookupPE, so an override and
// OnPEReferenceFound see references in markup as well as in entity values.
TXmlCustomSubsetTokenizer::TXmlCustomSubsetTokenizer(TXmlSimpleInputSource* source,
                                                     TDomPERepository* repository,
                                                     TXmlCustomReader* origin,
                                                     bool allowConditionalSections,
                                                     TXmlPETreatment treatment)
    : FRepository(repository),
      FPETokenizer(source,
                   [this](std::u16string_view name, TPEReplacement& replacement) {
                     return LookupPE(name, replacement);
                   }),
      FAllowConditionalSections(allowConditionalSections), FAttributeSignal(origin, this),
      FCommentSignal(origin, this), FElementSignal(origin, this), FEntitySignal(origin, this),
      FReferenceSignal(origin, this), FNotationSignal(origin, this), FPESignal(origin, this),
      FPISignal(origin, this) {
  if (!source || !repository) {
    throw ENot_Supported_Err(dom_messages::kNotSupported);
  }
  // Limits are set only when a reader is given; without one, SetLimits is never called.
  FPETokenizer.SetTreatment(treatment);
  if (origin) {
    FPETokenizer.SetLimits(origin->Limits());
  }
}

TXmlCustomSubsetTokenizer::~TXmlCustomSubsetTokenizer() = default;

// With FTokenKind at stEndOfSubset, every later NextToken returns before reading any detail token.
void TXmlCustomSubsetTokenizer::EndAtOnce(TXmlErrorType errorKind) {
  FTokenKind = stEndOfSubset;
  FErrorKind = errorKind;
}

// Only peResolveBetweenDeclsSkipExternal turns loading off; peResolveAll and peResolveBetweenDecls
// both let the repository load external texts.
TXmlErrorType TXmlCustomSubsetTokenizer::LookupPE(std::u16string_view name,
                                                  TPEReplacement& replacement) {
  if (OnPEReferenceFound) {
    OnPEReferenceFound(*this);
  }
  const bool loadExternal = FPETokenizer.Treatment() != peResolveBetweenDeclsSkipExternal;
  return FRepository->GetPE(name, loadExternal, replacement);
}

// stPEDecl is set only once "%" has been read, so a mistake before it, as in "<!ENTITY >", maps to
// ekInvalidEntityDecl.
TXmlErrorType TXmlCustomSubsetTokenizer::MalformedKind() const {
  switch (FTokenKind) {
  case stAttListDecl:
    return ekInvalidAttlistDecl;
  case stElementDecl:
    return ekInvalidElementDecl;
  case stEntityDecl:
    return ekInvalidEntityDecl;
  case stNotationDecl:
    return ekInvalidNotationDecl;
  case stPEDecl:
    return ekInvalidPEDecl;
  default:
    return ekInvalidMarkupDecl;
  }
}

// FBaseUri outlives the declaration it was read for; the kind check keeps a later token of another
// kind from showing it.
std::u16string_view TXmlCustomSubsetTokenizer::EntityBaseUri() const {
  return FTokenKind == stEntityDecl || FTokenKind == stPEDecl ? std::u16string_view(FBaseUri)
                                                              : std::u16string_view();
}

// FInDeclaration stays set while queued ATTLIST definitions are handed out, so each of them keeps
// the start of its "<!ATTLIST" keyword.
TLocationValues TXmlCustomSubsetTokenizer::StartValues() const {
  if (FInDeclaration && FPETokenizer.EntityId() == FDeclEntity) {
    return FDeclStart;
  }
  return FPETokenizer.Values();
}

// Only the start fields are swapped; the end fields always come from the last detail token.
TLocationValues TXmlCustomSubsetTokenizer::Values() const {
  TLocationValues values = FPETokenizer.Values();
  if (FInDeclaration && FPETokenizer.EntityId() == FDeclEntity) {
    values.StartByte = FDeclStart.StartByte;
    values.StartChar = FDeclStart.StartChar;
    values.StartColumn = FDeclStart.StartColumn;
    values.StartLine = FDeclStart.StartLine;
    values.StartTabs = FDeclStart.StartTabs;
  }
  return values;
}

// The per-token state is cleared first, so Signal, ErrorKind, Clue and Snippet only ever describe
// the latest token.
void TXmlCustomSubsetTokenizer::NextToken() {
  FSignal = nullptr;
  FErrorKind = ekNone;
  FClue.clear();
  FSnippet.clear();
  if (FTokenKind == stEndOfSubset) {
    return;
  }
  // Queued ATTLIST definitions go out one per call before any new detail token is read.
  if (FDefinitions.Pending()) {
    ProduceDefinition();
    return;
  }
  // The loop goes round only when a reader yields no token, or on dtNone and dtStartOfSource.
  for (;;) {
    FInDeclaration = false;
    // A token that was looked past but not consumed is taken up here instead of reading a new one.
    if (FHeld) {
      FHeld = false;
    } else {
      FPETokenizer.NextToken();
    }
    // A detail-token kind of any severity but warning becomes an stInvalid token carrying the
    // detail tokenizer's kind, clue and snippet.
    if (SeverityOf(FPETokenizer.ErrorType()) != svWarning) {
      FTokenKind = stInvalid;
      FErrorKind = FPETokenizer.ErrorType();
      FClue = FPETokenizer.Clue();
      FSnippet = FPETokenizer.Snippet();
      return;
    }
    switch (FPETokenizer.TokenKind()) {
    case dtAttListStart:
      if (ReadAttlistDecl()) {
        return;
      }
      break;
    case dtComment:
      ReadComment();
      return;
    case dtCondSectStart:
      if (ReadCondSectStart()) {
        return;
      }
      break;
    case dtCondSectEnd:
      if (ReadCondSectEnd()) {
        return;
      }
      break;
    case dtElementStart:
      ReadElementDecl();
      return;
    case dtEndOfSource:
      FTokenKind = stEndOfSubset;
      // FErrorKind was reset at entry, so an open conditional section at the end of the source is
      // always reported with the end token.
      if (!FCondSectStarts.empty()) {
        NoteError(ekUnclosedCondSect, u"]]>");
      }
      return;
    case dtEntityStart:
      ReadEntityDecl();
      return;
    case dtNotationStart:
      ReadNotationDecl();
      return;
    case dtPEReference: {
      // Left unread: passed on by name.
      const std::u16string_view reference = FPETokenizer.TokenText();
      FTokenKind = stExternalPERef;
      // Drops the "%" and the ";": "%ext;" gives "ext".
      FName = reference.substr(1, reference.size() - 2);
      FReferenceSignal.RefName = FName;
      FSignal = &FReferenceSignal;
      // This kind can only be none or a warning, since anything harder returned above.
      FErrorKind = FPETokenizer.ErrorType();
      FClue = FPETokenizer.Clue();
      FSnippet = FPETokenizer.Snippet();
      return;
    }
    case dtPITarget:
      ReadPI();
      return;
    case dtWhitespace:
      FTokenKind = stWhitespace;
      return;
    case dtNone:
    case dtStartOfSource:
      break;
    // Any other detail token at top level is no declaration at all.
    default:
      FTokenKind = stInvalid;
      FErrorKind = ekInvalidMarkupDecl;
      return;
    }
  }
}

// The steps of a declaration.

void TXmlCustomSubsetTokenizer::BeginDeclaration(TXmlSubsetTokenKind kind,
                                                 TXmlErrorType defaultError) {
  // The entity id recorded here lets EndDeclaration and the location methods tell whether the
  // declaration left the entity it started in.
  FTokenKind = kind;
  FDefaultError = defaultError;
  FInDeclaration = true;
  FDeclStart = FPETokenizer.Values();
  FDeclEntity = FPETokenizer.EntityId();
}

// A held token is released without advancing. On a non-fatal error the rest of the declaration is
// skipped, so the next NextToken starts after its ">"; a fatal one stops right where it is.
bool TXmlCustomSubsetTokenizer::Read() {
  if (FHeld) {
    FHeld = false;
    return true;
  }
  FPETokenizer.NextToken();
  const TXmlErrorType error = FPETokenizer.ErrorType();
  if (error == ekNone || SeverityOf(error) == svWarning) {
    return true;
  }
  FErrorKind = error;
  FClue = FPETokenizer.Clue();
  FSnippet = FPETokenizer.Snippet();
  if (!IsFatal(error)) {
    SkipRestOfDeclaration();
  }
  return false;
}

// Always false, so it can close an && chain in the form (check || Fail()).
bool TXmlCustomSubsetTokenizer::Fail(std::u16string_view clue) {
  FErrorKind = FDefaultError;
  FClue = clue;
  return false;
}

// Keeps the first error of a token; a later one is dropped, clue included.
void TXmlCustomSubsetTokenizer::NoteError(TXmlErrorType errorKind, std::u16string_view clue) {
  if (FErrorKind == ekNone) {
    FErrorKind = errorKind;
    FClue = clue;
  }
}

// Stops at a fatal error or at the end of the source, not only when markup ends, so a broken
// declaration cannot loop forever.
void TXmlCustomSubsetTokenizer::SkipRestOfDeclaration() {
  while (FPETokenizer.InMarkup()) {
    FPETokenizer.NextToken();
    if (IsFatal(FPETokenizer.ErrorType()) || FPETokenizer.TokenKind() == dtEndOfSource) {
      return;
    }
  }
}

bool TXmlCustomSubsetTokenizer::IsWord() const {
  const TXmlDtdDetailTokenKind kind = FPETokenizer.TokenKind();
  return kind == dtWord || kind == dtPercentWord;
}

bool TXmlCustomSubsetTokenizer::IsWord(std::u16string_view text) const {
  return IsWord() && FPETokenizer.TokenText() == text;
}

bool TXmlCustomSubsetTokenizer::ReadSpace() {
  return Read() && (FPETokenizer.TokenKind() == dtWhitespace || Fail(u" ")) && SkipMoreSpace();
}

// White space may come in several tokens: an entity's padding beside the text's own.
bool TXmlCustomSubsetTokenizer::SkipMoreSpace() {
  // Padding from a reference splits white space: " %pe; name" with a replacement of spaces gives
  // several whitespace tokens, and the name is left held for ReadName.
  do {
    if (!Read()) {
      return false;
    }
  } while (FPETokenizer.TokenKind() == dtWhitespace);
  FHeld = true;
  return true;
}

// On both paths the current token ends up as the first one that is not white space; the final Read
// releases the token SkipMoreSpace held.
bool TXmlCustomSubsetTokenizer::ReadAfterSpace(bool* hadSpace) {
  if (!Read()) {
    return false;
  }
  const bool space = FPETokenizer.TokenKind() == dtWhitespace;
  if (hadSpace) {
    *hadSpace = space;
  }
  return !space || (SkipMoreSpace() && Read());
}

// Only the token kind is checked here; callers that need a valid Name test it later.
bool TXmlCustomSubsetTokenizer::ReadName(WideString& name) {
  if (!Read()) {
    return false;
  }
  if (!IsWord()) {
    return Fail();
  }
  name = FPETokenizer.TokenText();
  return true;
}

// Works on the token already read and drops its first and last characters: "'abc'" gives abc.
bool TXmlCustomSubsetTokenizer::TakeLiteral(WideString& content) {
  if (FPETokenizer.TokenKind() != dtLiteral) {
    return Fail();
  }
  const std::u16string_view literal = FPETokenizer.TokenText();
  content = literal.substr(1, literal.size() - 2);
  return true;
}

// ReadSpace leaves the literal held, and Read releases it for TakeLiteral.
bool TXmlCustomSubsetTokenizer::ReadSystemLiteral() {
  return ReadSpace() && Read() && TakeLiteral(FSystemId) &&
         (conformsToSystemLiteralChars(FSystemId) || Fail());
}

bool TXmlCustomSubsetTokenizer::ReadPublicLiteral() {
  return ReadSpace() && Read() && TakeLiteral(FPublicId) &&
         (conformsToPubidChars(FPublicId) || Fail());
}

bool TXmlCustomSubsetTokenizer::ReadDeclEnd() {
  return ReadAfterSpace() && (FPETokenizer.TokenKind() == dtDeclEnd || Fail());
}

// With trackGroups, each "(" pushes the entity it stands in, and each ")" pops and compares. A "("
// in a PE's replacement text closed by ")" in the outer text notes ekGroupPENesting, but reading
// goes on. A ")" with nothing open is let through here.
bool TXmlCustomSubsetTokenizer::ReadDeclarationText(WideString& text, bool trackGroups) {
  text.clear();
  FGroupStarts.clear();
  for (;;) {
    if (!Read()) {
      return false;
    }
    const TXmlDtdDetailTokenKind kind = FPETokenizer.TokenKind();
    if (kind == dtDeclEnd) {
      return true;
    }
    if (!IsDeclarationText(kind)) {
      return Fail();
    }
    const std::u16string_view token = FPETokenizer.TokenText();
    if (trackGroups && kind == dtPunctuation) {
      if (token[0] == '(') {
        FGroupStarts.push_back(FPETokenizer.EntityId());
      } else if (token[0] == ')' && !FGroupStarts.empty()) {
        if (FGroupStarts.back() != FPETokenizer.EntityId()) {
          NoteError(ekGroupPENesting);
        }
        FGroupStarts.pop_back();
      }
    }
    // White space is kept, so "<!ATTLIST a b CDATA #IMPLIED>" gives " b CDATA #IMPLIED"; the
    // leading space is what ReadAttlistDecl checks.
    text += token;
  }
}

// A ">" read in another entity than the keyword notes ekDeclPENesting; the signal is still made
// unless the recorded error is fatal.
bool TXmlCustomSubsetTokenizer::EndDeclaration() {
  if (FPETokenizer.EntityId() != FDeclEntity) {
    NoteError(ekDeclPENesting);
  }
  return !IsFatal(FErrorKind);
}

// Declarations.

bool TXmlCustomSubsetTokenizer::ReadAttlistDecl() {
  BeginDeclaration(stAttListDecl, ekInvalidAttlistDecl);
  FDefinitions.Clear();
  // A reference into FDefinitions' own text, so the check below sees what ReadDeclarationText
  // filled in.
  const WideString& definitions = FDefinitions.Text();
  // White space must part the element type from a definition; "<!ATTLIST a>" has none.
  if (!ReadSpace() || !ReadName(FAttlistElement) ||
      !ReadDeclarationText(FDefinitions.Text(), false) ||
      (!definitions.empty() && !isWhiteSpaceChar(definitions[0]) && !Fail()) || !EndDeclaration()) {
    // A failed declaration drops the whole queue, so no partial definitions go out; true makes the
    // error a stAttListDecl token.
    FDefinitions.Clear();
    return true;
  }
  // The element type is checked only after the whole declaration has been read, so the skip to ">"
  // has already happened.
  if (!conformsToName(FAttlistElement)) {
    FDefinitions.Clear();
    FErrorKind = ekInvalidAttlistElementType;
    return true;
  }
  // Taken now, because the definitions go out on later calls, after the detail tokenizer may have
  // moved to another entity.
  FAttlistInPE = IsInsidePE();
  if (OnAttlistNoted) {
    OnAttlistNoted(*this, FAttlistElement);
  }
  // Rewinds the queue to its first definition; Pending is then true only if there is at least one.
  FDefinitions.Restart();
  if (FDefinitions.Pending()) {
    ProduceDefinition();
    return true;
  }
  // Without definitions the next token follows, unless an error is to be reported.
  return FErrorKind != ekNone;
}

// Next fills FAttributeSignal with one definition; if it reports an error, no signal is set and
// the token carries only that kind.
void TXmlCustomSubsetTokenizer::ProduceDefinition() {
  FTokenKind = stAttListDecl;
  const TXmlErrorType error = FDefinitions.Next(FAttributeSignal);
  if (error != ekNone) {
    FErrorKind = error;
    return;
  }
  FAttributeSignal.ElemType = FAttlistElement;
  FAttributeSignal.InParameterEntity = FAttlistInPE;
  FSignal = &FAttributeSignal;
}

// A comment arrives as one detail token, so it takes no declaration bookkeeping and its location
// is that token's own.
void TXmlCustomSubsetTokenizer::ReadComment() {
  FTokenKind = stComment;
  FCommentSignal.Text = FPETokenizer.TokenText();
  FSignal = &FCommentSignal;
  FErrorKind = FPETokenizer.ErrorType();
  FClue = FPETokenizer.Clue();
  FSnippet = FPETokenizer.Snippet();
}

void TXmlCustomSubsetTokenizer::ReadElementDecl() {
  BeginDeclaration(stElementDecl, ekInvalidElementDecl);
  if (!ReadSpace() || !ReadName(FName) || !ReadSpace() || !ReadDeclarationText(FText, true) ||
      !EndDeclaration()) {
    return;
  }
  FElementSignal.DeclName = FName;
  FElementSignal.ContentSpec = FText;
  FElementSignal.InParameterEntity = IsInsidePE();
  FSignal = &FElementSignal;
}

void TXmlCustomSubsetTokenizer::ReadEntityDecl() {
  BeginDeclaration(stEntityDecl, ekInvalidEntityDecl);
  // Taken from the source the keyword was read from, which may be an entity's rather than the
  // subset's.
  FBaseUri = FPETokenizer.CurrentSource()->SystemId();
  FValue.clear();
  FEscapedValue.clear();
  FPublicId.clear();
  FSystemId.clear();
  FNotation.clear();
  if (!ReadSpace() || !Read()) {
    return;
  }
  // "%" arrives as a word token; after it, both the token kind and the default error switch to the
  // parameter-entity ones.
  const bool parameterEntity = IsWord(u"%");
  if (parameterEntity) {
    FTokenKind = stPEDecl;
    FDefaultError = ekInvalidPEDecl;
    if (!ReadSpace() || !Read()) {
      return;
    }
  }
  if (!IsWord()) {
    Fail();
    return;
  }
  FName = FPETokenizer.TokenText();
  bool internal = false;
  if (!ReadSpace() || !Read() || !ReadEntityDefinition(parameterEntity, internal) ||
      !EndDeclaration()) {
    return;
  }
  // Only parameter entities are registered here, since later references in the subset need them;
  // general entities go out only as signals.
  if (parameterEntity) {
    AddParameterEntity(internal);
    // A registration error that is not fatal, such as a duplicate, still lets the signal out with
    // the error kind beside it.
    if (IsFatal(FErrorKind)) {
      return;
    }
  }
  MakeEntitySignal(parameterEntity);
}

// The current token is the first after the name. SYSTEM "a.gif" NDATA gif is accepted for a
// general entity. SYSTEM "a.gif"NDATA gif fails because hadSpace is false, and NDATA after a
// parameter entity's identifier fails in ReadDeclEnd.
bool TXmlCustomSubsetTokenizer::ReadEntityDefinition(bool parameterEntity, bool& internal) {
  internal = FPETokenizer.TokenKind() == dtLiteral;
  if (internal) {
    return ReadEntityValue() && ReadDeclEnd();
  }
  if (IsWord(u"SYSTEM")) {
    if (!ReadSystemLiteral()) {
      return false;
    }
  } else if (IsWord(u"PUBLIC")) {
    if (!ReadPublicLiteral() || !ReadSystemLiteral()) {
      return false;
    }
  } else {
    return Fail();
  }
  if (parameterEntity) {
    return ReadDeclEnd();
  }
  bool hadSpace = false;
  if (!ReadAfterSpace(&hadSpace)) {
    return false;
  }
  if (FPETokenizer.TokenKind() == dtDeclEnd) {
    return true;
  }
  if (!hadSpace || !IsWord(u"NDATA")) {
    return Fail();
  }
  return ReadSpace() && ReadName(FNotation) && ReadDeclEnd();
}

// FValue keeps the expanded text for the repository; FEscapedValue, with its quotes escaped, is
// what the signal shows.
bool TXmlCustomSubsetTokenizer::ReadEntityValue() {
  const std::u16string_view literal = FPETokenizer.TokenText();
  const TXmlErrorType kind = ExpandEntityValue(literal.substr(1, literal.size() - 2), FValue);
  if (SeverityOf(kind) != svWarning) {
    FErrorKind = kind;
    if (!IsFatal(kind)) {
      SkipRestOfDeclaration();
    }
    return false;
  }
  FEscapedValue = escapeQuotes(FValue);
  return true;
}

// Parameter-entity references in an entity value are read in the external subset and in
// external entities; in the internal subset they may not stand inside markup at all.
TXmlErrorType TXmlCustomSubsetTokenizer::ExpandEntityValue(std::u16string_view literal,
                                                           WideString& value) {
  value.clear();
  // Between these two cases, a reference inside a literal of the internal subset is an error.
  const bool mayExpand = IsExternal() || FPETokenizer.InsideExternalPE();
  size_t i = 0;
  for (;;) {
    // At npos the count passed to substr exceeds the rest, so the whole tail is appended.
    const size_t percent = literal.find(u'%', i);
    value.append(literal.substr(i, percent - i));
    if (percent == std::u16string_view::npos) {
      return ekNone;
    }
    size_t end = percent + 1;
    // Example: "x%pe;y" with pe replaced by "Z". percent is 1, end stops at 4 on ";", name is
    // "pe", value is "xZ", i becomes 5, and the tail gives "xZy". In "50% off" no name follows, so
    // the "%" stays.
    if (end < literal.size() && hasNameClass(literal[end], name_class::kNameStart)) {
      while (++end < literal.size() && isNameChar(literal[end])) {
      }
    }
    if (end == percent + 1 || end >= literal.size() || literal[end] != ';') {
      value += u'%'; // no reference: the character stands for itself
      i = percent + 1;
      continue;
    }
    const std::u16string_view name = literal.substr(percent + 1, end - percent - 1);
    // On failure the value becomes the raw literal and the snippet names the entity.
    const auto fail = [&](TXmlErrorType kind) {
      value = literal;
      FSnippet = name;
      return kind;
    };
    if (!mayExpand) {
      return fail(ekPERefInMarkup);
    }
    TPEReplacement replacement;
    const TXmlErrorType kind = LookupPE(name, replacement);
    // Any kind but none stops expansion, warnings included; ReadEntityValue then accepts a warning
    // with the unexpanded literal as the value.
    if (kind != ekNone) {
      return fail(kind);
    }
    // Replacement lengths are charged against the detail tokenizer's expansion budget; going over
    // it is reported as ekRecursiveEntity.
    if (!FPETokenizer.ChargeExpansion(replacement.Value.size())) {
      FClue = TXmlDtdDetailPETokenizer::kExpansionLimitClue;
      return fail(ekRecursiveEntity);
    }
    // The replacement is appended without being scanned again, so a reference inside it stays as
    // text.
    value.append(replacement.Value);
    i = end + 1;
  }
}

void TXmlCustomSubsetTokenizer::AddParameterEntity(bool internal) {
  try {
    const bool added = internal ? FRepository->AddInternalPE(FName, FValue)
                                : FRepository->AddExternalPE(FName, FBaseUri, FSystemId, FPublicId);
    // NoteError keeps an earlier error, so the snippet is set to the name only when the duplicate
    // is what gets reported.
    if (!added) {
      NoteError(ekDuplicatePEDecl);
      FSnippet = FErrorKind == ekDuplicatePEDecl ? FName : FSnippet;
    }
  } catch (const EInvalid_Character_Err&) {
    // Replaces any earlier kind.
    FErrorKind = ekInvalidPEDecl;
  }
}

// The signals take their texts from the member strings; the parameter-entity signal has no
// notation and no InParameterEntity.
void TXmlCustomSubsetTokenizer::MakeEntitySignal(bool parameterEntity) {
  if (parameterEntity) {
    FPESignal.DeclBaseUri = FBaseUri;
    FPESignal.DeclName = FName;
    FPESignal.ValueText = FEscapedValue;
    FPESignal.PublicId = FPublicId;
    FPESignal.SystemId = FSystemId;
    FSignal = &FPESignal;
    return;
  }
  FEntitySignal.DeclBaseUri = FBaseUri;
  FEntitySignal.ValueText = FEscapedValue;
  FEntitySignal.PublicId = FPublicId;
  FEntitySignal.NDataName = FNotation;
  FEntitySignal.DeclName = FName;
  FEntitySignal.SystemId = FSystemId;
  FEntitySignal.InParameterEntity = IsInsidePE();
  FSignal = &FEntitySignal;
}

void TXmlCustomSubsetTokenizer::ReadNotationDecl() {
  BeginDeclaration(stNotationDecl, ekInvalidNotationDecl);
  FPublicId.clear();
  FSystemId.clear();
  if (!ReadSpace() || !ReadName(FName) || !ReadSpace() || !Read()) {
    return;
  }
  if (IsWord(u"SYSTEM")) {
    if (!ReadSystemLiteral() || !ReadDeclEnd()) {
      return;
    }
  } else if (IsWord(u"PUBLIC")) {
    if (!ReadNotationPublicId()) {
      return;
    }
  } else {
    Fail();
    return;
  }
  if (!EndDeclaration()) {
    return;
  }
  FNotationSignal.DeclName = FName;
  FNotationSignal.PublicId = FPublicId;
  FNotationSignal.SystemId = FSystemId;
  FNotationSignal.InParameterEntity = IsInsidePE();
  FSignal = &FNotationSignal;
}

// A public identifier, then optionally a system literal.
bool TXmlCustomSubsetTokenizer::ReadNotationPublicId() {
  bool hadSpace = false;
  if (!ReadPublicLiteral() || !ReadAfterSpace(&hadSpace)) {
    return false;
  }
  if (FPETokenizer.TokenKind() == dtDeclEnd) {
    return true;
  }
  if (!hadSpace) {
    return Fail(u" ");
  }
  return TakeLiteral(FSystemId) && (conformsToSystemLiteralChars(FSystemId) || Fail()) &&
         ReadDeclEnd();
}

// The default error is ekUnclosedPI, so a PI that fails through Fail is reported as unclosed.
void TXmlCustomSubsetTokenizer::ReadPI() {
  BeginDeclaration(stPI, ekUnclosedPI);
  FName = FPETokenizer.TokenText();
  if (!Read()) {
    return;
  }
  if (FPETokenizer.TokenKind() == dtPIData) {
    // Data right after the target: only "?>" may follow it directly.
    if (!FPETokenizer.TokenText().empty()) {
      FErrorKind = ekMissingWhitespace;
      FClue = u" ";
      return;
    }
  } else if (FPETokenizer.TokenKind() != dtWhitespace || !Read() ||
             FPETokenizer.TokenKind() != dtPIData) {
    // An error left by Read is kept; otherwise the PI is reported unclosed with clue "?>".
    if (FErrorKind == ekNone) {
      Fail(u"?>");
    }
    return;
  }
  FPISignal.PITarget = FName;
  FPISignal.PIData = FPETokenizer.TokenText();
  FSignal = &FPISignal;
}

// Conditional sections.

bool TXmlCustomSubsetTokenizer::ReadCondSectStart() {
  // In the internal subset a conditional section is refused only outside a parameter entity;
  // inside a replacement text it passes this check.
  if (!FAllowConditionalSections && !IsInsidePE()) {
    FTokenKind = stInvalid;
    FErrorKind = ekCondSectInIntSubset;
    return true;
  }
  // A malformed start is reported under stCondSectEnd. The start is pushed first; the fail lambda
  // pops it, so the stack holds only sections whose reading went on.
  BeginDeclaration(stCondSectEnd, ekInvalidCondSect);
  FCondSectStarts.push_back(FPETokenizer.EntityId());
  const auto fail = [this](std::u16string_view clue) {
    FCondSectStarts.pop_back();
    if (FErrorKind == ekNone) {
      Fail(clue);
    }
    return true;
  };
  if (!ReadAfterSpace()) {
    return fail({});
  }
  const bool include = IsWord(u"INCLUDE");
  if (!include && !IsWord(u"IGNORE")) {
    return fail({});
  }
  if (!ReadAfterSpace() || FPETokenizer.TokenKind() != dtOpenBracket) {
    return fail(u"[");
  }
  FCondSectBrackets.push_back(FPETokenizer.EntityId());
  // An INCLUDE section yields no token: both stacks stay pushed until its "]]>" reaches
  // ReadCondSectEnd.
  if (include) {
    return false; // the section's contents belong to the subset
  }
  // The detail tokenizer skips to the matching "]]>", and ReadCondSectEnd pops both stacks at
  // once.
  FPETokenizer.SkipIgnoredSection();
  if (FPETokenizer.ErrorType() != ekNone || FPETokenizer.TokenKind() != dtCondSectEnd) {
    // Popped here because the fail lambda pops only FCondSectStarts.
    FCondSectBrackets.pop_back();
    FTokenKind = stInvalid;
    FErrorKind = FPETokenizer.ErrorType();
    FClue = FPETokenizer.Clue();
    FSnippet = FPETokenizer.Snippet();
    return fail(u"]]>");
  }
  return ReadCondSectEnd();
}

// A "]]>" with no open section is invalid. If the keyword and "[" stand in different entities, the
// clue is "["; if "[" and "]]>" do, the clue is "]]>". A well-nested end yields no token.
bool TXmlCustomSubsetTokenizer::ReadCondSectEnd() {
  FTokenKind = stCondSectEnd;
  if (FCondSectStarts.empty()) {
    FErrorKind = ekInvalidCondSect;
    return true;
  }
  const uint64_t start = FCondSectStarts.back();
  const uint64_t bracket = FCondSectBrackets.back();
  FCondSectStarts.pop_back();
  FCondSectBrackets.pop_back();
  if (start != bracket) {
    FErrorKind = ekCondSectPENesting;
    FClue = u"[";
  } else if (bracket != FPETokenizer.EntityId()) {
    FErrorKind = ekCondSectPENesting;
    FClue = u"]]>";
  }
  return FErrorKind != ekNone;
}

// The two subsets.

TXmlExtSubsetTokenizer::TXmlExtSubsetTokenizer(TXmlInputSource* source,
                                               TDomPERepository* repository,
                                               TXmlCustomReader* origin)
    : TXmlCustomSubsetTokenizer(source, repository, origin, true, peResolveAll) {
  // Checked once, before any token: a malformed declaration or a full XML declaration where a text
  // declaration belongs.
  if (source->BadDeclaration() || source->DeclKind() == dkXmlDecl) {
    EndAtOnce(ekInvalidTextDeclaration);
  } else if (source->DeclaredVersion() != u"1.0") {
    EndAtOnce(ekUnsupportedVersion);
  }
}

// Parameter entities are read only between declarations, and conditional sections only count
// inside one.
TXmlIntSubsetTokenizer::TXmlIntSubsetTokenizer(TXmlSimpleInputSource* source,
                                               TDomPERepository* repository,
                                               TXmlCustomReader* origin)
    : TXmlCustomSubsetTokenizer(source, repository, origin, false, peResolveBetweenDecls) {}

// Uses the same test as LookupPE, so the answer matches what the next lookup does.
bool TXmlIntSubsetTokenizer::LoadsExternalPEs() const {
  return PETokenizer().Treatment() != peResolveBetweenDeclsSkipExternal;
}

// Switches only between the two between-declaration treatments; the next lookup already follows
// the new one.
void TXmlIntSubsetTokenizer::SetReadExternal(bool readExternal) {
  PETokenizer().SetTreatment(readExternal ? peResolveBetweenDecls
                                          : peResolveBetweenDeclsSkipExternal);
}

} // namespace velmora
