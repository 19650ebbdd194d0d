/*
 * Tokenizes a DTD subset while expanding parameter-entity references. NextToken reads from the
 * tokenizer on top of a stack whose bottom reads the subset. A complete "%name;" word is looked up
 * through FLookup and, when allowed, its padded replacement text is pushed as a new entry over a
 * memory stream. When an entity's text ends, its entry is popped and reading goes on below.
 * FInMarkup, FPreviousKind and the expansion counters are shared by the whole stack, so the
 * in-markup rule, the padding and the budget reach across entity boundaries.
 */
#include "xml/dtd/dtd_pe_tokenizer.h"

#include <algorithm>

#include "dom/parse_errors.h"
#include "dom/uri_rules.h"
#include "runtime/exceptions.h"
#include "runtime/streams.h"
#include "xml/codecs/utf_codecs.h"

namespace velmora {

namespace {

bool IsDeclarationStart(TXmlDtdDetailTokenKind kind) {
  return kind == dtAttListStart || kind == dtElementStart || kind == dtEntityStart ||
         kind == dtNotationStart;
}

// "%Name;" as a word reads: a name of at least one character between "%" and ";".
bool IsCompleteReference(std::u16string_view word) {
  // "%a;" is the shortest reference. "%;" has size 2, so it stays a plain percent word.
  return word.size() >= 3 && word.front() == '%' && word.back() == ';';
}

} // namespace

TXmlDtdDetailPETokenizer::TXmlDtdDetailPETokenizer(TXmlSimpleInputSource* subset, TPELookup lookup)
    : FBufferSize(subset ? subset->BufferSize() : 4096), FLookup(std::move(lookup)) {
  auto bottom = std::make_unique<TEntry>();
  bottom->Source = subset;
  bottom->Tokenizer = std::make_unique<TXmlDtdDetailTokenizer>(subset);
  FStack.push_back(std::move(bottom));
}

TXmlDtdDetailPETokenizer::~TXmlDtdDetailPETokenizer() = default;

void TXmlDtdDetailPETokenizer::NextToken() {
  // Set once per call, before any entity is entered or left in the loop, so Enter sees the kind
  // last reported to the caller.
  FPreviousKind = FTokenKind;
  for (;;) {
    TXmlDtdDetailTokenizer& top = Top();
    top.NextToken();
    const TXmlDtdDetailTokenKind kind = top.TokenKind();
    const TXmlErrorType error = top.ErrorType();
    FTokenKind = kind;
    FErrorType = error;
    FSnippet.clear();
    if (error == ekNone) {
      FClue.clear();
    } else {
      FClue = top.Clue();
    }
    if (IsDeclarationStart(kind)) {
      FInMarkup = true;
    } else if (kind == dtDeclEnd) {
      FInMarkup = false;
    } else if (kind == dtEndOfSource && error == ekNone && IsInsidePE()) {
      const bool endsInMarkup = top.OpenedAsDeclSep() && FInMarkup;
      if (endsInMarkup) {
        // The name is taken before Leave pops the entry it belongs to.
        FSnippet = FStack.back()->Name;
      }
      Leave();
      if (endsInMarkup) {
        FErrorType = ekPEEndsInMarkup;
        return;
      }
      continue;
    } else if (kind == dtPercentWord && error == ekNone && IsCompleteReference(top.TokenText())) {
      // The kind changes even when nothing is expanded, so the caller sees a reference passed on
      // unread, or one with its error set.
      FTokenKind = dtPEReference;
      if (ExpandReference()) {
        continue;
      }
    }
    return;
  }
}

// Only the top tokenizer skips, and no reference met there is expanded.
void TXmlDtdDetailPETokenizer::SkipIgnoredSection() {
  FPreviousKind = FTokenKind;
  TXmlDtdDetailTokenizer& top = Top();
  top.SkipIgnoredSection();
  FSnippet.clear();
  FTokenKind = top.TokenKind();
  FErrorType = top.ErrorType();
  FClue = top.Clue();
}

bool TXmlDtdDetailPETokenizer::ChargeExpansion(size_t units) {
  ++FExpansions;
  FExpandedUnits += units;
  // Each reference is counted even when refused. With MaxPEExpansions at 2, the third call returns
  // false.
  return FExpansions <= FLimits.MaxPEExpansions && FExpandedUnits <= FLimits.MaxPEExpandedUnits;
}

// In the internal subset references stand only between declarations; the text of an
// external entity may hold them anywhere, as the external subset may.
bool TXmlDtdDetailPETokenizer::ExpandReference() {
  const std::u16string_view text = Top().TokenText();
  // "%foo;" gives "foo".
  const std::u16string_view name = text.substr(1, text.size() - 2);
  FSnippet = name; // what an error here is about
  if (FInMarkup && FTreatment != peResolveAll && !InsideExternalPE()) {
    FErrorType = ekPERefInMarkup;
    return false;
  }
  TPEReplacement replacement;
  TXmlErrorType kind = FLookup(name, replacement);
  if (FTreatment == peResolveBetweenDeclsSkipExternal &&
      (kind == ekUndeclaredPE || kind == ekResourceNotFound)) {
    return false; // passed on unread
  }
  // Only a lookup kind whose severity is svWarning lets the entity be read. Any other kind becomes
  // the token's error.
  if (SeverityOf(kind) != svWarning) {
    FErrorType = kind;
    return false;
  }
  if (!MayEnter(name)) {
    return false;
  }
  // The 2 covers the padding spaces Enter may add: a value "ab" is charged 4.
  if (!ChargeExpansion(replacement.Value.size() + 2)) {
    FErrorType = ekRecursiveEntity;
    FClue = kExpansionLimitClue;
    return false;
  }
  try {
    Enter(name, replacement);
  } catch (const Exception&) {
    FErrorType = ekUnreadablePE;
    return false;
  }
  return true;
}

// Recursion ends here: an entity that is being read is not entered again.
bool TXmlDtdDetailPETokenizer::MayEnter(std::u16string_view name) {
  // Starts after the subset, whose name is empty.
  const bool reading = std::any_of(FStack.begin() + 1, FStack.end(),
                                   [&](const auto& entry) { return entry->Name == name; });
  // Stack size is 1 plus the entities open. Refusing above MaxPEDepth keeps at most MaxPEDepth
  // entities nested: with a depth of 1, one entity may be open and no second.
  if (reading || FStack.size() > FLimits.MaxPEDepth) {
    FErrorType = ekRecursiveEntity;
    return false;
  }
  return true;
}

const TextLocation& TXmlDtdDetailPETokenizer::Where() const {
  const TEntry& top = *FStack.back();
  if (FStack.size() == 1 || top.IsExternal) {
    return *top.Tokenizer;
  }
  return top.ReferencePlace;
}

void TXmlDtdDetailPETokenizer::Enter(std::u16string_view name, const TPEReplacement& replacement) {
  auto entry = std::make_unique<TEntry>();
  if (!replacement.IsExternal) {
    // Where is read before the push, so an internal entity referenced inside another internal
    // entity inherits that entity's reference place in a file.
    entry->ReferencePlace = TTextPlace(Where());
  }
  // Padded with spaces, so that its tokens never join those around it; no space before
  // when white space or another reference came just before.
  const bool padStart = FPreviousKind != dtPEReference && FPreviousKind != dtWhitespace;
  entry->Text.reserve(replacement.Value.size() + 2);
  if (padStart) {
    entry->Text += u' ';
  }
  entry->Text += replacement.Value;
  entry->Text += u' ';
  const WideString& baseUri = CurrentSource()->SystemId();
  WideString systemId;
  // An empty system identifier inherits the current source's identifier. One that cannot be
  // resolved against it is kept as written.
  if (replacement.SystemId.empty()) {
    systemId = baseUri;
  } else if (!resolveUri(baseUri, replacement.SystemId, systemId)) {
    systemId = replacement.SystemId;
  }
  entry->Name = name;
  entry->Id = ++FEntered;
  entry->IsExternal = replacement.IsExternal;
  // UTF-16 text, two bytes per unit.
  const size_t bytes = entry->Text.size() * sizeof(char16_t);
  entry->Stream = std::make_unique<TMemoryStream>(entry->Text.data(), static_cast<int64_t>(bytes));
  // Most entity texts are short: a buffer of the subset's size would cost more to make
  // than to read.
  const int32_t bufferSize =
      static_cast<int32_t>(std::min(bytes, static_cast<size_t>(FBufferSize)));
  entry->OwnedSource = std::make_unique<TXmlSimpleInputSource>(
      entry->Stream.get(), replacement.PublicId, std::move(systemId), bufferSize,
      TUTF16LECodec::ClassRef(), 0, 0, 0, 0, 1, bdNone);
  entry->Source = entry->OwnedSource.get();
  entry->Tokenizer = std::make_unique<TXmlDtdDetailTokenizer>(entry->Source, !FInMarkup);
  // Lets InsideExternalPE answer without scanning the stack. Leave undoes the count.
  FExternalDepth += entry->IsExternal ? 1 : 0;
  FStack.push_back(std::move(entry));
}

void TXmlDtdDetailPETokenizer::Leave() {
  FExternalDepth -= FStack.back()->IsExternal ? 1 : 0;
  FStack.pop_back();
}

} // namespace velmora
