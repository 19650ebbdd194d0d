// The core functions on Booleans and numbers: boolean, not, true, false, lang, number, sum,
// floor, ceiling and round. Integers are computed in doubles, never through a narrower
// integer type.

#include <cmath>
#include <limits>

#include "dom/dom_node.h"
#include "xpath/core_function_procs.h"
#include "xpath/function_arguments.h"
#include "xpath/number_text.h"
#include "xpath/rounding.h"
#include "xpath/string_values.h"

namespace velmora {

// NaN, the infinities and both zeros come back unchanged; any other value rounds half up, toward
// positive infinity. Example: 2.5 has floor 2 and a fraction of 0.5, so it gives 3; -2.5 has floor
// -3 and a fraction of 0.5, so it gives -2.
double XPathRound(double value) {
  if (!std::isfinite(value) || value == 0) {
    return value;
  }
  // value - floor(value) is exact, where floor(value + 0.5) would round 0.49999999999999994
  // up to 1.
  const double below = std::floor(value);
  const double rounded = value - below >= 0.5 ? below + 1 : below;
  // A negative value that rounds to zero keeps its sign. Example: -0.4 has floor -1 and a fraction
  // of 0.6, so it rounds to 0 and is returned as -0.0.
  return rounded == 0 && value < 0 ? -0.0 : rounded;
}

namespace core_functions {

namespace {

// language is wanted, or a sublanguage of it ("en" matches "EN-us").
bool LanguageMatches(std::u16string_view language, std::u16string_view wanted) {
  // The language is cut only when a hyphen stands right after the length of wanted. Example:
  // "en-US" with "en" becomes "en", but "eng" with "en" stays "eng" and fails. A language shorter
  // than wanted is compared whole.
  if (language.size() > wanted.size() && language[wanted.size()] == '-') {
    language = language.substr(0, wanted.size());
  }
  return SameAsciiText(language, wanted);
}

// floor, ceiling and round all run through this: exactly one argument, checked to be a number,
// then passed through round.
template <class TRound>
TDomXPathResultPtr RoundedNumber(const TDomXPathFunctionCall& call,
                                 const TDomXPathContext& context, TRound round) {
  const TDomXPathArguments arguments(call, context);
  arguments.CheckCount(1);
  return NewNumberResult(round(arguments.CheckedNumber(*arguments.Value(0), "a number.")));
}

} // namespace

// boolean takes exactly one argument and converts it with Truth.
TDomXPathResultPtr Boolean(const TDomXPathFunctionCall& call, const TDomXPathContext& context) {
  const TDomXPathArguments arguments(call, context);
  arguments.CheckCount(1);
  return NewBooleanResult(arguments.Truth(0));
}

TDomXPathResultPtr Not(const TDomXPathFunctionCall& call, const TDomXPathContext& context) {
  const TDomXPathArguments arguments(call, context);
  arguments.CheckCount(1);
  return NewBooleanResult(!arguments.CheckedBoolean(*arguments.Value(0)));
}

// true and false take no arguments; the temporary object exists only to run that count check.
TDomXPathResultPtr True(const TDomXPathFunctionCall& call, const TDomXPathContext& context) {
  TDomXPathArguments(call, context).CheckCount(0);
  return NewBooleanResult(true);
}

TDomXPathResultPtr False(const TDomXPathFunctionCall& call, const TDomXPathContext& context) {
  TDomXPathArguments(call, context).CheckCount(0);
  return NewBooleanResult(false);
}

// The language is read from the context node, not from an argument; the single argument is only
// the wanted language.
TDomXPathResultPtr Lang(const TDomXPathFunctionCall& call, const TDomXPathContext& context) {
  const TDomXPathArguments arguments(call, context);
  arguments.CheckCount(1);
  const TDomNode* node = arguments.ContextNode();
  const WideString wanted = arguments.String(0);
  return NewBooleanResult(LanguageMatches(node->language(), wanted));
}

// Without an argument, the context node's string value is converted; with one, the argument is
// converted by ToNumberResult.
TDomXPathResultPtr Number(const TDomXPathFunctionCall& call, const TDomXPathContext& context) {
  const TDomXPathArguments arguments(call, context);
  arguments.CheckCount(0, 1);
  if (arguments.Count() == 0) {
    return NewNumberResult(XPathStringToNumber(arguments.ContextNode()->xpathStringValue()));
  }
  return ToNumberResult(arguments.Value(0));
}

// An empty node set sums to 0. A node whose string value is not a number adds NaN, which keeps the
// whole sum NaN.
TDomXPathResultPtr Sum(const TDomXPathFunctionCall& call, const TDomXPathContext& context) {
  const TDomXPathArguments arguments(call, context);
  arguments.CheckCount(1);
  const TDomXPathNodeSetPtr set = arguments.NodeSet(0);
  TDomXPathStringValues values;
  double sum = 0;
  for (const TDomNode* node : set->Nodes()) {
    sum += XPathStringToNumber(values.Of(node));
  }
  // The values are finite or NaN: an infinity is an overflow, and fails the sum.
  return NewNumberResult(std::isinf(sum) ? std::numeric_limits<double>::quiet_NaN() : sum);
}

TDomXPathResultPtr Floor(const TDomXPathFunctionCall& call, const TDomXPathContext& context) {
  return RoundedNumber(call, context, [](double value) { return std::floor(value); });
}

TDomXPathResultPtr Ceiling(const TDomXPathFunctionCall& call, const TDomXPathContext& context) {
  return RoundedNumber(call, context, [](double value) { return std::ceil(value); });
}

TDomXPathResultPtr Round(const TDomXPathFunctionCall& call, const TDomXPathContext& context) {
  return RoundedNumber(call, context, XPathRound);
}

} // namespace core_functions
} // namespace velmora
