/*
 * Runs the velmora-xml tool in-process through RunXmlTool with argument vectors, on files written
 * into a temporary folder, and checks its exit status and the text on each stream. The tests cover
 * each subcommand, including check, validate, canon, xpath, html and --help. Across them, status 0
 * means success, 1 a problem in the input or an expression, and 2 a wrong command line. The html
 * test also parses the tool's output back with TXmlToDomParser to show that it is XML the library
 * reads.
 */
#include "cli/xml_tool.h"

#include <gtest/gtest.h>

#include <sstream>

#include "docservice/html/html_to_xml.h"
#include "dom/document.h"
#include "dom/dom_implementation.h"
#include "dom/element.h"
#include "dom/node_lists.h"
#include "runtime/files.h"
#include "tests/support/temp_folder.h"
#include "xml/parser/xml_to_dom_parser.h"
#include "xml/validation/plain_document.h"

namespace velmora::testing {
namespace {

// Result of one run: the exit status and everything written to each stream.
struct TRun {
  int Status;
  std::string Out, Err;
};

// Gives each call fresh streams, so no output carries over from an earlier run, and returns their
// text by value.
TRun RunTool(const std::vector<NarrowString>& arguments) {
  std::ostringstream out, err;
  const int status = RunXmlTool(arguments, out, err);
  return {status, out.str(), err.str()};
}

TEST(XmlTool, CheckReportsEveryRecordWithItsPlace) {
  TTempFolder folder;
  folder.WriteFile("good.xml", "<a/>");
  folder.WriteFile("bad.xml", "<?xml version='1.0'?>\n<a>\n  </b>");
  // A well-formed file gives status 0 and no output at all.
  TRun run = RunTool({"check", folder.File("good.xml")});
  EXPECT_EQ(run.Status, 0);
  EXPECT_EQ(run.Out, "");
  // With several files, one bad file makes the status 1, and only that file gets a record;
  // good.xml adds nothing.
  run = RunTool({"check", folder.File("good.xml"), folder.File("bad.xml")});
  EXPECT_EQ(run.Status, 1);
  EXPECT_EQ(run.Out, folder.File("bad.xml") +
                         ":3:5: fatal: end tag 'b' does not match the open element "
                         "[ekEndTagMismatch]\n");
  // A file that cannot be read has no place in its text, so it is reported at 0:0. Only this
  // prefix is checked; the rest of the message is not fixed here.
  run = RunTool({"check", folder.File("none.xml")});
  EXPECT_EQ(run.Status, 1);
  EXPECT_NE(run.Out.find(folder.File("none.xml") + ":0:0: fatal: "), std::string::npos);
}

TEST(XmlTool, CanonPrintsTheCanonicalForm) {
  TTempFolder folder;
  folder.WriteFile("doc.xml", "<?xml version='1.0'?>\n<!-- c --><?p?>\n<r b='2' a='&amp;\t'>"
                              "x<![CDATA[<y>]]>&#13;<e/>\"</r>\n");
  TRun run = RunTool({"canon", folder.File("doc.xml")});
  EXPECT_EQ(run.Status, 0);
  // The expected text drops the XML declaration, the comment and the newlines outside the root,
  // and writes the PI as "<?p ?>". It sorts the attributes by name and turns the tab in a value
  // into a space. It also replaces the CDATA section with escaped text, keeps the carriage return
  // as &#13;, writes <e/> as <e></e> and escapes the quote in text as &quot;.
  EXPECT_EQ(run.Out, "<?p ?><r a=\"&amp; \" b=\"2\">x&lt;y&gt;&#13;<e></e>&quot;</r>");
}

TEST(XmlTool, CheckFindsReferencesTheDeclarationsDoNotAllow) {
  TTempFolder folder;
  folder.WriteFile("undeclared.xml", "<a>\n &foo;</a>");
  folder.WriteFile("in-value.xml", "<a>\n<b c='&lt;&#65;&bar;'/></a>");
  folder.WriteFile("external.xml", "<!DOCTYPE a [<!ENTITY e SYSTEM 'e.ent'>]><a>&e;</a>");
  folder.WriteFile("with-type.xml", "<!DOCTYPE a [<!ENTITY e 'x'>]>\n<a>&e;\n  &f;</a>");
  // Without a document type declaration they are found while reading, with their place.
  TRun run = RunTool({"check", folder.File("undeclared.xml")});
  EXPECT_EQ(run.Status, 1);
  EXPECT_EQ(run.Out, folder.File("undeclared.xml") +
                         ":2:3: fatal: entity 'foo' is not declared [ekUndeclaredEntityWf]\n");
  run = RunTool({"check", folder.File("in-value.xml")});
  EXPECT_EQ(run.Status, 1);
  // A reference in an attribute value is placed at its element's name, here 'b' at 2:2. It is
  // named with its '&' and ';', unlike the bare 'foo' above.
  EXPECT_EQ(run.Out, folder.File("in-value.xml") +
                         ":2:2: fatal: entity '&bar;' is not declared [ekUndeclaredEntityWf]\n");
  // Read into a document for a query, a value is named by the reference it failed at too:
  // in the document, in a declared default, and where a limit stopped its expansion.
  folder.WriteFile("in-default.xml", "<!DOCTYPE a [<!ATTLIST a x CDATA 'x&bar;y'>]>\n<a/>");
  // The chain e1 to e2 to e3 is not recursive, but with --max-entity-depth 1 its expansion in the
  // attribute value exceeds the limit. It is then reported as recursive, named '&e1;', at the
  // element a.
  folder.WriteFile("too-deep.xml", "<!DOCTYPE a [<!ENTITY e1 '&e2;'><!ENTITY e2 '&e3;'>"
                                   "<!ENTITY e3 'x'>]>\n<a b='x &e1; y'/>");
  // Each query is paired with a line its output must contain. The line is searched for in Out and
  // Err together, because xpath writes its records to Err and validate to Out.
  const struct {
    std::vector<NarrowString> Arguments;
    NarrowString Line;
  } queries[] = {
      {{"xpath", folder.File("in-value.xml"), "1"},
       folder.File("in-value.xml") +
           ":2:2: fatal: entity '&bar;' is not declared [ekUndeclaredEntityWf]\n"},
      {{"xpath", folder.File("in-default.xml"), "1"},
       folder.File("in-default.xml") +
           ":1:10: fatal: entity '&bar;' is not declared [ekUndeclaredEntityWf]\n"},
      {{"validate", folder.File("in-default.xml")},
       folder.File("in-default.xml") +
           ":1:14: fatal: entity '&bar;' is not declared [ekUndeclaredEntityWf]\n"},
      {{"xpath", "--max-entity-depth", "1", folder.File("too-deep.xml"), "1"},
       folder.File("too-deep.xml") +
           ":2:2: fatal: recursive entity '&e1;' (expansion limit reached) [ekRecursiveEntity]\n"},
  };
  // The two readings of in-default.xml place the record differently. xpath gives 1:10, while
  // validate gives 1:14, where "<!ATTLIST" begins after "<!DOCTYPE a [". On a miss, the streamed
  // << prints both streams.
  for (const auto& query : queries) {
    run = RunTool(query.Arguments);
    EXPECT_EQ(run.Status, 1);
    EXPECT_NE((run.Out + run.Err).find(query.Line), std::string::npos) << run.Out << run.Err;
  }
  // With one they are found once the declarations are complete, and keep their place.
  run = RunTool({"check", folder.File("with-type.xml")});
  EXPECT_EQ(run.Status, 1);
  EXPECT_EQ(run.Out, folder.File("with-type.xml") +
                         ":3:4: fatal: entity 'f' is not declared [ekUndeclaredEntityWf]\n");
  // Nothing external is read unless asked: then the missing file is fatal.
  EXPECT_EQ(RunTool({"check", folder.File("external.xml")}).Status, 0);
  run = RunTool({"check", "--external", folder.File("external.xml")});
  EXPECT_EQ(run.Status, 1);
  // Only the kind is checked, because the message carries the file's name and the reason it was
  // not read.
  EXPECT_NE(run.Out.find("[ekResourceNotFound]"), std::string::npos);
}

TEST(XmlTool, ValidateReportsEveryViolation) {
  TTempFolder folder;
  // r holds one or more a; each a is empty and needs an n of type NMTOKEN.
  folder.WriteFile("doc.dtd", "<!ELEMENT r (a)+><!ELEMENT a EMPTY><!ATTLIST a n NMTOKEN #REQUIRED>");
  folder.WriteFile("valid.xml", "<!DOCTYPE r SYSTEM 'doc.dtd'><r><a n='x'/></r>");
  folder.WriteFile("invalid.xml", "<!DOCTYPE r SYSTEM 'doc.dtd'>\n<r>\n <a/><b/></r>");
  TRun run = RunTool({"validate", folder.File("valid.xml")});
  EXPECT_EQ(run.Status, 0);
  EXPECT_EQ(run.Out, "");
  // valid.xml adds no record, so every record below belongs to invalid.xml.
  run = RunTool({"validate", folder.File("valid.xml"), folder.File("invalid.xml")});
  EXPECT_EQ(run.Status, 1);
  // Each record found on the finished document takes the place of the element it is about.
  const NarrowString file = folder.File("invalid.xml");
  // Records come in document order of their elements: r at 2:2, a at 3:3 and b at 3:7. On "
  // <a/><b/>" the count is space 1, '<' 2, 'a' 3, '/' 4, '>' 5, '<' 6, 'b' 7. The unexpected b in
  // r's content and the undeclared b are separate records.
  EXPECT_EQ(run.Out, file +
                         ":2:2: error: the content of 'r' does not match its declaration "
                         "(unexpected 'b') [ekContentMismatch]\n" +
                         file +
                         ":3:3: error: required attribute 'n' is missing on 'a' "
                         "[ekRequiredAttributeMissing]\n" +
                         file + ":3:7: error: element 'b' is not declared [ekUndeclaredElement]\n");
  // What an entity brought in was not read there: it takes the place of its element.
  folder.WriteFile("entity.xml",
                   "<!DOCTYPE r [<!ELEMENT r ANY><!ENTITY e '<x/>'>]>\n<r>\n&e;&e;</r>");
  run = RunTool({"validate", folder.File("entity.xml")});
  EXPECT_EQ(run.Status, 1);
  const NarrowString undeclared =
      folder.File("entity.xml") +
      ":2:2: error: element 'x' is not declared [ekUndeclaredElement]\n";
  // The two x elements give two identical records at the place of r; identical records are not
  // merged into one.
  EXPECT_EQ(run.Out, undeclared + undeclared);
}

// Problems of the declarations that only a validating reader refuses: check and xpath
// report them and go on, validate fails.
TEST(XmlTool, DeclarationValidityErrorsFailOnlyValidation) {
  TTempFolder folder;
  // Element a is declared twice, which is a validity problem only.
  folder.WriteFile("twice.xml", "<!DOCTYPE a [<!ELEMENT a ANY>\n<!ELEMENT a EMPTY>]><a>x</a>");
  // The external subset is named by an http URI, whose scheme the tool does not open.
  folder.WriteFile("xhtml.xml", "<!DOCTYPE a SYSTEM 'http://example.org/a.dtd'><a>x</a>");
  for (const char* name : {"twice.xml", "xhtml.xml"}) {
    const NarrowString file = folder.File(name);
    const NarrowString record =
        name == NarrowString("twice.xml")
            ? file + ":2:1: error: element 'a' is declared again [ekDuplicateElementDecl]\n"
            : file + ":1:10: error: external subset 'http://example.org/a.dtd' cannot be opened "
                     "(URI scheme \"http\" not supported.) [ekExtSubsetNotFound]\n";
    // check --external prints the record but still exits 0.
    const TRun check = RunTool({"check", "--external", file});
    EXPECT_EQ(check.Status, 0) << name;
    EXPECT_EQ(check.Out, record);
    // xpath evaluates as usual: the result goes to Out, the record to Err, and the status is 0.
    const TRun query = RunTool({"xpath", "--external", file, "string(/a)"});
    EXPECT_EQ(query.Status, 0) << name;
    EXPECT_EQ(query.Out, "string \"x\"\n");
    EXPECT_EQ(query.Err, record);
    // Only validate fails on these files, and it does so even without --external.
    const TRun validate = RunTool({"validate", file});
    EXPECT_EQ(validate.Status, 1) << name;
    // Validation reads the declaration from the tree, where it has no place.
    EXPECT_TRUE(validate.Out.starts_with(file + ":")) << validate.Out;
    // record.substr from ": error" drops the path, line and column, so the message is matched
    // wherever validate places it.
    EXPECT_NE(validate.Out.find(record.substr(record.find(": error"))), NarrowString::npos)
        << validate.Out;
  }
  // twice.xml passes check with status 0 even without --external.
  EXPECT_EQ(RunTool({"check", folder.File("twice.xml")}).Status, 0);
}

// The DOCTYPE ends where XML ends its comments, PIs and literals, and a PI whose target
// begins with "xml" may come first.
TEST(XmlTool, CheckReadsDoctypesAndInstructionsAsXmlDoes) {
  TTempFolder folder;
  // "<!-->" does not end the comment, which runs from "<!--" to the next "-->". So the "]>" and
  // "<a>" inside it are comment text, and the file holds just <a/>.
  folder.WriteFile("comment.xml", "<!DOCTYPE a [<!-->]><a>-->]><a/>");
  folder.WriteFile("short.xml", "<!DOCTYPE a [<!--->]><a>-->]></a>");
  // A PI whose target begins with "xml", placed before the root and with no XML declaration, is
  // accepted.
  folder.WriteFile("style.xml", "<?xml-stylesheet href=\"a\"?><a/>");
  EXPECT_EQ(RunTool({"check", folder.File("comment.xml")}).Out, "");
  EXPECT_EQ(RunTool({"check", folder.File("style.xml")}).Out, "");
  const TRun run = RunTool({"check", folder.File("short.xml")});
  EXPECT_EQ(run.Status, 1);
  // The comment runs from column 14 to the "-->" at 25 to 27, and the subset closes at 28 and 29.
  // "</a>" then starts at 30 with no open element, so the record is at 32, the name 'a'.
  EXPECT_EQ(run.Out, folder.File("short.xml") +
                         ":1:32: fatal: end tag 'a' does not match the open element "
                         "[ekEndTagMismatch]\n");
}

TEST(XmlTool, CanonExpandsEntitiesAndAddsDefaults) {
  TTempFolder folder;
  folder.WriteFile("e.ent", "<x>ext</x>");
  folder.WriteFile("doc.xml", "<!DOCTYPE r [<!ENTITY co 'ACME &amp; Co'><!ENTITY ext SYSTEM 'e.ent'>"
                              "<!ATTLIST r d CDATA 'def'>]><r>&co;|&ext;</r>");
  const TRun run = RunTool({"canon", folder.File("doc.xml")});
  EXPECT_EQ(run.Status, 0) << run.Err;
  // canon reads e.ent without --external. The &amp; inside the entity value becomes '&' and is
  // escaped again on output, and the declared default d='def' is added to r.
  EXPECT_EQ(run.Out, "<r d=\"def\">ACME &amp; Co|<x>ext</x></r>");
}

// A page as they come: unclosed and misnested tags, UTF-8 text beyond Latin-1, a form
// split by a table, an entity the XML parser would not know by name.
constexpr const char* kBrokenPage =
    "<!DOCTYPE html>\n<html><head><meta charset=utf-8><title>Pr\xC3\xBC" "fung &ndash; "
    "\xD0\x9C\xD0\xB8\xD1\x80</title>\n"
    "<body><h1>Preise in \xE2\x82\xAC<p>Erster <b>Absatz <i>kursiv</b> weiter\n"
    "<table><tr><td><form action=/send method=post><input name=q value=\"\xE6\x97\xA5\">"
    "</td><td><select name=s><option>a<option selected>b</select></form></td></tr></table>"
    "<ul><li>eins<li>zwei &amp; drei</ul><br><img src=x.png alt=\"\">";

TEST(XmlTool, HtmlPrintsXmlThatOurParserReads) {
  TTempFolder folder;
  folder.WriteFile("page.html", kBrokenPage);
  const TRun run = RunTool({"html", folder.File("page.html")});
  // The cleanup step may be missing from the build. Then the command fails with status 1 and the
  // kHtmlCleanupUnavailable text, and the test stops here.
  if (!THtmlToXml::Available()) {
    EXPECT_EQ(run.Status, 1);
    EXPECT_NE(run.Err.find(kHtmlCleanupUnavailable), std::string::npos) << run.Err;
    return;
  }
  ASSERT_EQ(run.Status, 0) << run.Err;
  // The output declares iso-8859-1 and carries no DOCTYPE.
  EXPECT_TRUE(run.Out.starts_with("<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>"));
  EXPECT_EQ(run.Out.find("<!DOCTYPE"), NarrowString::npos) << run.Out;

  // Parses the tool's output with the library's XML parser, which requires it to be well-formed
  // XML.
  TOwned<TDomImplementation> implementation(new TDomImplementation);
  TOwned<TXmlToDomParser> parser(new TXmlToDomParser);
  parser->SetDOMImpl(implementation.get());
  // As the document service parses.
  parser->SetKeepEntityRefs(false);
  TDomDocument* document = parser->ParseString(run.Out, u"", nullptr, false);
  ASSERT_NE(document, nullptr);
  const TDomElement* root = document->documentElement();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->nodeName(), u"html");
  const WideString text = root->textContent();
  // The text from the title's &ndash;, the characters beyond Latin-1 and the &amp; in the list all
  // survive into the root's text.
  for (const char16_t* part : {u"Pr\u00FCfung \u2013 \u041C\u0438\u0440", u"Preise in \u20AC",
                               u"zwei & drei"}) {
    EXPECT_NE(text.find(part), WideString::npos) << WideToNarrow(part);
  }
  TDomNodeList* inputs = document->getElementsByTagName(u"input");
  // The form that the table splits still yields exactly one form and one input.
  ASSERT_EQ(inputs->length(), 1);
  ASSERT_EQ(document->getElementsByTagName(u"form")->length(), 1);
  EXPECT_EQ(static_cast<TDomElement*>(inputs->item(0))->getAttribute(u"name"), u"q");
  // A character outside iso-8859-1 is written as a numeric character reference.
  EXPECT_NE(run.Out.find("<input name=\"q\" value=\"&#26085;\" />"), NarrowString::npos);
  // The parsed document is freed here by the test itself.
  document->Free();

  // Loaded as the converter loads HTML, the page answers queries.
  const TRun query =
      RunTool({"html", folder.File("page.html"), "--xpath", "count(//form/descendant::input)",
               "normalize-space(string(//li[2]))"});
  EXPECT_EQ(query.Status, 0) << query.Err;
  EXPECT_EQ(query.Out, "## count(//form/descendant::input)\nnumber 1\n"
                       "## normalize-space(string(//li[2]))\nstring \"zwei & drei\"\n");
}

TEST(XmlTool, HtmlFailsWithAReason) {
  TTempFolder folder;
  NarrowString deep;
  // 20000 nested spans, beyond the limit of 10000 levels named in the message.
  for (int i = 0; i < 20000; ++i) {
    deep += "<span>";
  }
  folder.WriteFile("deep.html", deep);
  TRun run = RunTool({"html", folder.File("deep.html")});
  EXPECT_EQ(run.Status, 1);
  // When the cleanup step is missing, the unavailability text is expected instead of the depth
  // message.
  EXPECT_NE(run.Err.find(THtmlToXml::Available() ? "HTML nests deeper than 10000 levels."
                                                 : kHtmlCleanupUnavailable),
            std::string::npos)
      << run.Err;
  // A missing page is reported on Err, prefixed with its path and ": ".
  run = RunTool({"html", folder.File("none.html")});
  EXPECT_EQ(run.Status, 1);
  EXPECT_NE(run.Err.find(folder.File("none.html") + ": "), std::string::npos) << run.Err;
}

TEST(XmlTool, XPathPrintsEachResultInItsForm) {
  TTempFolder folder;
  folder.WriteFile("doc.xml", "<?xml version='1.0'?>\n<!--c--><r a='1' xmlns:p='urn:p'><p:x>one</p:x>"
                              "<x>t<![CDATA[w]]><!--n--></x><?pi d?><x b='q\"'/>tail</r>");
  // All 13 nodes and attributes come in document order, each as a path with positions, and an
  // attribute comes after its element and before its children. The XML declaration and xmlns:p
  // give no entries. The CDATA section is the second text node of x[1], and x[1] counts only
  // unprefixed x, not the p:x before it.
  TRun run = RunTool({"xpath", folder.File("doc.xml"), "//node() | //@*"});
  EXPECT_EQ(run.Status, 0);
  EXPECT_EQ(run.Out, "nodeset 13\n/comment()[1]\n/r[1]\n/r[1]/@a\n/r[1]/p:x[1]\n"
                     "/r[1]/p:x[1]/text()[1]\n/r[1]/x[1]\n/r[1]/x[1]/text()[1]\n"
                     "/r[1]/x[1]/text()[2]\n/r[1]/x[1]/comment()[1]\n"
                     "/r[1]/processing-instruction(pi)[1]\n/r[1]/x[2]\n/r[1]/x[2]/@b\n"
                     "/r[1]/text()[1]\n");
  // Each of several expressions gets a "## EXPR" header. One that does not parse prints an error
  // line and makes the status 1, while the others are still printed.
  run = RunTool({"xpath", folder.File("doc.xml"), "/", "r/namespace::*[1]", "1 div 4",
                 "not(true())", "concat(string(//@b), '\\\t\r\n')", "1 +"});
  EXPECT_EQ(run.Status, 1);
  // Each result shows its type. The string is quoted, with '"', '\', tab, carriage return and
  // newline escaped, and a namespace node prints as namespace(p).
  EXPECT_EQ(run.Out, "## /\nnodeset 1\n/\n"
                     "## r/namespace::*[1]\nnodeset 1\n/r[1]/namespace(p)\n"
                     "## 1 div 4\nnumber 0.25\n"
                     "## not(true())\nboolean false\n"
                     "## concat(string(//@b), '\\\t\r\n')\nstring \"q\\\"\\\\\\t\\r\\n\"\n"
                     "## 1 +\nerror: the expression does not parse\n");
  // An unclosed root gives no result, only a 0:0 parser error on Err.
  folder.WriteFile("bad.xml", "<r>");
  run = RunTool({"xpath", folder.File("bad.xml"), "1"});
  EXPECT_EQ(run.Status, 1);
  EXPECT_EQ(run.Out, "");
  EXPECT_NE(run.Err.find(folder.File("bad.xml") + ":0:0: fatal: Parser error."), std::string::npos);
}

// External entities are read with --external only, relative to the file; a reference to
// one that is not read names it, and the reason.
TEST(XmlTool, XPathReadsExternalEntitiesWhenAsked) {
  TTempFolder folder;
  folder.WriteFile("part.txt", "hello");
  folder.WriteFile("doc.xml", "<!DOCTYPE a [<!ENTITY e SYSTEM 'part.txt'>]><a>&e;</a>");
  folder.WriteFile("gone.xml", "<!DOCTYPE a [<!ENTITY e SYSTEM 'gone.txt'>]><a>&e;</a>");
  const NarrowString doc = folder.File("doc.xml");
  // Without --external the reference is fatal at 1:49, the 'e' of &e;. The subset ends at 44,
  // "<a>" fills 45 to 47 and '&' is 48. A 0:0 parser error follows, and gone.xml has the same
  // layout.
  TRun run = RunTool({"xpath", doc, "string(/a)"});
  EXPECT_EQ(run.Status, 1);
  EXPECT_EQ(run.Out, "");
  EXPECT_EQ(run.Err, doc + ":1:49: fatal: external entity 'e' was not read (reading external "
                           "entities is off) [ekResourceNotFound]\n" +
                         doc + ":0:0: fatal: Parser error.\n");
  run = RunTool({"xpath", "--external", doc, "string(/a)"});
  EXPECT_EQ(run.Status, 0) << run.Err;
  EXPECT_EQ(run.Out, "string \"hello\"\n");
  const NarrowString gone = folder.File("gone.xml");
  run = RunTool({"xpath", "--external", gone, "string(/a)"});
  EXPECT_EQ(run.Status, 1);
  // The missing file is named as ExpandFileName gives it.
  EXPECT_EQ(run.Err, gone + ":1:49: fatal: external entity 'e' was not read (File \"" +
                         ExpandFileName(folder.File("gone.txt")) +
                         "\" not found.) [ekResourceNotFound]\n" + gone +
                         ":0:0: fatal: Parser error.\n");
  // check --external reads it the same way.
  EXPECT_EQ(RunTool({"check", "--external", gone}).Out,
            gone + ":1:49: fatal: external entity 'e' was not read (File \"" +
                ExpandFileName(folder.File("gone.txt")) + "\" not found.) [ekResourceNotFound]\n");
}

TEST(XmlTool, XPathBindsThePrefixesItIsGiven) {
  TTempFolder folder;
  folder.WriteFile("doc.xml", "<r xmlns:p='urn:p'><q:e xmlns:q='urn:q'><q:f/></q:e><p:g/></r>");
  const NarrowString file = folder.File("doc.xml");
  // The document node as context node has no prefix in scope.
  TRun run = RunTool({"xpath", file, "count(//q:e)"});
  EXPECT_EQ(run.Status, 1);
  // An unbound prefix is an evaluation error, printed on Out with status 1.
  EXPECT_EQ(run.Out, "error: Namespace URI of prefix 'q' not found.\n");
  // Two prefixes may share a URI, so x:* matches q:e and q:f, 2 elements. p:f finds nothing,
  // because that f is in urn:q.
  run = RunTool({"xpath", "--ns", "q=urn:q", "--ns", "p=urn:p", "--ns", "x=urn:q", file,
                 "count(//q:e/q:f)", "count(//p:g)", "count(//x:*)", "count(//q:e/p:f)"});
  EXPECT_EQ(run.Status, 0) << run.Err;
  EXPECT_EQ(run.Out, "## count(//q:e/q:f)\nnumber 1\n## count(//p:g)\nnumber 1\n"
                     "## count(//x:*)\nnumber 2\n## count(//q:e/p:f)\nnumber 0\n");
  // Inside the document, over what the document binds the prefix to.
  run = RunTool({"xpath", "--ns", "p=urn:q", file, "count(/r/*[p:f])"});
  EXPECT_EQ(run.Out, "number 1\n");
  // --ns combines with --external before the file.
  run = RunTool({"xpath", "--ns", "q=urn:q", "--external", file, "count(//q:e)"});
  EXPECT_EQ(run.Out, "number 1\n");
  // A missing '=', an empty prefix or URI, a prefix with a colon and one starting with a digit are
  // each usage errors, status 2.
  for (const char* wrong : {"q", "=urn:q", "a:b=urn:q", "q=", "1q=urn:q"}) {
    run = RunTool({"xpath", "--ns", wrong, file, "1"});
    EXPECT_EQ(run.Status, 2) << wrong;
    EXPECT_NE(run.Err.find("--ns wants PREFIX=URI"), std::string::npos) << run.Err;
  }
  // xpath needs at least one expression after the file.
  EXPECT_EQ(RunTool({"xpath", "--ns", "q=urn:q", file}).Status, 2);
  EXPECT_NE(RunTool({"--help"}).Out.find("xpath [--external] [--ns PREFIX=URI]... FILE EXPR..."),
            std::string::npos);
}

TEST(XmlTool, ExplainsItsUsage) {
  // --help succeeds with status 0 and prints the usage on Out.
  EXPECT_EQ(RunTool({"--help"}).Status, 0);
  EXPECT_NE(RunTool({"--help"}).Out.find("usage: velmora-xml check [--external] FILE..."), std::string::npos);
  EXPECT_NE(
      RunTool({"--help"}).Out.find("velmora-xml xpath [--external] [--ns PREFIX=URI]... FILE EXPR"),
      std::string::npos);
  // Wrong command lines include no command, a missing file or expression, a second file for canon
  // or html, --ns without a value, and an unknown command. Each exits with status 2 and the usage
  // on Err.
  for (const std::vector<NarrowString>& wrong :
       {std::vector<NarrowString>{}, {"check"}, {"check", "--external"}, {"validate"}, {"canon"},
        {"canon", "a", "b"}, {"html"}, {"html", "a", "b"}, {"xpath", "a"},
        {"xpath", "--external", "a"}, {"xpath", "--ns"}, {"frobnicate"}}) {
    const TRun run = RunTool(wrong);
    EXPECT_EQ(run.Status, 2);
    EXPECT_NE(run.Err.find("usage:"), std::string::npos);
  }
}

} // namespace
} // namespace velmora::testing
