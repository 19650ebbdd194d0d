/*
 * Runs one XPath expression held as text. SetExpression drops the parsed tree, Prepare parses it
 * at most once and remembers the outcome, and Evaluate runs the tree from the context node,
 * keeping either a result or a failure message. The result readers fall back to false, NaN, none,
 * zero or the empty string when there is no result. The document's expressionEvaluator hands out
 * one shortcut object, and it runs each call through a fresh expression object built by
 * EvaluateOn.
 */
#include "xpath/xpath_expression.h"

#include <limits>

#include "dom/dom_node.h"
#include "dom/expression_evaluator.h"
#include "runtime/exceptions.h"
#include "xpath/node_set_result.h"
#include "xpath/xpath_document.h"

namespace velmora {

namespace {

constexpr const char* kDoesNotParse = "the expression does not parse";
// With kMaxNestingDepth at 2000 this reads "the expression nests more than 2000 levels deep".
NarrowString NestsTooDeeplyMessage() {
  return "the expression nests more than " +
         std::to_string(TDomXPathSyntaxTree::kMaxNestingDepth) + " levels deep";
}

} // namespace

TXPathExpression::TXPathExpression(TComponent* owner)
    : TDomBaseComponent(owner), FSyntaxTree(this) {}

TXPathExpression::~TXPathExpression() = default;

void TXPathExpression::SetExpression(const WideString& expression) {
  // Setting the same text again keeps the tree and its preparation state, so no new parse follows.
  if (expression == FExpression) {
    return;
  }
  FExpression = expression;
  // A new text drops every node of the old tree, and psNotPrepared makes the next Prepare parse
  // the new text.
  FSyntaxTree.clear();
  FPreparationState = psNotPrepared;
}

void TXPathExpression::SetContextNode(TDomNode* node) {
  // Only XPath documents evaluate expressions (and keep their nodes numbered for it).
  const TDomCustomDocument* document = node ? node->referenceDocument() : nullptr;
  // A null node clears the context. A node whose reference document offers no expression evaluator
  // raises ENot_Supported_Err, and the previous context node stays.
  if (node && !(document && document->expressionEvaluator())) {
    throw ENot_Supported_Err(dom_messages::kNotSupported);
  }
  FContextNode = node;
}

bool TXPathExpression::Prepare() {
  // A failed parse stays psPreparationFailed until SetExpression changes the text, so repeated
  // Evaluate calls never parse it again.
  if (FPreparationState == psNotPrepared) {
    FPreparationState = FSyntaxTree.Prepare(FExpression) ? psPrepared : psPreparationFailed;
  }
  return FPreparationState == psPrepared;
}

bool TXPathExpression::Evaluate() {
  // The previous result goes only after this evaluation: the context node may be one of
  // its namespace nodes.
  TDomXPathResultPtr previous = std::move(FResult);
  bool evaluated = false;
  FFailureMessage.clear();
  try {
    if (Prepare()) {
      FResult = FSyntaxTree.Evaluate(FContextNode);
      evaluated = true;
    } else {
      // A refused text leaves FResult empty, and the message tells a text that nests too deeply
      // from one that does not parse.
      FFailureMessage = FSyntaxTree.NestsTooDeeply() ? NestsTooDeeplyMessage() : kDoesNotParse;
    }
  } catch (const std::exception& failure) {
    // An exception from parsing or evaluating leaves no result, and evaluated stays false. Its
    // text becomes the failure message, so Evaluate does not throw for it.
    FResult.reset();
    FFailureMessage = FailureText(failure);
  } catch (...) {
    // An exception that is no std::exception has no text to report, so the generic parse message
    // is used.
    FResult.reset();
    FFailureMessage = kDoesNotParse;
  }
  // A context node owned by the previous result is freed along with previous when this method
  // returns, so the context is dropped rather than left on a freed node.
  if (previous && FContextNode && FContextNode->GetOwner() == previous.get()) {
    FContextNode = nullptr; // it goes with the previous result
  }
  return evaluated;
}

bool TXPathExpression::HasResultNodes() const {
  return FResult && FResult->Length() > 0;
}

TDomXPathAxisType TXPathExpression::ResultAxisType() const {
  return FResult ? FResult->AxisType() : atForward;
}

bool TXPathExpression::AsBoolean() const {
  return FResult && FResult->AsBoolean();
}

double TXPathExpression::AsNumber() const {
  return FResult ? FResult->AsNumber() : std::numeric_limits<double>::quiet_NaN();
}

WideString TXPathExpression::AsWideString() const {
  return FResult ? FResult->AsWideString() : WideString();
}

TDomNode* TXPathExpression::ResultNode(int index) const {
  return FResult ? FResult->Item(index) : nullptr;
}

int TXPathExpression::ResultLength() const {
  return FResult ? FResult->Length() : 0;
}

// Reads the current result through the As readers, so a missing result converts too: rtBoolean
// gives false and rtNumber gives NaN. A node set copies nodes only from a node-set result;
// otherwise it is empty with the result's axis type.
TDomXPathResultPtr TXPathExpression::CopyResultAs(TDomXPathResultType resultClass) const {
  switch (resultClass) {
  case rtNodeSet: {
    TDomXPathNodeSetPtr copy = NewNodeSet(ResultAxisType());
    if (FResult && FResult->ResultType() == rtNodeSet) {
      copy->Assign(static_cast<const TDomXPathNodeSetResult&>(*FResult));
    }
    return copy;
  }
  case rtBoolean:
    return NewBooleanResult(AsBoolean());
  case rtNumber:
    return NewNumberResult(AsNumber());
  case rtString:
    return NewStringResult(AsWideString());
  }
  // Reached only for a resultClass outside the four handled values.
  throw ENot_Supported_Err(dom_messages::kNotSupported);
}

WideString TXPathExpression::LookupNamespaceURI(const WideString& prefix) {
  // An OnLookupNamespaceURI handler, when set, receives the context node's answer in namespaceURI,
  // and the method returns whatever namespaceURI holds after the handler runs.
  WideString namespaceURI = FContextNode ? FContextNode->lookupNamespaceURI(prefix) : WideString();
  if (OnLookupNamespaceURI) {
    OnLookupNamespaceURI(this, prefix, namespaceURI);
  }
  return namespaceURI;
}

// The node shortcuts of the object model: one expression object per call, freed on every
// path; a failing expression reads as false, NaN, none or the empty string.

namespace {

// read sees the result before query goes out of scope. SetContextNode throws for a node outside an
// XPath document.
template <class TRead> auto EvaluateOn(TDomNode* node, const WideString& expression, TRead read) {
  TOwned<TXPathExpression> query(new TXPathExpression);
  query->SetExpression(expression);
  query->SetContextNode(node);
  query->Evaluate();
  return read(*query);
}

class TXPathShortcuts final : public TDomExpressionEvaluator {
public:
  bool ToBoolean(TDomNode* context, const WideString& expression) const override {
    return EvaluateOn(context, expression, [](const TXPathExpression& query) {
      return query.AsBoolean();
    });
  }
  double ToNumber(TDomNode* context, const WideString& expression) const override {
    return EvaluateOn(context, expression, [](const TXPathExpression& query) {
      return query.AsNumber();
    });
  }
  TDomNode* ToNode(TDomNode* context, const WideString& expression) const override {
    return EvaluateOn(context, expression, [](const TXPathExpression& query) -> TDomNode* {
      TDomNode* node = query.ResultNode(0);
      // A namespace node goes with the expression object: handing it out would leave the
      // caller a freed node.
      return node && node->nodeType() == nkXPathNamespace ? nullptr : node;
    });
  }
  WideString ToString(TDomNode* context, const WideString& expression) const override {
    return EvaluateOn(context, expression, [](const TXPathExpression& query) {
      return query.AsWideString();
    });
  }
};

} // namespace

const TDomExpressionEvaluator* TDomDocumentXPath::expressionEvaluator() const {
  // Holds no state: one for every document.
  static const TXPathShortcuts shortcuts;
  return &shortcuts;
}

} // namespace velmora
