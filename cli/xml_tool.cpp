/*
 * Implements velmora-xml's five commands. RunXmlTool strips the limit options, picks the command
 * by its word and argument count, and otherwise prints the usage text with status 2. check streams
 * a file through the parser and the entity expansion without building a tree. validate and canon
 * build a tree in a TFileDocument, whose node-place handler gives later checks' records a line and
 * column. html cleans a page into XML, and xpath loads a file through the document service and
 * evaluates each expression; problems become FILE:LINE:COLUMN lines made by ErrorLine.
 */
#include "cli/xml_tool.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <filesystem>
#include <map>
#include <ostream>
#include <sstream>

#include "cli/exit_codes.h"
#include "cli/node_places.h"
#include "cli/xpath_query.h"
#include "docservice/direct_load_handler.h"
#include "docservice/html/html_to_xml.h"
#include "dom/document.h"
#include "dom/uri_rules.h"
#include "dom/xml_rules.h"
#include "runtime/exceptions.h"
#include "runtime/files.h"
#include "xml/canonical/canonical_writer.h"
#include "xml/input/resource_resolvers.h"
#include "xml/parser/dom_builder.h"
#include "xml/parser/xml_to_dom_parser.h"
#include "xml/signals/error_texts.h"
#include "xml/signals/wf_test_handler.h"
#include "xml/validation/dtd_validation_agent.h"
#include "xml/validation/plain_document.h"
#include "xpath/node_paths.h"
#include "xpath/xpath_document.h"
#include "xpath/xpath_expression.h"

namespace velmora {

namespace {

const char* const kUsageText =
    "usage: velmora-xml check [--external] FILE...\n"
    "       velmora-xml validate FILE...\n"
    "       velmora-xml canon FILE\n"
    "       velmora-xml html FILE [--xpath EXPR...]\n"
    "       velmora-xml xpath [--external] [--ns PREFIX=URI]... FILE EXPR...\n"
    "\n"
    "  check     parse each file and report its problems, one line each:\n"
    "            FILE:LINE:COLUMN: fatal|error|warning: message [kind]\n"
    "            exit status 1 when a file is not well-formed; with --external\n"
    "            the external subset and external entities are read too\n"
    "  validate  parse each file with its external subset and entities and\n"
    "            validate it against its document type declaration; exit\n"
    "            status 1 when a file is not valid\n"
    "  canon     print the document in canonical form (UTF-8, attributes sorted,\n"
    "            entity references expanded, declared defaults added, no\n"
    "            comments, nothing outside the root element but processing\n"
    "            instructions)\n"
    "  html      clean the HTML page in FILE with HTML Tidy into the XML that the\n"
    "            document service loads, and print it; exit status 1 with the\n"
    "            library's report when nothing could be made of it; with --xpath\n"
    "            load the cleaned page as the converter loads HTML and evaluate\n"
    "            each expression as xpath does\n"
    "  xpath     load the file as the converter does and evaluate each expression\n"
    "            with the document as context node; print per expression (after a\n"
    "            line \"## EXPR\" when there are several) \"nodeset N\" and one path\n"
    "            per node, \"boolean B\", \"number V\", \"string \\\"S\\\"\" or \"error\";\n"
    "            exit status 1 when an expression failed; like the converter it\n"
    "            reads nothing external, and a reference to an external entity\n"
    "            fails the load; with --external the external subset and entities\n"
    "            are read, relative to the file, as check --external reads them;\n"
    "            each --ns binds PREFIX to URI in the expressions (over what the\n"
    "            document binds it to)\n"
    "\n"
    "  check, validate, canon and xpath also take these options after the\n"
    "  command; they change what reading a document may take (the defaults in\n"
    "  parentheses), and past a limit the document fails with its message:\n"
    "            --max-source-mb N       bytes of source, in MB (1024)\n"
    "            --max-expansion N       UTF-16 units that expanding entities may\n"
    "                                    produce per operation (4194304)\n"
    "            --max-entity-depth N    entity references within references (256)\n"
    "            --max-pe-expansion N    UTF-16 units that parameter entities may\n"
    "                                    expand per subset (16777216)\n";

// The options that change the limits, each with the field it sets.
struct TLimitOption {
  const char* Name;
  void (*Set)(TXmlLimits& limits, uint64_t value);
};

// Each setter takes the checked number; --max-source-mb shifts it left by 20, so 1024 MB becomes
// 1073741824 bytes.
const TLimitOption kLimitOptions[] = {
    {"--max-source-mb",
     [](TXmlLimits& limits, uint64_t value) { limits.MaxSourceBytes = int64_t(value) << 20; }},
    {"--max-expansion",
     [](TXmlLimits& limits, uint64_t value) { limits.MaxExpansionUnits = value; }},
    {"--max-entity-depth",
     [](TXmlLimits& limits, uint64_t value) { limits.MaxEntityDepth = value; }},
    {"--max-pe-expansion",
     [](TXmlLimits& limits, uint64_t value) { limits.MaxPEExpandedUnits = value; }},
};

// Takes the limit options, wherever they stand after the command, out of arguments into
// limits. False, with the reason in error, for an option without a number.
bool TakeLimitOptions(std::vector<NarrowString>& arguments, TXmlLimits& limits,
                      NarrowString& error) {
  std::vector<NarrowString> rest;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const auto option = std::find_if(std::begin(kLimitOptions), std::end(kLimitOptions),
                                     [&](const TLimitOption& o) { return arguments[i] == o.Name; });
    // Index 0 is the command word and is kept even if it looks like an option; every argument that
    // is not a limit option passes through in order.
    if (i == 0 || option == std::end(kLimitOptions)) {
      rest.push_back(arguments[i]);
      continue;
    }
    // A number that the MB of --max-source-mb still fit in bytes.
    uint64_t value = 0;
    // The value is the next argument whatever it is; a missing one becomes empty text and is
    // refused below.
    const NarrowString text = i + 1 < arguments.size() ? arguments[++i] : NarrowString();
    const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars must consume the whole text, so a sign, a space or a suffix fails. The bound,
    // INT64_MAX shifted right by 20, holds for all four options, so a MB count still fits in int64
    // bytes after the shift.
    if (text.empty() || failure != std::errc() || end != text.data() + text.size() ||
        value > (uint64_t{INT64_MAX} >> 20)) {
      error = NarrowString(option->Name) + " wants a whole number: '" + text + "'";
      return false;
    }
    option->Set(limits, value);
  }
  // What remains is the command and its other arguments, with every limit option and its value
  // removed.
  arguments = std::move(rest);
  return true;
}

// The name a record's source is shown by: the file as the user named it, or another file
// (an external subset, an external entity) as seen from where the user named the first.
NarrowString SourceName(const NarrowString& fileName, const TDomError& error) {
  NarrowString sourceFile, authority, query, fragment;
  // A record without a source belongs to the user's own file; a source that is not a file URI is
  // shown as the URI itself.
  if (error.SourceUri().empty() ||
      !uriToFileName(WideToNarrow(error.SourceUri()), sourceFile, authority, query, fragment)) {
    return error.SourceUri().empty() ? fileName : WideToNarrow(error.SourceUri());
  }
  std::error_code ignored;
  const std::filesystem::path given(fileName);
  const std::filesystem::path source = std::filesystem::path(sourceFile).lexically_normal();
  // The error code is ignored: on failure absolute yields an empty path, which matches no source.
  const std::filesystem::path document =
      std::filesystem::absolute(given, ignored).lexically_normal();
  if (source == document) {
    return fileName;
  }
  // E.g. fileName "docs/a.xml" run from /home/u with source /home/u/docs/sub/b.dtd: the relative
  // path is sub/b.dtd, and the name shown is docs/sub/b.dtd.
  const std::filesystem::path relative = source.lexically_relative(document.parent_path());
  // When no relative path exists, e.g. across roots, the absolute source name is shown.
  if (relative.empty()) {
    return source.string();
  }
  return (given.parent_path() / relative).lexically_normal().string();
}

// One line per error record, as compilers and linters write them. A record of a check on
// the finished document has no place of its own: it takes its node's, when places are known.
NarrowString ErrorLine(const NarrowString& fileName, const TDomError& error,
                       TXmlNodePlaces* places = nullptr) {
  int64_t line = error.StartLine();
  int64_t column = error.StartColumn();
  // A negative line means the record has no place of its own; its node's place, or that of its
  // nearest placed ancestor, is used when places are known.
  if (line < 0 && places) {
    places->Find(error.DomNode(), line, column);
  }
  // A place that is still unknown is written as 0:0.
  line = line < 0 ? 0 : line;
  column = column < 0 ? 0 : column;
  return SourceName(fileName, error) + ":" + std::to_string(line) + ":" + std::to_string(column) +
         ": " + SeverityName(error.ErrorKind()) + ": " + ErrorMessage(error) + " [" +
         ErrorKindName(error.ErrorKind()) + "]";
}

// One file read into a document, every error record written to out as a line. With
// readExternal the external subset and entities are read, resolved against the file's URI.
class TFileDocument {
public:
  TFileDocument(const NarrowString& fileName, bool readExternal, bool canonical, std::ostream& out,
                const TXmlLimits& limits)
      : FFileName(fileName), FOut(out) {
    FParser->SetDOMImpl(FImplementation.get());
    FParser->SetLimits(limits);
    // Signals go from the test handler to the places and then to the builder, which TXmlNodePlaces
    // set as its own next handler.
    FParser->TestHandler()->SetNextHandler(FPlaces.get());
    // Found while reading, such a reference is reported with its line and column.
    FParser->TestHandler()->SetPredefinedEntitiesOnly(true);
    if (readExternal) {
      // Only with readExternal does the implementation get a resolver, and the builder is set to
      // dtCheckValidity.
      FImplementation->SetResourceResolver(FResolver.get());
      FParser->Builder()->SetDocTypeDeclTreatment(dtCheckValidity);
    }
    if (canonical) {
      // The canonical form knows no CDATA sections, comments or predefined references.
      FParser->SetKeepCDATASections(false);
      FParser->SetKeepComments(false);
      FParser->SetKeepEntityRefs(false);
    }
    // Each record is written as soon as it is reported, with its place filled in from FPlaces when
    // it has none.
    FImplementation->OnError = [this](void*, const TDomError& error, bool&) {
      FOut << ErrorLine(FFileName, error, FPlaces.get()) << '\n';
    };
    // Each node cleared while the object lives is forgotten, so that a later node at the same
    // address does not inherit its place.
    FImplementation->OnNodeClearing = [this](void*, TDomNode* node) { FPlaces->Forget(node); };
    try {
      // A null document after this means the parse failed, and its reason is already in the
      // output.
      FDocument = FParser->ParseFile(fileName);
    } catch (const EParserException&) {
      // its records said why
    } catch (const std::exception& exception) {
      Fail(FailureText(exception).c_str());
    }
  }
  ~TFileDocument() {
    // The whole document goes: no place needs forgetting.
    FImplementation->OnNodeClearing = nullptr;
    if (FDocument) {
      FDocument->Free();
    }
  }
  TFileDocument(const TFileDocument&) = delete;
  TFileDocument& operator=(const TFileDocument&) = delete;

  TDomDocument* Document() const { return FDocument; }
  // A failure without a record of its own is written in the same line format at 0:0.
  void Fail(const char* reason) { FOut << FFileName << ":0:0: fatal: " << reason << '\n'; }

private:
  NarrowString FFileName;
  std::ostream& FOut;
  TOwned<TDomImplementation> FImplementation{new TDomImplementation};
  TOwned<TStandardResourceResolver> FResolver{new TStandardResourceResolver};
  TOwned<TXmlToDomParser> FParser{new TXmlToDomParser};
  // FPlaces is built from FParser's builder, so it must be declared after FParser; members are
  // constructed in declaration order.
  TOwned<TXmlNodePlaces> FPlaces{new TXmlNodePlaces(FParser->Builder())};
  TDomDocument* FDocument = nullptr;
};

int Check(const std::vector<NarrowString>& arguments, std::ostream& out, const TXmlLimits& limits) {
  // --external counts only as the first argument after the command; RunXmlTool makes sure at least
  // one file follows.
  const bool external = arguments.front() == "--external";
  int result = kSuccess;
  for (size_t i = external ? 1 : 0; i < arguments.size(); ++i) {
    // Every file is checked even after a failure; one failure is enough to make the status 1.
    if (!CheckFile(arguments[i], external, out, limits)) {
      result = kFailure;
    }
  }
  return result;
}

int Validate(const std::vector<NarrowString>& files, std::ostream& out, const TXmlLimits& limits) {
  int result = kSuccess;
  for (const NarrowString& file : files) {
    if (!ValidateFile(file, out, limits)) {
      result = kFailure;
    }
  }
  return result;
}

int Canon(const NarrowString& file, std::ostream& out, std::ostream& err,
          const TXmlLimits& limits) {
  NarrowString form;
  NarrowString error;
  if (!CanonicalFormOfFile(file, form, error, limits)) {
    // The records end in line breaks of their own, so they are written as they are.
    err << error;
    return kFailure;
  }
  out << form;
  return kSuccess;
}

int Html(const NarrowString& file, std::ostream& out, std::ostream& err) {
  NarrowString page;
  // A read error is shown as the system's message for the file, with status 1.
  if (const int error = ReadFileContent(file, page); error != 0) {
    err << file << ": " << SysErrorMessage(FileErrorCode(error, file)) << '\n';
    return kFailure;
  }
  THtmlToXml cleaner;
  NarrowString xml;
  try {
    xml = cleaner.Clean(page);
  } catch (const std::exception& failure) {
    err << file << ": " << FailureText(failure) << '\n';
    return kFailure;
  }
  // Empty output means the cleaner made nothing of the page; its own messages say why.
  if (xml.empty()) {
    err << cleaner.Messages();
    return kFailure;
  }
  out << xml;
  return kSuccess;
}

// The options of xpath: whether the external subset and entities are read (relative to
// the file), and the prefixes that --ns options bind in expressions.
struct TXPathOptions {
  bool ReadExternal = false;
  TXmlLimits Limits;
  std::map<WideString, WideString> Bindings;
};

// Reads the options at arguments[next] and after, and moves next past them. False, with the
// reason in error, for --ns without a value or one that binds no NCName or binds to the
// empty URI.
bool ReadXPathOptions(const std::vector<NarrowString>& arguments, size_t& next,
                      TXPathOptions& options, NarrowString& error) {
  // Options are read only before the file: the first argument that is neither --external nor --ns
  // ends the loop with next on it.
  for (; next < arguments.size(); ++next) {
    if (arguments[next] == "--external") {
      options.ReadExternal = true;
      continue;
    }
    if (arguments[next] != "--ns") {
      return true;
    }
    if (next + 1 == arguments.size()) {
      error = "--ns wants PREFIX=URI";
      return false;
    }
    const NarrowString& binding = arguments[++next];
    // The split is at the first '=', so a URI may hold further '=' signs; e.g. "p=urn:x" binds p
    // to urn:x, while "p=" and "=urn" are refused.
    const size_t equals = binding.find('=');
    const WideString prefix = NarrowToWide(binding.substr(0, equals));
    if (equals == NarrowString::npos || !conformsToNCName(prefix) || equals + 1 == binding.size()) {
      error = "--ns wants PREFIX=URI, a prefix without colon and a URI that is not empty: '" +
              binding + "'";
      return false;
    }
    // A later --ns for the same prefix replaces the earlier binding.
    options.Bindings[prefix] = NarrowToWide(binding.substr(equals + 1));
  }
  return true;
}

int XPath(const NarrowString& file, const std::vector<NarrowString>& expressions,
          TParserType parserType, const TXPathOptions& options, std::ostream& out,
          std::ostream& err) {
  TOwned<TvxDomImplementation> service(new TvxDomImplementation);
  // Load records go to err; evaluation results go to out.
  service->OnError = [&](void*, const TDomError& error, bool&) {
    err << ErrorLine(file, error) << '\n';
  };
  service->SetReadsExternal(options.ReadExternal);
  service->SetLimits(options.Limits);
  NarrowString failure;
  TDomDocumentXPath* document = LoadXPathFile(*service, file, parserType, failure);
  if (!document) {
    err << file << ":0:0: fatal: " << failure << '\n';
    return kFailure;
  }
  TOwned<TXPathExpression> query(new TXPathExpression);
  query->SetContextNode(document);
  query->OnLookupNamespaceURI = [&options](TXPathExpression*, const WideString& prefix,
                                           WideString& namespaceURI) {
    // Only bound prefixes are set; for other prefixes, namespaceURI is left untouched.
    if (const auto bound = options.Bindings.find(prefix); bound != options.Bindings.end()) {
      namespaceURI = bound->second;
    }
  };
  TDomXPathNodePaths paths;
  int result = kSuccess;
  for (const NarrowString& expression : expressions) {
    if (expressions.size() > 1) {
      out << "## " << expression << '\n';
    }
    query->SetExpression(NarrowToWide(expression));
    const bool evaluated = query->Evaluate();
    out << XPathResultText(*query, evaluated, paths);
    // One failed expression makes the status 1, but the remaining expressions are still evaluated
    // and printed.
    result = evaluated ? result : kFailure;
  }
  return result; // the service frees the document
}

} // namespace

// Read, tested and expanded as the document service loads it, with nothing built: a check
// needs no tree, and the problems of the expansion are found where they stand.
bool CheckFile(const NarrowString& fileName, bool readExternal, std::ostream& out,
               const TXmlLimits& limits) {
  TOwned<TDomImplementation> implementation(new TDomImplementation);
  TOwned<TStandardResourceResolver> resolver(new TStandardResourceResolver);
  TOwned<TXmlToDomParser> parser(new TXmlToDomParser);
  TOwned<TXmlDirectLoadHandler> expansion(new TXmlDirectLoadHandler(nullptr, implementation.get()));
  parser->SetDOMImpl(implementation.get());
  parser->SetLimits(limits);
  // The expansion gets the same limits as the parser, so an expansion past a limit fails the check
  // with its message.
  expansion->SetLimits(limits);
  // Found while reading, such a reference is reported with its line and column.
  parser->TestHandler()->SetPredefinedEntitiesOnly(true);
  // Signals go from the test handler straight to the expansion handler.
  parser->TestHandler()->SetNextHandler(expansion.get());
  expansion->SetRefusesUnreplacedReferences(false);
  if (readExternal) {
    implementation->SetResourceResolver(resolver.get());
    expansion->SetReadExternal(true);
  }
  implementation->OnError = [&](void*, const TDomError& error, bool&) {
    out << ErrorLine(fileName, error) << '\n';
  };
  try {
    // The document the parse returns is freed at once; only the records matter.
    parser->ParseFile(fileName)->Free();
    return true;
  } catch (const EParserException&) {
    return false; // its records said why
  } catch (const std::exception& exception) {
    // Any other failure has no record of its own, so it gets a fatal line at 0:0.
    out << fileName << ":0:0: fatal: " << FailureText(exception) << '\n';
    return false;
  }
}

bool ValidateFile(const NarrowString& fileName, std::ostream& out, const TXmlLimits& limits) {
  // Validation always reads the external subset and entities through TFileDocument's resolver.
  TFileDocument file(fileName, true, false, out, limits);
  if (!file.Document()) {
    return false;
  }
  try {
    // The result is the agent's verdict; its records reach out through the implementation's
    // OnError, with places from the handler.
    return file.Document()->validationAgent().ValidateDocument(etReplace);
  } catch (const std::exception& exception) {
    file.Fail(FailureText(exception).c_str());
    return false;
  }
}

bool CanonicalFormOfFile(const NarrowString& fileName, NarrowString& form, NarrowString& error,
                         const TXmlLimits& limits) {
  std::ostringstream records;
  // Records are gathered in memory rather than printed, so the caller decides whether to show
  // them.
  TFileDocument file(fileName, true, true, records, limits);
  bool done = file.Document() != nullptr;
  if (done) {
    try {
      // Entity references are expanded, external ones read, and declared attribute defaults added
      // before the canonical form is written.
      done = file.Document()->validationAgent().ExpandDocument(TDtdValidationAgent::eoReadExternal |
                                                               TDtdValidationAgent::eoAddDefaults);
      if (done) {
        form = CanonicalForm(file.Document());
      }
    } catch (const std::exception& exception) {
      file.Fail(FailureText(exception).c_str());
      done = false;
    }
  }
  // error receives every record even on success; Canon prints them only on failure.
  error = records.str();
  return done;
}

int RunXmlTool(const std::vector<NarrowString>& given, std::ostream& out, std::ostream& err) {
  if (given.size() == 1 && (given[0] == "--help" || given[0] == "-h")) {
    out << kUsageText;
    return kSuccess;
  }
  std::vector<NarrowString> arguments = given;
  TXmlLimits limits;
  NarrowString problem;
  // Limit options are not taken for html, so html with one of them falls through to the usage
  // text.
  if (!arguments.empty() && arguments[0] != "html" &&
      !TakeLimitOptions(arguments, limits, problem)) {
    err << "velmora-xml: " << problem << '\n' << kUsageText;
    return kUsage;
  }
  // rest is every argument after the command word.
  const std::vector<NarrowString> rest(arguments.empty() ? arguments.end() : arguments.begin() + 1,
                                       arguments.end());
  // check needs at least one file; a lone --external is not enough.
  if (!arguments.empty() && arguments[0] == "check" && !rest.empty() &&
      !(rest.size() == 1 && rest[0] == "--external")) {
    return Check(rest, out, limits);
  }
  if (!arguments.empty() && arguments[0] == "validate" && !rest.empty()) {
    return Validate(rest, out, limits);
  }
  if (!arguments.empty() && arguments[0] == "xpath") {
    size_t next = 1;
    TXPathOptions options;
    options.Limits = limits;
    // xpath options start right after the command, so next begins at 1.
    if (!ReadXPathOptions(arguments, next, options, problem)) {
      err << "velmora-xml: " << problem << '\n' << kUsageText;
      return kUsage;
    }
    // FILE and at least one expression must follow the options; otherwise none of the tests below
    // match and the usage text is printed.
    if (arguments.size() >= next + 2) {
      return XPath(arguments[next],
                   std::vector<NarrowString>(
                       arguments.begin() + static_cast<std::ptrdiff_t>(next) + 1, arguments.end()),
                   ptXml, options, out, err);
    }
  }
  if (arguments.size() == 2 && arguments[0] == "canon") {
    return Canon(arguments[1], out, err, limits);
  }
  // html FILE --xpath EXPR... loads the page with the HTML parser type and default options: no
  // bindings, nothing read from outside.
  if (arguments.size() >= 4 && arguments[0] == "html" && arguments[2] == "--xpath") {
    return XPath(arguments[1], std::vector<NarrowString>(arguments.begin() + 3, arguments.end()),
                 ptHtml, TXPathOptions(), out, err);
  }
  if (arguments.size() == 2 && arguments[0] == "html") {
    return Html(arguments[1], out, err);
  }
  // Any other command line, an empty one included, prints the usage text on err with status 2.
  err << kUsageText;
  return kUsage;
}

} // namespace velmora
