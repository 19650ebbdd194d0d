/*
 * Builds content models and matches an element's children against them. MatchRepeated applies a
 * model's frequency around MatchKind, which dispatches to the choice, sequence or element matcher.
 * Matching is greedy and never backtracks, and an ambiguity flag shared through every call stops
 * all matching once it is set. Choices with more than kIndexedChoice alternatives are matched
 * through a name index cached against the owner model's generation. Every change to frequency or
 * sub-models calls OwnerModel()->Changed(). BuildMixedModel and BuildChildrenModel parse declared
 * text into models that the declaration creates and owns.
 */
#include "xml/dtd/dtd_content_model.h"

#include "dom/dom_exceptions.h"
#include "dom/parse_errors.h"
#include "dom/xml_rules.h"
#include "xml/dtd/dtd_model.h"
#include "xml/dtd/element_cm_tokenizer.h"

namespace velmora {

// Only a cmElement model keeps the name; choices and sequences get an empty name. A model built
// without an owning declaration has no owner model.
TDtdContentModel::TDtdContentModel(TDtdElementDecl* ownerElementDecl, WideString name,
                                   TDtdContentModelKind kind)
    : TDtdObject(ownerElementDecl ? ownerElementDecl->OwnerModel() : nullptr,
                 kind == cmElement ? std::move(name) : WideString(), otContentModel),
      FOwnerElementDecl(ownerElementDecl), FKind(kind) {}

// An element-name model takes no sub-models, while a choice or a sequence may take any of the
// three kinds, which is how groups nest.
TDtdContentModelKinds TDtdContentModel::AllowedSubModelKinds() const {
  if (FKind == cmElement) {
    return 0;
  }
  return ContentModelKindBit(cmChoice) | ContentModelKindBit(cmElement) |
         ContentModelKindBit(cmSequence);
}

namespace {

// Choices of no more alternatives are tried one by one.
constexpr int kIndexedChoice = 8;

} // namespace

void TDtdContentModel::SetFrequency(TDtdFrequency frequency) {
  FFrequency = frequency;
  OwnerModel()->Changed();
}

TDtdContentModel* TDtdContentModel::SubModel(int index) const {
  return static_cast<TDtdContentModel*>(FSubModels.Item(index));
}

void TDtdContentModel::AppendSubModel(TDtdContentModel* model) {
  InsertSubModel(model, nullptr);
}

// The in-use check comes first, so a model sits under at most one parent and is never a sub-model
// while it is the declaration's content model. Only after both checks pass does the list change
// and the model get marked in use.
void TDtdContentModel::InsertSubModel(TDtdContentModel* model, TDtdContentModel* before) {
  if (model->InUse()) {
    throw EInuse_Err(dom_messages::kContentModelInUse);
  }
  if ((AllowedSubModelKinds() & ContentModelKindBit(model->Kind())) == 0) {
    throw ENot_Supported_Err(dom_messages::kNotSupported);
  }
  FSubModels.Insert(model, before);
  model->SetInUse(true);
  OwnerModel()->Changed();
}

// Clearing the in-use mark lets the removed model be inserted again or set as a content model.
void TDtdContentModel::RemoveSubModel(TDtdContentModel* model) {
  if (FSubModels.IndexOf(model) < 0) {
    throw ENot_Found_Err(dom_messages::kNodeNotFound);
  }
  FSubModels.Remove(model);
  model->SetInUse(false);
  OwnerModel()->Changed();
}

// One name is taken when the next name equals this element's name. Otherwise the match succeeds
// without taking one only if optional. For example, model a on [a, b] at index 0 moves index to 1.
bool TDtdContentModel::MatchElement(const TDtdNameList& names, size_t& index, bool& ambiguous,
                                    bool optional) const {
  if (ambiguous) {
    return false;
  }
  if (index < names.size() && names[index] == GetName()) {
    ++index;
    return true;
  }
  return optional;
}

// The sub-models advance a copy, so index moves only when the whole sequence matched. For example,
// (a, b) on [a, c]: a moves reached to 1, b fails, and the result is optional with index still 0.
bool TDtdContentModel::MatchSequence(const TDtdNameList& names, size_t& index, bool& ambiguous,
                                     bool optional) const {
  size_t reached = index;
  for (int i = 0; i < SubModelCount(); ++i) {
    if (!SubModel(i)->MatchRepeated(names, reached, ambiguous)) {
      return optional && !ambiguous;
    }
  }
  if (ambiguous) {
    return false;
  }
  index = reached;
  return true;
}

const TDtdContentModel::TNameIndex* TDtdContentModel::NameIndex() const {
  // Small choices are matched by the linear loop in MatchChoice.
  if (SubModelCount() <= kIndexedChoice) {
    return nullptr;
  }
  const uint64_t stamp = OwnerModel()->Generation();
  if (FNameIndex && FNameIndex->Stamp == stamp) {
    return FNameIndex->Usable ? FNameIndex.get() : nullptr;
  }
  auto index = std::make_unique<TNameIndex>();
  index->Stamp = stamp;
  index->Usable = true;
  // Building stops at the first alternative that is not an element name. The index is then cleared
  // but still stored with its stamp, so later calls in the same generation return nullptr without
  // rebuilding.
  for (int i = 0; i < SubModelCount() && index->Usable; ++i) {
    const TDtdContentModel* alternative = SubModel(i);
    index->Usable = alternative->Kind() == cmElement;
    index->Alternatives[alternative->GetName()].push_back(i);
    const TDtdFrequency frequency = alternative->Frequency();
    // AnyOptional covers only ? and *; a + alternative still needs its name.
    index->AnyOptional = index->AnyOptional || frequency == frOptional || frequency == frZeroOrMore;
  }
  if (!index->Usable) {
    index->Alternatives.clear();
  }
  FNameIndex = std::move(index);
  return FNameIndex->Usable ? FNameIndex.get() : nullptr;
}

// What trying every alternative would give: only those of the next name can take it (two
// of them make the choice ambiguous); without one, an optional alternative matches.
bool TDtdContentModel::MatchNameChoice(const TNameIndex& index, const TDtdNameList& names,
                                       size_t& position, bool& ambiguous, bool optional) const {
  if (ambiguous) {
    return false;
  }
  if (position < names.size()) {
    const auto found = index.Alternatives.find(names[position]);
    if (found != index.Alternatives.end()) {
      // Two alternatives with the same name would both take it in the linear loop, which is
      // ambiguous there too.
      if (found->second.size() > 1) {
        ambiguous = true;
        return false;
      }
      return SubModel(found->second.front())->MatchRepeated(names, position, ambiguous);
    }
  }
  // No alternative for the next name, or no names left: the choice succeeds without taking a name
  // if any alternative may match nothing or the choice itself is optional.
  return index.AnyOptional || optional;
}

bool TDtdContentModel::MatchChoice(const TDtdNameList& names, size_t& index, bool& ambiguous,
                                   bool optional) const {
  if (const TNameIndex* nameIndex = NameIndex()) {
    return MatchNameChoice(*nameIndex, names, index, ambiguous, optional);
  }
  // Each alternative is tried from the same start. One that succeeds without taking names only
  // counts as matched; the one that takes names sets end. For example, (a|b*) on [a]: a reaches 1,
  // b* matches nothing, and index becomes 1.
  bool matched = false;
  bool consumed = false;
  size_t end = index;
  for (int i = 0; i < SubModelCount() && !ambiguous; ++i) {
    size_t reached = index;
    if (!SubModel(i)->MatchRepeated(names, reached, ambiguous)) {
      continue;
    }
    matched = true;
    if (reached == index) {
      continue;
    }
    if (consumed) {
      ambiguous = true; // a second alternative that takes names
      break;
    }
    consumed = true;
    end = reached;
  }
  if (ambiguous) {
    return false;
  }
  if (matched) {
    index = end;
    return true;
  }
  return optional;
}

bool TDtdContentModel::MatchKind(const TDtdNameList& names, size_t& index, bool& ambiguous,
                                 bool optional) const {
  switch (FKind) {
  case cmChoice:
    return MatchChoice(names, index, ambiguous, optional);
  case cmElement:
    return MatchElement(names, index, ambiguous, optional);
  case cmSequence:
    return MatchSequence(names, index, ambiguous, optional);
  }
  // Reached only for a kind value outside the three cases; it succeeds without taking names unless
  // the match is already ambiguous.
  return !ambiguous;
}

bool TDtdContentModel::Match(const TDtdNameList& names, size_t& index, bool& ambiguous) const {
  return MatchKind(names, index, ambiguous, false);
}

bool TDtdContentModel::MatchRepeated(const TDtdNameList& names, size_t& index,
                                     bool& ambiguous) const {
  // ? makes a single round optional. + and * run a first round, required for + and optional for *,
  // then repeat. For example, a+ on [a, a, b] reaches 1, then 2, then stops at b and returns true.
  switch (FFrequency) {
  case frOnce:
    return MatchKind(names, index, ambiguous, false);
  case frOptional:
    return MatchKind(names, index, ambiguous, true);
  case frOneOrMore:
  case frZeroOrMore:
    break;
  }
  if (!MatchKind(names, index, ambiguous, FFrequency == frZeroOrMore)) {
    return false;
  }
  // Again while names remain and each round takes some: a model that matches nothing
  // cannot loop.
  while (index < names.size()) {
    size_t reached = index;
    if (!MatchKind(names, reached, ambiguous, false) || reached == index) {
      break;
    }
    index = reached;
  }
  return !ambiguous;
}

namespace {

[[noreturn]] void RaiseParserError() {
  throw EParserException(dom_messages::kParserError);
}

TDtdFrequency FrequencyOf(std::u16string_view occurrence) {
  if (occurrence == u"?") {
    return frOptional;
  }
  // Any indicator text other than ? or * is taken as one-or-more.
  return occurrence == u"*" ? frZeroOrMore : frOneOrMore;
}

} // namespace

// For example, "(#PCDATA|a|b)*" drops the trailing * and sets zero-or-more. The parentheses are
// unwrapped to "#PCDATA|a|b", and the names after the first bar, a and b, become element
// sub-models of one choice.
void BuildMixedModel(TDtdElementDecl& decl, std::u16string_view written) {
  WideString text = trimWhiteSpace(written);
  TDtdFrequency frequency = frOnce;
  if (!text.empty() && text.back() == u'*') {
    text.pop_back();
    frequency = frZeroOrMore;
  }
  WideString inner;
  bool failed = false;
  if (text.empty() || text.back() != u')') {
    RaiseParserError();
  }
  unwrapParentheses(text, inner, failed);
  if (failed || inner.empty()) {
    RaiseParserError();
  }
  // The choice becomes the content model before any name is read, so plain "(#PCDATA)" ends with a
  // choice that has no sub-models.
  TDtdContentModel* model = decl.CreateContentModel(u"", cmChoice);
  model->SetFrequency(frequency);
  decl.SetContentModel(model);
  if (inner == u"#PCDATA") {
    return;
  }
  const size_t bar = inner.find(u'|');
  // Element names are allowed only with a trailing *, and a trailing bar is rejected.
  if (frequency != frZeroOrMore || bar == WideString::npos || inner.back() == u'|') {
    RaiseParserError();
  }
  const std::u16string_view names = std::u16string_view(inner).substr(bar + 1);
  size_t start = 0;
  for (;;) {
    const size_t end = names.find(u'|', start);
    // On the last name end is npos, and substr(start, npos - start) takes the rest of the text.
    const WideString name = trimWhiteSpace(names.substr(start, end - start));
    if (name.empty() || !conformsToName(name)) {
      RaiseParserError();
    }
    model->AppendSubModel(decl.CreateContentModel(name, cmElement));
    if (end == std::u16string_view::npos) {
      return;
    }
    start = end + 1;
  }
}

void BuildChildrenModel(TDtdElementDecl& decl, std::u16string_view written) {
  // One pass over the tokens: each open group collects its particles, and becomes a choice
  // or a sequence when it closes, by its separator.
  struct TOpenGroup {
    std::vector<TDtdContentModel*> Particles;
    char16_t Separator = 0;
  };
  // The stack of groups not yet closed; its depth limit bounds the nesting of the built models.
  std::vector<TOpenGroup> open;
  TDtdContentModel* last = nullptr; // what an occurrence indicator would apply to
  TDtdContentModel* top = nullptr;
  bool afterParticle = false; // a separator or ")" may follow
  TXmlElementCMTokenizer tokenizer(written);
  for (;;) {
    tokenizer.NextToken();
    if (tokenizer.ErrorType() != 0 && SeverityOf(tokenizer.ErrorType()) == svFatal) {
      RaiseParserError();
    }
    const std::u16string_view text = tokenizer.TokenText();
    switch (tokenizer.TokenType()) {
    case cmtOpenParen:
      // A group after the top-level group has closed, or one right after a particle, is rejected.
      if (top || afterParticle || open.size() >= kMaxContentModelDepth) {
        RaiseParserError();
      }
      open.emplace_back();
      // Clearing last makes an occurrence indicator right after "(" an error.
      last = nullptr;
      break;
    case cmtName:
      if (open.empty() || afterParticle) {
        RaiseParserError();
      }
      last = decl.CreateContentModel(WideString(text), cmElement);
      open.back().Particles.push_back(last);
      afterParticle = true;
      break;
    case cmtOccurrence:
      if (!last) {
        RaiseParserError();
      }
      last->SetFrequency(FrequencyOf(text));
      // Clearing last makes a second indicator in a row an error.
      last = nullptr;
      break;
    case cmtSeparator: {
      if (open.empty() || !afterParticle) {
        RaiseParserError();
      }
      char16_t& separator = open.back().Separator;
      // A group mixing "," and "|" is rejected.
      if (separator != 0 && separator != text[0]) {
        RaiseParserError();
      }
      separator = text[0];
      last = nullptr;
      afterParticle = false;
      break;
    }
    case cmtCloseParen: {
      if (open.empty() || !afterParticle) {
        RaiseParserError();
      }
      // A group with no separator, that is a single particle, becomes a sequence.
      TDtdContentModel* group = decl.CreateContentModel(
          u"", open.back().Separator == u'|' ? cmChoice : cmSequence);
      for (TDtdContentModel* particle : open.back().Particles) {
        group->AppendSubModel(particle);
      }
      open.pop_back();
      if (open.empty()) {
        top = group;
      } else {
        open.back().Particles.push_back(group);
      }
      // An indicator that follows ")" applies to the closed group. afterParticle stays true, so a
      // separator or another ")" may follow.
      last = group;
      break;
    }
    case cmtEnd:
      // The text must end with every group closed and exactly one top-level group built.
      if (!open.empty() || !top) {
        RaiseParserError();
      }
      decl.SetContentModel(top);
      return;
    default:
      RaiseParserError();
    }
  }
}

} // namespace velmora
