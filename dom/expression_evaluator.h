#pragma once
// How a node's evaluateTo* shortcuts reach an expression engine: the kind of document that
// expressions run against supplies one, so that the object model needs no engine of its own.

#include "runtime/strings.h"

namespace velmora {

class TDomNode;

class TDomExpressionEvaluator {
public:
  // expression evaluated with context as context node, read as a Boolean, a number, the
  // first node or a string; a failing expression gives false, NaN, none or the empty string.
  virtual bool ToBoolean(TDomNode* context, const WideString& expression) const = 0;
  virtual double ToNumber(TDomNode* context, const WideString& expression) const = 0;
  virtual TDomNode* ToNode(TDomNode* context, const WideString& expression) const = 0;
  virtual WideString ToString(TDomNode* context, const WideString& expression) const = 0;

protected:
  ~TDomExpressionEvaluator() = default;
};

} // namespace velmora
