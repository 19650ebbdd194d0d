/*
 * Evaluates and checks the arguments of one function call for the core functions. Each accessor
 * evaluates the argument expression at an index with the call's context. The Checked methods raise
 * EXPath_Invalid_Function_Call_Err, naming the function, when a value has the wrong class. The
 * call, the context and the argument list are held by reference, so this object must not outlive
 * them.
 */
#include "xpath/function_arguments.h"

#include "runtime/format.h"
#include "xpath/expression_nodes.h"

namespace velmora {

namespace {

// The mismatch errors, by the class an argument must have.
constexpr const char* kMismatchPattern = "Argument mismatch error in %S(): Expression does not "
                                         "evaluate to %s";

} // namespace

TDomXPathArguments::TDomXPathArguments(const TDomXPathFunctionCall& call,
                                       const TDomXPathContext& context)
    : FCall(call), FContext(context), FArguments(call.Arguments()) {}

void TDomXPathArguments::Raise(const char* pattern) const {
  // The pattern's %S receives the function's local name.
  throw EXPath_Invalid_Function_Call_Err(Format(pattern, {FCall.LocalName()}));
}

// Both bounds are inclusive: CheckCount(1, 2) accepts one or two arguments.
void TDomXPathArguments::CheckCount(size_t minimum, size_t maximum) const {
  if (FArguments.size() < minimum || FArguments.size() > maximum) {
    Raise("Arguments mismatch error in %S().");
  }
}

// The index is not checked against Count(), so callers check the count first.
TDomXPathResultPtr TDomXPathArguments::Value(size_t index) const {
  return EvaluateExpression(FArguments[index], FContext);
}

bool TDomXPathArguments::Truth(size_t index) const {
  return TruthOf(FArguments[index], FContext);
}

TDomXPathNodeSetPtr TDomXPathArguments::NodeSet(size_t index) const {
  TDomXPathResultPtr value = Value(index);
  if (value->ResultType() != rtNodeSet) {
    throw EXPath_Invalid_Function_Call_Err(
        Format(kMismatchPattern, {FCall.LocalName(), "node-set."}));
  }
  // The result is moved to a node-set pointer only after its class is checked. On the mismatch
  // throw, value still owns the result and frees it.
  return TDomXPathNodeSetPtr(static_cast<TDomXPathNodeSetResult*>(value.release()));
}

WideString TDomXPathArguments::CheckedString(const TDomXPathCustomResult& value) const {
  if (value.ResultType() != rtString) {
    throw EXPath_Invalid_Function_Call_Err(Format(kMismatchPattern, {FCall.LocalName(), "string."}));
  }
  return value.AsWideString();
}

bool TDomXPathArguments::CheckedBoolean(const TDomXPathCustomResult& value) const {
  if (value.ResultType() != rtBoolean) {
    throw EXPath_Invalid_Function_Call_Err(
        Format(kMismatchPattern, {FCall.LocalName(), "boolean."}));
  }
  return value.AsBoolean();
}

double TDomXPathArguments::CheckedNumber(const TDomXPathCustomResult& value,
                                         const char* message) const {
  // The message ends the error text: "a number." gives "...does not evaluate to a number."
  if (value.ResultType() != rtNumber) {
    throw EXPath_Invalid_Function_Call_Err(Format(kMismatchPattern, {FCall.LocalName(), message}));
  }
  return value.AsNumber();
}

TDomNode* TDomXPathArguments::ContextNode() const {
  if (!FContext.Node) {
    Raise("Context node not specified for %S().");
  }
  return FContext.Node;
}

} // namespace velmora
