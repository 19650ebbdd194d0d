/*
 * Loads documents through the document service and turns XPath results into the text lines the
 * command prints. Both loaders hand their load to Loaded, which turns any std::exception into a
 * null document and a failure text. XPathResultText reads the expression's last result: a node set
 * becomes a count line followed by one node path per node, booleans and numbers one line each, and
 * any other type a quoted string escaped by Quoted.
 */
#include "cli/xpath_query.h"

#include <memory>

#include "dom/dom_implementation.h"
#include "runtime/exceptions.h"
#include "xml/parser/dom_builder.h"
#include "xml/parser/dom_reader.h"
#include "xml/parser/xml_to_dom_parser.h"
#include "xpath/node_paths.h"
#include "xpath/number_text.h"
#include "xpath/xpath_document.h"
#include "xpath/xpath_expression.h"

namespace velmora {

namespace {

// Escaping works byte by byte on the narrow form of text, and other bytes pass unchanged; e.g. the
// text a"b followed by a line feed becomes "a\"b\n", quotes included.
NarrowString Quoted(const WideString& text) {
  NarrowString quoted = "\"";
  for (const char c : WideToNarrow(text)) {
    switch (c) {
    case '\\':
      quoted += "\\\\";
      break;
    case '"':
      quoted += "\\\"";
      break;
    case '\n':
      quoted += "\\n";
      break;
    case '\t':
      quoted += "\\t";
      break;
    case '\r':
      quoted += "\\r";
      break;
    default:
      quoted += c;
    }
  }
  return quoted + "\"";
}

// The document load gives, or none with the reason in error.
template <class TLoad> TDomDocumentXPath* Loaded(TLoad load, NarrowString& error) {
  // Only std::exception is caught; anything else thrown by the load reaches the caller.
  try {
    return load();
  } catch (const std::exception& exception) {
    error = FailureText(exception);
    return nullptr;
  }
}

// Frees a document on every path; the implementation object would only do so at its end.
struct TDocumentFree {
  void operator()(TCustomOwnedObject* document) const noexcept { document->Free(); }
};

} // namespace

TDomDocumentXPath* LoadXPathDocument(TvxDomImplementation& service, std::string_view text,
                                     TParserType parserType, NarrowString& error) {
  return Loaded([&] { return service.LoadFromText(NarrowString(text), parserType); }, error);
}

TDomDocumentXPath* LoadXPathFile(TvxDomImplementation& service, const NarrowString& fileName,
                                 TParserType parserType, NarrowString& error) {
  return Loaded([&] { return service.LoadFromFile(fileName, parserType); }, error);
}

NarrowString XPathResultText(const TXPathExpression& query, bool evaluated,
                             TDomXPathNodePaths& paths) {
  // A failed evaluation and a missing result both print an error line, with the expression's
  // failure message appended when it has one.
  if (!evaluated || !query.Result()) {
    return query.FailureMessage().empty() ? NarrowString("error\n")
                                          : "error: " + query.FailureMessage() + "\n";
  }
  switch (query.Result()->ResultType()) {
  case rtNodeSet: {
    // The count comes from ResultLength, so an empty node set prints only "nodeset 0".
    NarrowString text = "nodeset " + std::to_string(query.ResultLength()) + "\n";
    for (int i = 0; i < query.ResultLength(); ++i) {
      text += WideToNarrow(paths.Of(query.ResultNode(i))) + "\n";
    }
    return text;
  }
  case rtBoolean:
    return query.AsBoolean() ? "boolean true\n" : "boolean false\n";
  case rtNumber:
    // The number goes through XPathNumberToString, so it reads the way the engine formats numbers,
    // not the way std::to_string would.
    return "number " + WideToNarrow(XPathNumberToString(query.AsNumber())) + "\n";
  default:
    return "string " + Quoted(query.AsWideString()) + "\n";
  }
}

} // namespace velmora
