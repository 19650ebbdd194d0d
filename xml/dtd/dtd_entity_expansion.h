#pragma once
// What a DTD model says about the entities and attribute values of a document, whoever
// holds the document: the replacement text of a general entity (loading an external one),
// attribute values normalized as literals of their declared type, and declared defaults.
// The validation agent of a parsed document builds on it, and so does the load that expands
// a document on its way into an XPath document, which has no parsed document to ask.
//
// Every expansion has a budget (TExpansionBudget): an operation that would produce more
// ends with ekRecursiveEntity and FailureClue() tells why.

#include <functional>
#include <string_view>

#include "xml/dtd/dtd_model.h"
#include "xml/dtd/expansion_budget.h"

namespace velmora {

class TDomImplementation;

// Replacement text that is one text as it stands: no markup, no references, nothing a parse
// could refuse.
bool IsPlainReplacementText(std::u16string_view text);

// Whether an error kind lets reading go on as it is: none, or a warning.
bool IsWarningKind(TXmlErrorType kind);

class TDtdEntityExpansion {
public:
  TDtdEntityExpansion() = default;
  TDtdEntityExpansion(const TDtdEntityExpansion&) = delete;
  TDtdEntityExpansion& operator=(const TDtdEntityExpansion&) = delete;
  virtual ~TDtdEntityExpansion() = default;

  TDtdModel& DtdModel() { return FModel; }
  // What an operation may expand, and what the subsets it reads may.
  const TXmlLimits& Limits() const { return FLimits; }
  void SetLimits(const TXmlLimits& limits) { FLimits = limits; }
  const TDtdModel& DtdModel() const { return FModel; }

  // The replacement text of a general entity, loading an external one; the error kind.
  virtual TXmlErrorType GetReplacementText(std::u16string_view name, WideString& text,
                                           uint64_t& key, bool& isExternal);
  // atCData for an undeclared attribute.
  virtual TDtdAttrType AttributeType(std::u16string_view elementType,
                                     std::u16string_view attrName) const;
  // value as an attribute-value literal of attrType: references resolved, white space as
  // spaces, and for every type but CDATA collapsed. errorKind 0 (or a warning) when it
  // worked, else the kind and an empty result.
  virtual void NormalizeAttributeValue(std::u16string_view value, TDtdAttrType attrType,
                                       TXmlErrorType& errorKind, WideString& result);
  // The declaration's default, normalized with entities declared before it only.
  virtual void NormalizeDefaultValue(const TDtdAttributeDecl* attrDecl, WideString& result,
                                     TXmlErrorType& errorKind);
  // The text of an external entity through the implementation (148 without one).
  virtual void LoadExternalEntity(TDtdOrigin origin, std::u16string_view baseUri,
                                  TXmlErrorType& errorKind, WideString& text,
                                  const WideString& systemId, const WideString& publicId);

  // Normalizes every declared default, as its elements would need it whether or not one
  // takes it, and hands each failure to report (kind, declaration, the part of the default
  // that failed); stops at the first that report answers false to, and answers whether none
  // did.
  bool CheckDefaultValues(
      const std::function<bool(TXmlErrorType, TDtdAttributeDecl*, std::u16string_view)>& report);

  // Whether the rules for standalone documents apply to entity references.
  virtual bool StandaloneRulesApply() const = 0;
  // Why the last operation that ended with ekRecursiveEntity did, when it was a limit.
  std::u16string_view FailureClue() const { return FFailureClue; }
  // What a failure to normalize value, the last value normalized, is shown by: the reference
  // or the character it failed at (in the value or in a replacement text in it), or the
  // whole value.
  std::u16string_view FailedPart(std::u16string_view value) const {
    return FFailedPart.empty() ? value : std::u16string_view(FFailedPart);
  }
  // The same for the declaration's default, once NormalizeDefaultValue has failed on it.
  static std::u16string_view FailedPart(const TDtdAttributeDecl& decl);

protected:
  // The implementation that loads external entities and hears of problems, or none.
  virtual TDomImplementation* Implementation() const = 0;

  // Opens a budget for an operation unless one is under way (nested operations share it).
  class TBudgetScope {
  public:
    explicit TBudgetScope(TDtdEntityExpansion& expansion);
    ~TBudgetScope();
    TBudgetScope(const TBudgetScope&) = delete;
    TBudgetScope& operator=(const TBudgetScope&) = delete;

  private:
    TDtdEntityExpansion& FExpansion;
    TExpansionBudget FBudget;
    bool FOwn;
  };
  // The budget of the operation under way, or none.
  TExpansionBudget* Budget() const { return FBudget; }
  // False (with the clue kept) once the operation's budget is spent.
  bool Charge(size_t units, size_t nodes);
  TXmlErrorType LimitReached();
  // The expansion of attribute values; declKey 0 for a value of the document, else the
  // key of the declaration whose default is expanded.
  void ExpandValue(std::u16string_view text, WideString& result, TXmlErrorType& errorKind,
                   uint64_t declKey);
  // An external entity loaded (once) through LoadExternalEntity; the kind.
  TXmlErrorType ResolveEntity(TDtdEntityDecl& decl);

  TDtdModel FModel;

private:
  TExpansionBudget* FBudget = nullptr; // of the operation under way
  TXmlLimits FLimits;
  WideString FFailureClue;
  WideString FFailedPart;
};

} // namespace velmora
