/*
 * Expands entities and attribute values over the FModel this object holds; a derived class
 * supplies the standalone rules and the loading implementation through StandaloneRulesApply and
 * Implementation. GetReplacementText looks up a general entity, has ResolveEntity load it through
 * LoadExternalEntity when needed, and checks it for recursion. ExpandValue walks a value and the
 * replacement texts it refers to with an explicit stack, applying the same lookup to each
 * reference. Each public operation opens a TBudgetScope, so nested calls charge one shared budget.
 * NormalizeDefaultValue caches its result on the declaration for each model generation, and
 * CheckDefaultValues runs it over every declared default.
 */
#include "xml/dtd/dtd_entity_expansion.h"

#include "dom/dom_exceptions.h"
#include "dom/dom_implementation.h"
#include "dom/parse_errors.h"
#include "dom/uri_rules.h"
#include "dom/xml_rules.h"
#include "xml/input/external_text.h"

namespace velmora {

bool IsWarningKind(TXmlErrorType kind) {
  return SeverityOf(kind) == svWarning;
}

bool IsPlainReplacementText(std::u16string_view text) {
  for (const char16_t c : text) {
    // A reference, a markup start, a "]" or any code unit that isXmlCharUnit rejects means the
    // text needs parsing.
    if (c == u'<' || c == u'&' || c == u']' || !isXmlCharUnit(c)) {
      return false;
    }
  }
  return true;
}

TDtdEntityExpansion::TBudgetScope::TBudgetScope(TDtdEntityExpansion& expansion)
    : FExpansion(expansion), FBudget(expansion.Limits()), FOwn(expansion.FBudget == nullptr) {
  // Only the outermost scope installs its budget and clears the clue; a nested operation charges
  // the budget already installed.
  if (FOwn) {
    expansion.FBudget = &FBudget;
    expansion.FFailureClue.clear();
  }
}

TDtdEntityExpansion::TBudgetScope::~TBudgetScope() {
  // Only the owner uninstalls the budget, so a nested scope that ends leaves the outer budget in
  // place.
  if (FOwn) {
    FExpansion.FBudget = nullptr;
  }
}

bool TDtdEntityExpansion::Charge(size_t units, size_t nodes) {
  // Units are charged first; when they are refused, the nodes are not charged.
  return FBudget->ChargeUnits(units) && FBudget->ChargeNodes(nodes);
}

TXmlErrorType TDtdEntityExpansion::LimitReached() {
  FFailureClue = WideString(TExpansionBudget::kExpansionLimitClue);
  return ekRecursiveEntity;
}

TDtdAttrType TDtdEntityExpansion::AttributeType(std::u16string_view elementType,
                                                std::u16string_view attrName) const {
  const TDtdAttributeDecl* decl = FModel.FindAttributeDecl(elementType, attrName);
  return decl ? decl->AttrType() : atCData;
}

void TDtdEntityExpansion::LoadExternalEntity(TDtdOrigin origin, std::u16string_view baseUri,
                                             TXmlErrorType& errorKind, WideString& text,
                                             const WideString& systemId,
                                             const WideString& publicId) {
  text.clear();
  TDomImplementation* implementation = Implementation();
  if (!implementation) {
    errorKind = ekResourceNotFound;
    return;
  }
  WideString resolved;
  // If the system identifier cannot be resolved against baseUri, it is used as given.
  if (!resolveUri(baseUri, systemId, resolved)) {
    resolved = systemId;
  }
  // The base passed on is the system identifier of the subset the declaration came from.
  const WideString& base =
      origin == orExternal ? FModel.ExtSubsetSystemId() : FModel.IntSubsetSystemId();
  try {
    LoadExternalText(*implementation, base, publicId, errorKind, text, resolved);
  } catch (const ENot_Found_Err&) {
    errorKind = ekResourceNotFound; // no resolver: nothing can be opened
    text.clear();
  }
}

TXmlErrorType TDtdEntityExpansion::ResolveEntity(TDtdEntityDecl& decl) {
  return decl.Resolve([this](TDtdOrigin origin, std::u16string_view baseUri,
                             TXmlErrorType& errorKind, WideString& loaded,
                             const WideString& systemId, const WideString& publicId) {
    LoadExternalEntity(origin, baseUri, errorKind, loaded, systemId, publicId);
  });
}

TXmlErrorType TDtdEntityExpansion::GetReplacementText(std::u16string_view name, WideString& text,
                                                      uint64_t& key, bool& isExternal) {
  text.clear();
  TDtdEntityDecl* decl = FModel.FindEntityDecl(name);
  // An undeclared name is a well-formedness error under standalone rules, and the other kind
  // otherwise.
  if (!decl) {
    return StandaloneRulesApply() ? ekUndeclaredEntityWf : ekUndeclaredEntity;
  }
  // key and isExternal are set before resolving, so the caller has them even when resolving fails.
  isExternal = decl->IsExternal();
  key = decl->Key();
  const TXmlErrorType kind = ResolveEntity(*decl);
  if (!IsWarningKind(kind)) {
    return kind;
  }
  if (!decl->CheckRecursion()) {
    return ekRecursiveEntity;
  }
  text = decl->ReplacementText();
  // The text is filled in before this check, so the caller receives it along with the standalone
  // error.
  if (decl->Origin() == orExternal && StandaloneRulesApply()) {
    return ekExternalEntityInStandalone;
  }
  return ekNone;
}

void TDtdEntityExpansion::ExpandValue(std::u16string_view text, WideString& result,
                                      TXmlErrorType& errorKind, uint64_t declKey) {
  TBudgetScope scope(*this);
  errorKind = ekNone;
  result.clear();
  FFailedPart.clear();
  // Every failure clears the partial result and records the part to show, which FailedPart returns
  // afterwards.
  const auto fail = [&](TXmlErrorType kind, std::u16string_view part = {}) {
    errorKind = kind;
    result.clear();
    FFailedPart = part;
  };
  // The texts being expanded, innermost last: a replacement text refers to the entity
  // declaration, which stays while the value is expanded.
  struct TFrame {
    std::u16string_view Text;
    size_t Position;
  };
  // Trace for "a&e;b" with e declared as "x": frame 0 appends "a", stops at "&", records position
  // 4 and pushes "x"; that frame appends "x" and is popped; frame 0 resumes at 4 and appends "b",
  // giving "axb".
  std::vector<TFrame> open{{text, 0}};
  // The reference of the value itself being expanded: what a limit reached inside is blamed on.
  std::u16string_view outermost;
  while (!open.empty()) {
    const std::u16string_view current = open.back().Text;
    size_t i = open.back().Position;
    const size_t start = i;
    // Every character up to the next "&" is checked and copied, with each white-space character
    // becoming one space; the whole run is then charged to the budget at once.
    for (; i < current.size() && current[i] != u'&'; ++i) {
      const char16_t c = current[i];
      if (c == u'<') {
        return fail(ekLessThanInAttributeValue, current.substr(i, 1));
      }
      if (!isXmlCharUnit(c)) {
        return fail(ekInvalidCharInAttributeValue, current.substr(i, 1));
      }
      result += isWhiteSpaceChar(c) ? u' ' : c;
    }
    if (!Charge(i - start, 0)) {
      // A limit reached inside a replacement text is blamed on the outermost reference; one
      // reached in the value itself gives an empty part, so the whole value is shown.
      return fail(LimitReached(), open.size() > 1 ? outermost : std::u16string_view());
    }
    if (i == current.size()) {
      open.pop_back();
      continue;
    }
    // A "#" alone decides that this is a character reference; for either kind, the first ";" after
    // "&" ends the reference.
    const bool charRef = i + 1 < current.size() && current[i + 1] == u'#';
    const size_t semicolon = current.find(u';', i);
    if (semicolon == std::u16string_view::npos) {
      return fail(charRef ? ekCharRefWithoutSemicolon : ekEntityRefWithoutSemicolon,
                  current.substr(i));
    }
    const std::u16string_view reference = current.substr(i, semicolon - i + 1);
    // Position moves past the reference before anything is pushed, so the frame resumes after it
    // once the replacement text is done.
    open.back().Position = semicolon + 1;
    if (charRef) {
      try {
        result += charRefText(reference);
      } catch (const EConvertError&) {
        return fail(ekInvalidCharRef, reference);
      }
      continue;
    }
    const std::u16string_view name = current.substr(i + 1, semicolon - i - 1);
    if (name.empty()) {
      return fail(ekMissingEntityName, reference);
    }
    if (!conformsToName(name)) {
      return fail(ekInvalidEntityName, reference);
    }
    const TDtdEntityDecl* decl = FModel.FindEntityDecl(name);
    // Refused before anything is loaded: a value never holds a file's text.
    if (decl && decl->IsExternal()) {
      return fail(ekExternalEntityInAttribute, reference);
    }
    WideString ignored;
    uint64_t key = 0;
    bool isExternal = false;
    // Called for its checks (declared, resolved, not recursive, standalone rules); the text it
    // copies is not used.
    const TXmlErrorType kind = GetReplacementText(name, ignored, key, isExternal);
    // A warning kind stays in errorKind unless a later step fails.
    errorKind = kind;
    if (!IsWarningKind(kind)) {
      return fail(kind, reference);
    }
    // The view points into the declaration, which outlives the stack, and not into ignored, which
    // ends with this iteration.
    const std::u16string_view replacement = decl->ReplacementText();
    if (replacement.find(u'<') != std::u16string_view::npos) {
      return fail(ekLessThanInAttributeValue, reference);
    }
    // For a default value, an entity declared after the attribute declaration (a larger key) is
    // refused; for a document value declKey is 0, which turns the check off.
    if (declKey != 0 && key > declKey) {
      return fail(StandaloneRulesApply() ? ekEntityDeclaredLaterWf : ekEntityDeclaredLater,
                  reference);
    }
    // Only a reference in the value itself becomes outermost; references inside replacement texts
    // leave it unchanged.
    if (open.size() == 1) {
      outermost = reference;
    }
    // With MaxEntityDepth 2, replacement texts may nest two deep; a reference inside the second
    // one is refused, because open then holds three frames.
    if (open.size() > Limits().MaxEntityDepth) {
      return fail(LimitReached(), outermost);
    }
    open.push_back({replacement, 0});
  }
}

void TDtdEntityExpansion::NormalizeAttributeValue(std::u16string_view value, TDtdAttrType attrType,
                                                  TXmlErrorType& errorKind, WideString& result) {
  ExpandValue(value, result, errorKind, 0);
  // Collapsing is skipped for CDATA and on failure, where result is already empty.
  if (attrType != atCData && IsWarningKind(errorKind)) {
    result = collapseSpaces(result);
  }
}

void TDtdEntityExpansion::NormalizeDefaultValue(const TDtdAttributeDecl* attrDecl,
                                                WideString& result, TXmlErrorType& errorKind) {
  // Every element of the type asks for it: it is worked out once per state of the model.
  TDtdAttributeDecl::TNormalizedDefault& cached = attrDecl->NormalizedDefault();
  // The value is recomputed only when the model's generation differs from the one stored with the
  // cached result.
  if (cached.Stamp != FModel.Generation()) {
    ExpandValue(attrDecl->DefaultValue(), cached.Value, cached.ErrorKind, attrDecl->Key());
    // The failed part is copied into the cache, because the next expansion overwrites FFailedPart.
    cached.FailedPart = FFailedPart;
    if (attrDecl->AttrType() != atCData && IsWarningKind(cached.ErrorKind)) {
      cached.Value = collapseSpaces(cached.Value);
    }
    // Expanding may have loaded nothing, but the stamp is read after it all the same.
    cached.Stamp = FModel.Generation();
  }
  result = cached.Value;
  errorKind = cached.ErrorKind;
}

std::u16string_view TDtdEntityExpansion::FailedPart(const TDtdAttributeDecl& decl) {
  const std::u16string_view part = decl.NormalizedDefault().FailedPart;
  // An empty recorded part means the whole default is shown.
  return part.empty() ? decl.DefaultValue() : part;
}

bool TDtdEntityExpansion::CheckDefaultValues(
    const std::function<bool(TXmlErrorType, TDtdAttributeDecl*, std::u16string_view)>& report) {
  const TDtdNamedObjectMap& collections = FModel.AttListDecls();
  for (int i = 0; i < collections.Count(); ++i) {
    const auto* collection = static_cast<TDtdAttDeclCollection*>(collections.Item(i));
    for (int j = 0; j < collection->Count(); ++j) {
      TDtdAttributeDecl* decl = collection->Item(j);
      // Only declarations that carry a default value are checked: dfValue and dfFixed.
      if (decl->DefaultKind() != dfValue && decl->DefaultKind() != dfFixed) {
        continue;
      }
      WideString value;
      TXmlErrorType kind = ekNone;
      NormalizeDefaultValue(decl, value, kind);
      // Successes and warnings are not reported.
      if (IsWarningKind(kind)) {
        continue;
      }
      if (!report(kind, decl, FailedPart(*decl))) {
        return false;
      }
    }
  }
  return true;
}

} // namespace velmora
