/*
 * Checks the document reader through a chain of reader, well-formedness handler and recorder.
 * Events must come out as short text signals in document order. Each ill-formed document must stop
 * at its first error and end with an abort signal. Tolerant reading drops failing signals but
 * keeps the element stack consistent, and very wide or deep input must read in linear time. Later
 * tests cover fragments, how the error handlers decide whether reading goes on, the checker used
 * on its own, the signals' own checks, and clones. Most tests call ParseThroughChain, which builds
 * a new reader and chain on each call, so no state carries over between cases.
 */
#include "xml/reader/doc_reader.h"

#include <gtest/gtest.h>

#include "dom/dom_exceptions.h"
#include "runtime/streams.h"
#include "tests/xml/signal_recorder.h"
#include "xml/signals/wf_test_handler.h"

#include <tuple>

namespace velmora::testing {
namespace {

using TSignals = std::vector<std::string>;
using namespace std::literals;

TEST(DocReader, SendsOneSignalPerEventInDocumentOrder) {
  // One document covers every event kind: the XML declaration, a doctype with an internal subset,
  // attributes, text, decimal and hex character references, an entity reference, CDATA, a comment,
  // a PI and an empty element.
  const TParseRecord record = ParseThroughChain(
      "<?xml version='1.0'?><!DOCTYPE r SYSTEM 'r.dtd' [<!ELEMENT r ANY>]>"
      "<r a='1' b=\"&amp;&#65;\">x&#65;&#x1F600;&e;<![CDATA[<c>]]><!--k--><?p  d e?><e/></r>\n");
  EXPECT_TRUE(record.Completed);
  EXPECT_TRUE(record.Errors.empty());
  // Attribute values pass on unexpanded, so '&amp;&#65;' stays as written. Character references in
  // content arrive as separate 'r:' signals, and the hex one arrives as UTF-8 bytes. The XML
  // declaration adds nothing beyond 'start'. The PI's data loses its leading spaces ('?p|d e').
  // The newline after the root arrives as text before 'end'.
  EXPECT_EQ(record.Signals,
            (TSignals{"start", "!r||r.dtd|<!ELEMENT r ANY>", "<r", "@a=1", "@b=&amp;&#65;",
                      "t:x", "r:A", "r:\xF0\x9F\x98\x80", "&e", "cd:<c>", "c:k", "?p|d e", "<e",
                      "/e", "/r", "t:\n", "end"}));
}

// One ill-formed document and the single error it must produce: the error's kind, the snippet it
// quotes and its clue. Text is a string_view so that cases written with the sv suffix can keep
// embedded NUL bytes.
struct TRuleCase {
  std::string_view Text;
  int Kind;                 // the first error
  std::string_view Snippet; // its snippet
  std::string_view Clue;
};

// Prints a case by its text, so a failing case is shown as its document.
void PrintTo(const TRuleCase& c, std::ostream* out) {
  *out << ::testing::PrintToString(std::string(c.Text));
}

class WellFormednessRules : public ::testing::TestWithParam<TRuleCase> {};

// Each document breaks one rule: reading stops at the first (fatal) error, and the chain
// receives the aborted signal.
TEST_P(WellFormednessRules, StopAtTheFirstViolation) {
  const TParseRecord record = ParseThroughChain(GetParam().Text);
  EXPECT_FALSE(record.Completed);
  // ASSERT rather than EXPECT, because Errors[0] is read below and exactly one record is required.
  ASSERT_EQ(record.Errors.size(), 1u);
  EXPECT_EQ(record.Errors[0].Kind, GetParam().Kind);
  EXPECT_EQ(record.Errors[0].Snippet, std::string(GetParam().Snippet));
  EXPECT_EQ(record.Errors[0].Clue, std::string(GetParam().Clue));
  // Checks that reading ended with the chain being told: 'abort' must be the last signal recorded.
  ASSERT_FALSE(record.Signals.empty());
  EXPECT_EQ(record.Signals.back(), "abort");
}

// Empty and whitespace-only input share one kind, with no snippet. Cases written with sv, such as
// "<a\0b/>"sv, keep the NUL that a plain C string would end at. Something missing is named in the
// clue: "a" for an unclosed element, ";" for an unterminated reference, "=" or a quote for an
// attribute. Text found in the wrong place is the snippet instead.
INSTANTIATE_TEST_SUITE_P(
    Documents, WellFormednessRules,
    ::testing::Values(
        // Single root, nesting and content outside the root.
        TRuleCase{"", 89, "", ""}, TRuleCase{"  ", 89, "", ""},
        TRuleCase{"x<a/>", 81, "x", ""}, TRuleCase{"<a/>&e;", 81, "&e;", ""},
        TRuleCase{"<a/>&#65;", 81, "&#", ""}, TRuleCase{"<a/><![CDATA[x]]>", 81, "x", ""},
        TRuleCase{"<a></b>", 79, "b", ""}, TRuleCase{"</a>", 79, "a", ""},
        TRuleCase{"<a>", 75, "", "a"}, TRuleCase{"<a><b></b>", 75, "", "a"},
        TRuleCase{"<a/><b/>", 52, "b", ""},
        // Names.
        TRuleCase{"<1a/>", 62, "1a", ""}, TRuleCase{"<a\0b/>"sv, 62, "a\0b"sv, ""},
        TRuleCase{"<a 1='x'/>", 56, "1", ""}, TRuleCase{"<a>&1;</a>", 76, "", ""},
        // Attributes.
        TRuleCase{"<a x='1' x='2'/>", 49, "x", ""}, TRuleCase{"<a x='1'y='2'/>", 80, "", " "},
        TRuleCase{"<a x 1/>", 77, "", "="}, TRuleCase{"<a x=1/>", 78, "", "\""},
        TRuleCase{"<a x='<'/>", 73, "<", ""}, TRuleCase{"<a x='a&b'/>", 96, "a&b", ""},
        TRuleCase{"<a x='&#'/>", 92, "&#", ""}, TRuleCase{"<a x='&#0;'/>", 60, "&#0;", ""},
        TRuleCase{"<a x='&1;'/>", 64, "1", ""}, TRuleCase{"<a x='\x01'/>", 57, "\x01", ""},
        TRuleCase{"<a x='\0'/>"sv, 57, "\0"sv, ""},
        // References.
        TRuleCase{"<a>&#0;</a>", 59, "\0"sv, ""},
        TRuleCase{"<a>&#xD800;</a>", 60, "&#xD800;", ""},
        TRuleCase{"<a>&#4294967361;</a>", 60, "&#4294967361;", ""},
        TRuleCase{"<a>&#x110000;</a>", 60, "&#x110000;", ""},
        TRuleCase{"<a>&#;</a>", 60, "&#;", ""}, TRuleCase{"<a>&#65</a>", 92, "65", ";"},
        TRuleCase{"<a>&b</a>", 96, "b", ";"},
        // Text, CDATA, comments and processing instructions.
        TRuleCase{"<a>]]></a>", 59, "]]>", ""}, TRuleCase{"<a>\x01</a>", 59, "\x01", ""},
        TRuleCase{"<a><![CDATA[\x01]]></a>", 58, "", ""},
        TRuleCase{"<a><!-- a -- b --></a>", 51, " a ", ">"},
        TRuleCase{"<a><!-- \x01 --></a>", 59, " \x01 ", ""},
        TRuleCase{"<a><?xml version='1.0'?></a>", 66, "xml", ""},
        TRuleCase{"<a><?XmL x?></a>", 66, "XmL", ""}, TRuleCase{"<a><?1 x?></a>", 66, "1", ""},
        // Declarations.
        TRuleCase{"<!DOCTYPE a><!DOCTYPE a><a/>", 102, "a", ""},
        TRuleCase{"<a/><!DOCTYPE a>", 99, "a", ""}, TRuleCase{"<!DOCTYPE 1a><a/>", 125, "1a", ""},
        TRuleCase{"<!DOCTYPE a PUBLIC '{' 's'><a/>", 67, "{", ""},
        TRuleCase{"<!DOCTYPE a SYSTEM><a/>", 80, "", " "},
        TRuleCase{"<?xml version='1.0' encoding='x y'?><a/>", 66, "xml", ""}));

// Borderline documents that must pass: whitespace around the root, references inside attribute
// values, single hyphens inside comments, a PI target that only begins with 'xml', tabs and CRLF
// between attributes, and ']]' not followed by '>'.
TEST(DocReader, AcceptsWhatTheRulesAllow) {
  const std::pair<const char*, TSignals> cases[] = {
      {" <a/> ", {"start", "t: ", "<a", "/a", "t: ", "end"}},
      {"<a x='&#65;&amp;'/>", {"start", "<a", "@x=&#65;&amp;", "/a", "end"}},
      {"<a><!-- a- --><!-- a-b --></a>", {"start", "<a", "c: a- ", "c: a-b ", "/a", "end"}},
      {"<a/><?xml-stylesheet href='s'?>", {"start", "<a", "/a", "?xml-stylesheet|href='s'", "end"}},
      {"<a\tb = 'x'\r\nc=\"y\" />", {"start", "<a", "@b=x", "@c=y", "/a", "end"}},
      {"<a>]]</a>", {"start", "<a", "t:]]", "/a", "end"}},
  };
  // Every message carries the document text, since all cases run in one test.
  for (const auto& [text, signals] : cases) {
    const TParseRecord record = ParseThroughChain(text);
    EXPECT_TRUE(record.Completed) << text;
    EXPECT_TRUE(record.Errors.empty()) << text;
    EXPECT_EQ(record.Signals, signals) << text;
  }
}

// Errors carry the location of the token they were found in, whichever part found them.
TEST(DocReader, ErrorsStandWhereTheirTokenStands) {
  TParseRecord record = ParseThroughChain("<a>\n  </b>");
  ASSERT_EQ(record.Errors.size(), 1u);
  EXPECT_EQ(record.Errors[0].StartLine, 2);
  EXPECT_EQ(record.Errors[0].StartColumn, 5);
  EXPECT_EQ(record.Errors[0].EndColumn, 5);
  record = ParseThroughChain("<?xml version='1.0'?>\n<a x='1' x='2'/>");
  ASSERT_EQ(record.Errors.size(), 1u);
  EXPECT_EQ(record.Errors[0].StartLine, 2);
  EXPECT_EQ(record.Errors[0].StartColumn, 2);
}

// When error handling lets reading go on, a failing signal is dropped with everything
// that belongs to it, and the element stack never disagrees with what was passed on.
TEST(DocReader, TolerantReadingKeepsTheTreeConsistent) {
  // Kinds lists every error reported, in order. Signals is what reaches the recorder after the
  // dropped signals are gone.
  struct TCase {
    const char* Text;
    std::vector<int> Kinds;
    TSignals Signals;
  };
  // In '<r><1a x='1'>t</1a></r>' the bad start tag is dropped with its attribute, so its end tag
  // then mismatches (62, then 79) and is dropped too, which leaves the text inside r. For a second
  // root, its attribute, text and end tag all vanish. '<r>' still ends with 'end', and no '/r' is
  // invented. After the duplicate x, the attribute y is dropped as well.
  const TCase cases[] = {
      {"<r><a></b></a></r>", {79}, {"start", "<r", "<a", "/a", "/r", "end"}},
      {"</a><r/>", {79}, {"start", "<r", "/r", "end"}},
      {"<r><1a x='1'>t</1a></r>", {62, 79}, {"start", "<r", "t:t", "/r", "end"}},
      {"<a/><b x='1'>t</b>", {52, 81, 79}, {"start", "<a", "/a", "end"}},
      {"<r x='1' x='2' y='3'/>", {49}, {"start", "<r", "@x=1", "/r", "end"}},
      {"<r>", {75}, {"start", "<r", "end"}},
      {"<r>&#0;x</r>", {59}, {"start", "<r", "t:x", "/r", "end"}},
  };
  for (const TCase& c : cases) {
    // The second argument makes the implementation answer go on to every error, so Completed is
    // true despite the errors.
    const TParseRecord record = ParseThroughChain(c.Text, true);
    EXPECT_TRUE(record.Completed) << c.Text;
    EXPECT_EQ(record.Kinds(), c.Kinds) << c.Text;
    EXPECT_EQ(record.Signals, c.Signals) << c.Text;
  }
}

// Wide and deep input: the attribute names of one tag are checked in linear time, and
// nesting costs no stack.
TEST(DocReader, HugeTagsAndDeepNestingReadInLinearTime) {
  // 100000 distinct attribute names. A duplicate check that compared every pair would make this
  // test too slow to finish.
  std::string tag = "<a";
  for (int i = 0; i < 100000; ++i) {
    tag += " n" + std::to_string(i) + "='v'";
  }
  TParseRecord record = ParseThroughChain(tag + "/>");
  EXPECT_TRUE(record.Completed);
  // One 'start', one '<a', one signal per attribute, one '/a' and one 'end': 100000 + 4.
  EXPECT_EQ(record.Signals.size(), 100000u + 4u);
  // A repeat of the last name must still be found among 100000 names.
  record = ParseThroughChain(tag + " n99999='w'/>");
  EXPECT_EQ(record.Kinds(), std::vector<int>{ekDuplicateAttribute});
  std::string deep;
  // A million nested elements. A reader that used the call stack for each level would overflow
  // here.
  for (int i = 0; i < 1000000; ++i) {
    deep += "<e>";
  }
  for (int i = 0; i < 1000000; ++i) {
    deep += "</e>";
  }
  record = ParseThroughChain(deep);
  EXPECT_TRUE(record.Completed);
  // One start signal and one end signal per level, plus 'start' and 'end': 2 × 1000000 + 2.
  EXPECT_EQ(record.Signals.size(), 2000002u);
}

TEST(DocReader, FragmentsNeedNoSingleRoot) {
  // The third argument reads a fragment. Text, several elements and an entity reference at top
  // level are all accepted.
  TParseRecord record = ParseThroughChain("t<a/>u<b/>&e;", false, true);
  EXPECT_TRUE(record.Completed);
  EXPECT_EQ(record.Signals, (TSignals{"start", "t:t", "<a", "/a", "t:u", "<b", "/b", "&e", "end"}));
  // An unclosed element is still an error in a fragment.
  record = ParseThroughChain("<a>", false, true);
  EXPECT_EQ(record.Kinds(), std::vector<int>{75});
  TOwned<TXmlStandardDocReader> reader(new TXmlStandardDocReader);
  // A fragment parse with a null source reports success.
  EXPECT_TRUE(reader->ParseFragment(nullptr));
}

// The decision: the reader's own OnError sees every record first; the implementation's
// handler decides; without an implementation only fatal errors stop. A chain that
// stopped can read the next document.
TEST(DocReader, ErrorHandlingDecidesAndTheChainCanBeReused) {
  // Builds the chain by hand so the same reader can be reused and given an implementation partway
  // through.
  TOwned<TXmlStandardDocReader> reader(new TXmlStandardDocReader);
  TOwned<TXmlWFTestHandler> checker(new TXmlWFTestHandler);
  TOwned<TSignalRecorder> recorder(new TSignalRecorder);
  reader->SetNextHandler(checker.get());
  checker->SetNextHandler(recorder.get());
  int seen = 0;
  // Counts every error record reported, and checks it comes from this reader and carries the
  // source's URI.
  reader->OnError = [&](TXmlCustomReader* sender, const TDomError& error) {
    EXPECT_EQ(sender, reader.get());
    EXPECT_EQ(error.SourceUri(), u"file:///doc.xml");
    ++seen;
  };
  auto parse = [&](std::string_view text) {
    TMemoryStream stream(text.data(), static_cast<int64_t>(text.size()));
    TXmlInputSource source(&stream, u"", u"file:///doc.xml", 1024, nullptr, false, 0, 0, 0, 0, 1);
    recorder->Signals.clear();
    return reader->ParseDocument(&source);
  };
  // With no implementation, the mismatch stops reading. The checker is back in idle mode, which is
  // what lets the next document start.
  EXPECT_FALSE(parse("<a></b>"));
  EXPECT_EQ(seen, 1);
  EXPECT_EQ(checker->Mode(), wfIdle);
  EXPECT_TRUE(parse("<a/>"));
  EXPECT_EQ(recorder->Signals, (TSignals{"start", "<a", "/a", "end"}));

  TOwned<TDomImplementation> implementation(new TDomImplementation);
  reader->SetDOMImpl(implementation.get());
  // Only the end-tag mismatch is let through, so the first document completes and the NUL
  // reference still stops the second.
  implementation->OnError = [](void*, const TDomError& error, bool& go) {
    go = error.ErrorKind() == ekEndTagMismatch;
  };
  EXPECT_TRUE(parse("<a></b></a>"));
  EXPECT_FALSE(parse("<a>&#0;</a>"));
  // Once the implementation is freed, the reader's pointer to it is cleared and the mismatch is
  // fatal again.
  implementation.reset(); // the reader forgets a freed implementation
  EXPECT_EQ(reader->DOMImpl(), nullptr);
  EXPECT_FALSE(parse("<a></b></a>"));
}

// On its own, the checker starts idle and refuses a start-element signal that comes before any
// start-document signal.
TEST(WFTestHandler, RefusesSignalsOutOfPlace) {
  TOwned<TXmlWFTestHandler> checker(new TXmlWFTestHandler);
  TXmlStartElementSignal element(nullptr, nullptr);
  element.TagName = u"a";
  try {
    checker->ProcessSignal(element);
    FAIL() << "accepted in idle mode";
  } catch (const EParserException& error) {
    EXPECT_STREQ(error.what(), "Internal Parser Exception");
  }
  // Without a reader to report to, a fatal finding raises and a warning is dropped.
  TXmlStartDocumentSignal start(nullptr, nullptr);
  // After the start signal, the element named '1' reaches the name check.
  checker->ProcessSignal(start);
  element.TagName = u"1";
  try {
    checker->ProcessSignal(element);
    FAIL() << "bad name accepted";
  } catch (const EParserException& error) {
    EXPECT_STREQ(error.what(), "Signal Processing Exception");
  }
  EXPECT_NO_THROW(checker->ReportError(nullptr, {ekUnclosedInternalSubset, nullptr, {}, {}}));
}

// The rules of signals the document reader never sends this way; the DOM reader and the
// DTD reader do.
TEST(Signals, TestTheirOwnRules) {
  // Runs a signal's own check and returns the kind it finds, ekNone when the signal passes.
  auto faultOf = [](const TXmlSignal& signal) {
    TSignalFault fault;
    signal.TestWellformedness(fault);
    return fault.Kind;
  };
  TXmlCommentSignal comment(nullptr, nullptr);
  comment.Text = u"a-";
  EXPECT_EQ(faultOf(comment), ekCommentEndsWithHyphen);
  TXmlStartPrefixMappingSignal mapping(nullptr, nullptr);
  // 'xmlns' is accepted as a prefix only when bound to its own reserved URI. A prefix containing a
  // colon and a URI containing a space are refused, and an empty prefix passes.
  const std::tuple<std::u16string_view, std::u16string_view, int> mappings[] = {
      {u"p", u"urn:x", ekNone},
      {u"", u"urn:x", ekNone},
      {u"xmlns", u"urn:x", ekInvalidPrefix},
      {u"xmlns", u"http://www.w3.org/2000/xmlns/", ekNone},
      {u"a:b", u"urn:x", ekInvalidPrefix},
      {u"p", u"a b", ekInvalidNamespaceUri},
  };
  for (const auto& [prefix, uri, kind] : mappings) {
    mapping.MappedPrefix = prefix;
    mapping.MappedUri = uri;
    EXPECT_EQ(faultOf(mapping), kind);
  }
  TXmlStartDocumentSignal start(nullptr, nullptr);
  // The encoding name is checked before the version, so the version check is only reached once the
  // encoding is valid.
  start.DeclaredEncoding = u"1x";
  EXPECT_EQ(faultOf(start), ekInvalidEncodingName);
  start.DeclaredEncoding = u"UTF-8";
  start.DeclaredVersion = u"1 0";
  EXPECT_EQ(faultOf(start), ekInvalidVersion);
}

// The source strings live only inside this block, so after it ends the clone can only match if it
// holds its own copies.
TEST(Signals, ClonesOwnTheirTexts) {
  std::unique_ptr<TXmlSignal> clone;
  {
    const WideString name = u"a-rather-long-element-name";
    const WideString uri = u"file:///some/where/doc.xml";
    TXmlAttributeSignal attribute(nullptr, nullptr);
    attribute.AttrName = name;
    attribute.AttrValue = uri;
    clone = attribute.CloneSignal(nullptr);
  }
  const auto& copy = static_cast<const TXmlAttributeSignal&>(*clone);
  EXPECT_EQ(copy.AttrName, u"a-rather-long-element-name");
  EXPECT_EQ(copy.AttrValue, u"file:///some/where/doc.xml");
  // A signal built with null constructor arguments reports start line -1, and its clone keeps that
  // value.
  EXPECT_EQ(copy.StartLine(), -1);
}

} // namespace
} // namespace velmora::testing
