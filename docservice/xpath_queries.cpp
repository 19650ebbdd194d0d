// The queries the converter asks of a loaded document: node lists and joined texts.

#include "docservice/document_service.h"
#include "docservice/owned_node_list.h"
#include "dom/document.h"
#include "dom/dom_exceptions.h"
#include "dom/element.h"
#include "toolkit/string_toolkit.h"
#include "xpath/xpath_document.h"
#include "xpath/xpath_expression.h"

namespace velmora {

namespace {

constexpr const char* kXPathExpressionError = "XPath expression error.";

// Strips every leading and trailing code unit at or below the space character, so tabs, line
// breaks and other control characters go too, e.g. u"\t x \n" gives u"x" and an all-blank text
// gives an empty view; the result views the caller's text, which must outlive it.
std::u16string_view Trimmed(std::u16string_view text) {
  while (!text.empty() && text.front() <= u' ') {
    text.remove_prefix(1);
  }
  while (!text.empty() && text.back() <= u' ') {
    text.remove_suffix(1);
  }
  return text;
}

NarrowString TrimmedNarrow(std::u16string_view text) {
  return WideToNarrow(Trimmed(text));
}

} // namespace

// Takes the cached expression for this text from FExpressions, points it at the given node or,
// when that is null, at the document, and evaluates it; the returned reference is that shared
// cached query, so callers read its result straight away.
TXPathExpression& TvxDomImplementation::Evaluated(TDomDocumentXPath* document, TDomNode* context,
                                                  std::u16string_view expression) {
  TXPathExpression& query = FExpressions.Get(expression);
  query.SetContextNode(context ? context : document);
  // A failed evaluation surfaces as an invalid-expression error, not an empty result.
  if (!query.Evaluate()) {
    throw EXPath_Invalid_Expression_Err(kXPathExpressionError);
  }
  // One namespace node anywhere in the result rejects the whole query, and the cached expression
  // is dropped before the throw.
  for (int i = 0, n = query.ResultLength(); i < n; ++i) {
    if (query.ResultNode(i)->nodeType() == nkXPathNamespace) {
      // Namespace nodes belong to the result; none may outlive the query.
      FExpressions.Forget(expression);
      throw EXPath_Invalid_Expression_Err(kXPathExpressionError);
    }
  }
  return query;
}

// Copies the result nodes, in result order, into an owned list sized to the count.
std::unique_ptr<TDomNodeList> TvxDomImplementation::SelectNodes(TDomDocumentXPath* document,
                                                                TDomNode* context,
                                                                std::u16string_view expression) {
  const TXPathExpression& query = Evaluated(document, context, expression);
  const int length = query.ResultLength();
  // No match gives nullptr rather than an empty list, so callers must check before use.
  if (length <= 0) {
    return nullptr;
  }
  auto list = std::make_unique<TDomOwnedNodeList>(static_cast<size_t>(length));
  for (int i = 0; i < length; ++i) {
    list->Append(query.ResultNode(i));
  }
  return list;
}

// A null context makes Evaluated start from the document itself.
std::unique_ptr<TDomNodeList>
TvxDomImplementation::SelectDocumentNodes(TDomDocumentXPath* document,
                                          std::u16string_view expression) {
  return SelectNodes(document, nullptr, expression);
}

// Gives an empty variant for no match, the lone node's text for one, and otherwise every node's
// text in result order handed to JoinText with the separator.
TVariant TvxDomImplementation::JoinedValue(TDomDocumentXPath* document, TDomNode* context,
                                           std::u16string_view expression,
                                           std::string_view separator) {
  const TXPathExpression& query = Evaluated(document, context, expression);
  const int length = query.ResultLength();
  if (length <= 0) {
    return TVariant();
  }
  if (length == 1) {
    return TVariant(NodeText(query.ResultNode(0))); // nothing to join: most queries
  }
  std::vector<NarrowString> texts;
  texts.reserve(static_cast<size_t>(length));
  for (int i = 0; i < length; ++i) {
    texts.push_back(NodeText(query.ResultNode(i)));
  }
  return TVariant(JoinText(separator, texts));
}

// Picks the text by node kind, trims and narrows it; a null node and any kind not listed give an
// empty string.
NarrowString TvxDomImplementation::NodeText(const TDomNode* node) {
  if (!node) {
    return NarrowString();
  }
  switch (node->nodeType()) {
  case nkElement:
  case nkEntityReference:
    return TrimmedNarrow(node->textContent());
  case nkText:
  case nkCDATASection:
  case nkProcessingInstruction:
  case nkComment:
    return TrimmedNarrow(node->nodeValue());
  case nkAttribute: {
    // As XPath reads it: references resolved (a device written AT&amp;T is AT&T).
    const auto* attr = static_cast<const TDomAttr*>(node);
    // Only an attribute whose XPath document says to keep its value is read raw; all others take
    // the resolved XPath string value.
    if (XPathDocumentOf(attr) && TDomDocumentXPath::keepsAttributeValue(attr)) {
      return TrimmedNarrow(attr->nodeValue());
    }
    return TrimmedNarrow(attr->xpathStringValue());
  }
  // The document's text is its root element's text content, or empty when it has none.
  case nkDocument: {
    const TDomElement* element = static_cast<const TDomCustomDocument*>(node)->documentElement();
    return element ? TrimmedNarrow(element->textContent()) : NarrowString();
  }
  case nkXPathNamespace:
    return TrimmedNarrow(node->namespaceURI());
  default:
    return NarrowString();
  }
}

} // namespace velmora
