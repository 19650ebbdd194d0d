// The core functions about node sets and the context: last, position, count, id,
// local-name, namespace-uri and name.

#include <algorithm>
#include <vector>

#include "dom/document.h"
#include "dom/element.h"
#include "dom/xml_rules.h"
#include "xml/validation/plain_document.h"
#include "xpath/core_function_procs.h"
#include "xpath/function_arguments.h"

namespace velmora::core_functions {

namespace {

// The name of the argument's first node in document order (empty for an empty set), or of
// the context node without argument.
template <class TName>
TDomXPathResultPtr NameOfFirstNode(const TDomXPathFunctionCall& call,
                                   const TDomXPathContext& context, TName name) {
  const TDomXPathArguments arguments(call, context);
  arguments.CheckCount(0, 1);
  if (arguments.Count() == 0) {
    // The name callback returns a reference, which is copied before the result is made. An empty
    // node set yields the empty string rather than an error.
    return NewStringResult(WideString(name(arguments.ContextNode())));
  }
  const TDomXPathNodeSetPtr set = arguments.NodeSet(0);
  const TDomNode* first = set->FirstInDocumentOrder();
  return NewStringResult(first ? WideString(name(first)) : WideString());
}

// Appends the maximal runs of text that hold no white space.
void AppendTokens(std::u16string_view text, std::vector<WideString>& tokens) {
  // For example, "  a b\tc " yields a, b and c. Text made only of white space adds no token.
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && isWhiteSpaceChar(text[i])) {
      ++i;
    }
    const size_t start = i;
    while (i < text.size() && !isWhiteSpaceChar(text[i])) {
      ++i;
    }
    if (i > start) {
      tokens.emplace_back(text.substr(start, i - start));
    }
  }
}

TDomElement* ElementById(const TDomCustomDocument* document, std::u16string_view id) {
  // Only the two flavors listed are searched. A document of any other flavor finds no element for
  // any ID.
  switch (document->flavor()) {
  case dfNamespaceAware:
    return static_cast<const TDomDocumentNS*>(document)->getElementById(id);
  case dfPlain:
    return static_cast<const TDomDocument*>(document)->getElementById(id);
  default:
    return nullptr;
  }
}

} // namespace

TDomXPathResultPtr Last(const TDomXPathFunctionCall& call, const TDomXPathContext& context) {
  TDomXPathArguments(call, context).CheckCount(0);
  // A context size below 1 is raised as an error instead of being returned as a count.
  if (context.Size < 1) {
    throw EXPath_Invalid_Function_Call_Err("Invalid context size.");
  }
  return NewNumberResult(context.Size);
}

TDomXPathResultPtr Position(const TDomXPathFunctionCall& call, const TDomXPathContext& context) {
  TDomXPathArguments(call, context).CheckCount(0);
  // Like last(), a position below 1 is an error and is not reported as a number.
  if (context.Position < 1) {
    throw EXPath_Invalid_Function_Call_Err("Invalid context position.");
  }
  return NewNumberResult(context.Position);
}

TDomXPathResultPtr Count(const TDomXPathFunctionCall& call, const TDomXPathContext& context) {
  const TDomXPathArguments arguments(call, context);
  arguments.CheckCount(1);
  // The argument must convert to a node set, so count() of a string or number is rejected by
  // NodeSet rather than counted as zero.
  return NewNumberResult(arguments.NodeSet(0)->Length());
}

TDomXPathResultPtr Id(const TDomXPathFunctionCall& call, const TDomXPathContext& context) {
  const TDomXPathArguments arguments(call, context);
  arguments.CheckCount(1);
  // The document node stands for itself.
  const TDomCustomDocument* document = arguments.ContextNode()->referenceDocument();
  if (!document) {
    arguments.Raise("Context node with no owner document specified for %S().");
  }
  std::vector<WideString> tokens;
  const TDomXPathResultPtr value = arguments.Value(0);
  // A node-set argument gives the tokens of each node's string value separately. Any other value
  // is first converted to one string and then split.
  if (value->ResultType() == rtNodeSet) {
    for (const TDomNode* node : static_cast<const TDomXPathNodeSetResult&>(*value).Nodes()) {
      AppendTokens(node->xpathStringValue(), tokens);
    }
  } else {
    AppendTokens(value->AsWideString(), tokens);
  }
  // Sorting and dropping repeated tokens means each ID is looked up only once.
  std::sort(tokens.begin(), tokens.end());
  tokens.erase(std::unique(tokens.begin(), tokens.end()), tokens.end());
  std::vector<TDomNode*> elements;
  for (const WideString& token : tokens) {
    if (TDomElement* element = ElementById(document, token)) {
      elements.push_back(element);
    }
  }
  // An element may be found under more than one of its IDs.
  std::sort(elements.begin(), elements.end());
  elements.erase(std::unique(elements.begin(), elements.end()), elements.end());
  TDomXPathNodeSetPtr result = NewNodeSet();
  for (TDomNode* element : elements) {
    result->AddTreeNode(element);
  }
  result->Sort();
  return result;
}

TDomXPathResultPtr LocalName(const TDomXPathFunctionCall& call, const TDomXPathContext& context) {
  return NameOfFirstNode(call, context, [](const TDomNode* node) -> const WideString& {
    // For a processing instruction, the target (its node name) serves as the local name.
    return node->nodeType() == nkProcessingInstruction ? node->nodeName() : node->localName();
  });
}

TDomXPathResultPtr NamespaceUri(const TDomXPathFunctionCall& call,
                                const TDomXPathContext& context) {
  return NameOfFirstNode(call, context, [](const TDomNode* node) -> const WideString& {
    return node->namespaceURI();
  });
}

TDomXPathResultPtr Name(const TDomXPathFunctionCall& call, const TDomXPathContext& context) {
  return NameOfFirstNode(call, context, [](const TDomNode* node) -> const WideString& {
    return node->xpathName();
  });
}

} // namespace velmora::core_functions
