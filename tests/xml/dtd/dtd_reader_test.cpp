/*
 * Drives the standard DTD reader through ParseSubsetThroughChain, which returns a TParseRecord.
 * The record holds the signals that reached the handler chain as short strings, the error records,
 * whether the subset completed, and the files opened. Parameterized tables compare the declaration
 * signals of well-formed subsets, and the first error's kind, snippet and clue for broken ones,
 * with a flag per case choosing the external-subset options. The other tests cover the framing
 * signals, text declarations, duplicates, error locations, tolerant reading, parameter-entity
 * references in both subsets and in external files, and bounds on expansion depth, expanded text
 * and time. One test builds a reader by hand with a handler that throws, to see that an
 * unexplained stop still gets a record.
 */
#include "xml/dtd/dtd_reader.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>

#include "dom/parse_errors.h"
#include "dom/uri_rules.h"
#include "runtime/exceptions.h"
#include "runtime/streams.h"
#include "tests/support/temp_folder.h"
#include "tests/xml/signal_recorder.h"

namespace velmora::testing {
namespace {

using TSignals = std::vector<std::string>;

// The signals between the start of the subset and its end.
TSignals Declarations(const TParseRecord& record) {
  // With fewer than two signals the frame is missing, and slicing off both ends would run out of
  // range. The marker string makes the mismatch show in the failure output instead.
  if (record.Signals.size() < 2) {
    return {"(no frame)"};
  }
  // Drops the first signal (the subset's start) and the last (its "end" or "abort").
  return TSignals(record.Signals.begin() + 1, record.Signals.end() - 1);
}

// Reads the text as an external subset; all other options keep their defaults.
TSubsetOptions External() {
  TSubsetOptions options;
  options.External = true;
  return options;
}

// Turns off reading of external entities, so references to them are passed on unread, as the test
// of that case shows.
TSubsetOptions WithoutExternalEntities() {
  TSubsetOptions options;
  options.ReadExternal = false;
  return options;
}

struct TDeclarationCase {
  std::string_view Text;
  TSignals Signals;
  // When set, the case is read with External() instead of the default options.
  bool External = false;
};

void PrintTo(const TDeclarationCase& c, std::ostream* out) {
  *out << ::testing::PrintToString(std::string(c.Text));
}

class DtdDeclarations : public ::testing::TestWithParam<TDeclarationCase> {};

TEST_P(DtdDeclarations, ArriveAsSignalsWithTheirFields) {
  const TParseRecord record =
      ParseSubsetThroughChain(GetParam().Text, GetParam().External ? External() : TSubsetOptions());
  // A well-formed case must complete with no error record at all, not even a validity one.
  EXPECT_TRUE(record.Completed);
  EXPECT_EQ(record.Kinds(), std::vector<int>());
  EXPECT_EQ(Declarations(record), GetParam().Signals);
}

// The content spec is passed on as written, so "<!ELEMENT a\n ANY >" keeps the trailing space in
// "ANY ".
INSTANTIATE_TEST_SUITE_P(
    Elements, DtdDeclarations,
    ::testing::Values(TDeclarationCase{"<!ELEMENT a EMPTY>", {"E:a|EMPTY"}},
                      TDeclarationCase{"<!ELEMENT a\n ANY >", {"E:a|ANY "}},
                      TDeclarationCase{"<!ELEMENT a (#PCDATA|b)*>", {"E:a|(#PCDATA|b)*"}},
                      TDeclarationCase{"<!ELEMENT a (b,(c|d)+,e?)>", {"E:a|(b,(c|d)+,e?)"}}));

// Each attribute definition gives one signal, and an ATTLIST with no definitions gives none. The
// default value is passed on with its character references unexpanded, as "&#60;&amp;" shows.
// Enumerated values are joined by commas with their spaces dropped, so "( n | m )" gives "n,m".
INSTANTIATE_TEST_SUITE_P(
    AttributeLists, DtdDeclarations,
    ::testing::Values(TDeclarationCase{"<!ATTLIST a x (p|q) 'p' y CDATA #IMPLIED>",
                                       {"A:a|x|7|0|p|p,q", "A:a|y|0|2||"}},
                      TDeclarationCase{
                          "<!ATTLIST a b CDATA #REQUIRED c ID #IMPLIED d IDREF #IMPLIED\n"
                          " e IDREFS #IMPLIED f ENTITY #IMPLIED g ENTITIES #IMPLIED\n"
                          " h NMTOKEN #IMPLIED i NMTOKENS #IMPLIED j NOTATION ( n | m ) #IMPLIED\n"
                          " k ( u | v ) #FIXED \"u v\" l CDATA '&#60;&amp;'>",
                          {"A:a|b|0|3||", "A:a|c|2|2||", "A:a|d|3|2||", "A:a|e|4|2||",
                           "A:a|f|5|2||", "A:a|g|6|2||", "A:a|h|7|2||", "A:a|i|8|2||",
                           "A:a|j|1|2||n,m", "A:a|k|7|1|u v|u,v", "A:a|l|0|0|&#60;&amp;|"}},
                      TDeclarationCase{"<!ATTLIST a>", {}}, TDeclarationCase{"<!ATTLIST a >", {}}));

// A double quote inside a value arrives as "&#34;", while "&#37;" in a parameter entity's value is
// kept as written. Empty fields stay between their separators, so a SYSTEM entity gives
// "G:e|||e.xml|".
INSTANTIATE_TEST_SUITE_P(
    EntitiesAndNotations, DtdDeclarations,
    ::testing::Values(TDeclarationCase{"<!ENTITY e 'v\"w'>", {"G:e|v&#34;w|||"}},
                      TDeclarationCase{"<!ENTITY e \"\">", {"G:e||||"}},
                      TDeclarationCase{"<!ENTITY e SYSTEM 'e.xml'>", {"G:e|||e.xml|"}},
                      TDeclarationCase{"<!ENTITY e PUBLIC '-//A//B' \"e.xml\" NDATA gif >",
                                       {"G:e||-//A//B|e.xml|gif"}},
                      TDeclarationCase{"<!ENTITY % p 'x&#37;y'>", {"P:p|x&#37;y||"}},
                      TDeclarationCase{"<!ENTITY % p SYSTEM 'p.ent' >", {"P:p|||p.ent"}},
                      TDeclarationCase{"<!NOTATION n SYSTEM 'n'>", {"N:n||n"}},
                      TDeclarationCase{"<!NOTATION n PUBLIC 'p'>", {"N:n|p|"}},
                      TDeclarationCase{"<!NOTATION n PUBLIC 'p' 's' >", {"N:n|p|s"}}));

// A comment's text keeps its surrounding spaces, and a PI without data still ends with the
// separator.
INSTANTIATE_TEST_SUITE_P(CommentsAndPIs, DtdDeclarations,
                         ::testing::Values(TDeclarationCase{"<!-- c --> <?pi some data?><?t?>",
                                                            {"c: c ", "?pi|some data", "?t|"}}));

// References between declarations are read in both subsets (the text padded with a space
// at its end); inside declarations only in the external subset.
INSTANTIATE_TEST_SUITE_P(
    ParameterEntities, DtdDeclarations,
    ::testing::Values(
        TDeclarationCase{"<!ENTITY % d '<!ELEMENT a EMPTY>'> %d;",
                         {"P:d|<!ELEMENT a EMPTY>||", "pe", "E%:a|EMPTY"}},
        TDeclarationCase{
            "<!ENTITY % c '(a|b)'> <!ELEMENT e %c;>", {"P:c|(a|b)||", "pe", "E:e|(a|b) "}, true},
        TDeclarationCase{"<!ENTITY % n 'e'><!ENTITY % t 'CDATA'><!ATTLIST %n; x %t; #IMPLIED>",
                         {"P:n|e||", "P:t|CDATA||", "pe", "pe", "A:e|x|0|2||"},
                         true},
        TDeclarationCase{"<!ENTITY % v 'x\"'> <!ENTITY e 'a%v;b'>",
                         {"P:v|x&#34;||", "pe", "G:e|ax&#34;b|||"},
                         true}));

// An IGNORE section swallows nested pairs and quotes up to its own "]]>", so only b is declared in
// the second case. The keyword may come from a parameter entity, whose reference first gives its
// "pe" signal.
INSTANTIATE_TEST_SUITE_P(
    ConditionalSections, DtdDeclarations,
    ::testing::Values(
        TDeclarationCase{"<![INCLUDE[<!ELEMENT a ANY>]]>", {"E:a|ANY"}, true},
        TDeclarationCase{"<![ IGNORE [ <!ELEMENT a ANY> <![INCLUDE[ ]]> ' ]]> <!ELEMENT b ANY>",
                         {"E:b|ANY"},
                         true},
        TDeclarationCase{"<![INCLUDE[ <![IGNORE[ x ]]> <![INCLUDE[<!ELEMENT c EMPTY>]]> ]]>",
                         {"E:c|EMPTY"},
                         true},
        TDeclarationCase{"<!ENTITY % draft 'INCLUDE'> <![%draft;[<!ELEMENT d ANY>]]>",
                         {"P:draft|INCLUDE||", "pe", "E:d|ANY"},
                         true},
        // An entity's padding and the white space around its reference are one gap.
        TDeclarationCase{
            "<!ENTITY % e 'IGNORE'> <![ %e; [<!ELEMENT d ANY>]]>", {"P:e|IGNORE||", "pe"}, true},
        TDeclarationCase{
            "<!ENTITY % n 'd'> <!ELEMENT %n;  ANY>", {"P:n|d||", "pe", "E:d|ANY"}, true}));

struct TErrorCase {
  std::string_view Text;
  int Kind; // the first error
  std::string_view Snippet;
  // What the reader wanted at the failing spot, such as " " for missing white space or "<!ELEMENT"
  // for a misspelt keyword; often empty.
  std::string_view Clue;
  bool External = false;
};

void PrintTo(const TErrorCase& c, std::ostream* out) {
  *out << ::testing::PrintToString(std::string(c.Text));
}

class DtdErrors : public ::testing::TestWithParam<TErrorCase> {};

// Reading fails at the first error (a fatal one aborts it).
TEST_P(DtdErrors, AreReportedWithTheirKinds) {
  const TParseRecord record =
      ParseSubsetThroughChain(GetParam().Text, GetParam().External ? External() : TSubsetOptions());
  ASSERT_FALSE(record.Errors.empty());
  // A fatal error fails the reading; validity errors alone leave it complete.
  const std::vector<int> kinds = record.Kinds();
  // Completion must match the absence of fatal kinds among all records, not just the first, so
  // each case checks the severity split as well as the kind.
  EXPECT_EQ(record.Completed, std::none_of(kinds.begin(), kinds.end(), [](int kind) {
              return SeverityOf(static_cast<TXmlErrorType>(kind)) == svFatal;
            }));
  EXPECT_EQ(record.Errors[0].Kind, GetParam().Kind);
  EXPECT_EQ(record.Errors[0].Snippet, std::string(GetParam().Snippet));
  EXPECT_EQ(record.Errors[0].Clue, std::string(GetParam().Clue));
}

// A missing gap before the content spec, as in "<!ELEMENT a(b)>", and a spec missing outright both
// give " " as clue. A content-model fault keeps the kind and snippet the model checker gives.
INSTANTIATE_TEST_SUITE_P(
    Elements, DtdErrors,
    ::testing::Values(TErrorCase{"<!ELEMENT 1a EMPTY>", ekInvalidElementDeclName, "1a", ""},
                      TErrorCase{"<!ELEMENT a (b|)>", ekInvalidContentModel, ")", ""},
                      TErrorCase{"<!ELEMENT a (b) ANY>", ekMisplacedAny, "ANY", ""},
                      TErrorCase{"<!ELEMENT a>", ekInvalidElementDecl, "", " "},
                      TErrorCase{"<!ELEMENT a(b)>", ekInvalidElementDecl, "", " "},
                      TErrorCase{"<!ELEMENT a EMPTY", ekInvalidElementDecl, "", ""},
                      TErrorCase{"<!ELEMENT a <!-- c --> EMPTY>", ekInvalidElementDecl, "", ""},
                      TErrorCase{"<!ELEMNT a EMPTY>", ekInvalidElementDeclStart, "", "<!ELEMENT"}));

// Structural faults share one kind with no snippet, while bad names, tokens and values get their
// own kinds with the offending text. A default value is held to the rules of attribute values, so
// '<', a reference without ';' and "&#0;" are refused.
INSTANTIATE_TEST_SUITE_P(
    AttributeLists, DtdErrors,
    ::testing::Values(
        TErrorCase{"<!ATTLIST 1a b CDATA #IMPLIED>", ekInvalidAttlistElementType, "", ""},
        TErrorCase{"<!ATTLIST a b CDATA>", ekInvalidAttlistDecl, "", ""},
        TErrorCase{"<!ATTLIST a b FOO #IMPLIED>", ekInvalidAttlistDecl, "", ""},
        TErrorCase{"<!ATTLIST a b (x|) #IMPLIED>", ekInvalidAttlistDecl, "", ""},
        TErrorCase{"<!ATTLIST a b (x)#IMPLIED>", ekInvalidAttlistDecl, "", ""},
        TErrorCase{"<!ATTLIST a b NOTATION(x) #IMPLIED>", ekInvalidAttlistDecl, "", ""},
        TErrorCase{"<!ATTLIST a b CDATA #FIXED>", ekInvalidAttlistDecl, "", ""},
        TErrorCase{"<!ATTLIST a b CDATA 'x'c CDATA #IMPLIED>", ekInvalidAttlistDecl, "", ""},
        TErrorCase{"<!ATTLIST a b CDATA 'x>", ekInvalidLiteral, "", "'"},
        TErrorCase{"<!ATTLIST a'b' CDATA #IMPLIED>", ekInvalidAttlistDecl, "", ""},
        TErrorCase{"<!ATTLIST a b (x y) #IMPLIED>", ekInvalidEnumToken, "x y", ""},
        TErrorCase{"<!ATTLIST a b NOTATION (1x) #IMPLIED>", ekInvalidNotationToken, "1x", ""},
        TErrorCase{"<!ATTLIST a 1b CDATA #IMPLIED>", ekInvalidAttDefName, "1b", ""},
        TErrorCase{"<!ATTLIST a b CDATA '<'>", ekLessThanInAttributeValue, "<", ""},
        TErrorCase{"<!ATTLIST a b CDATA '&x'>", ekEntityRefWithoutSemicolon, "&x", ""},
        TErrorCase{"<!ATTLIST a b CDATA '&#0;'>", ekInvalidCharRef, "&#0;", ""},
        TErrorCase{"<!ATTLST a b CDATA #IMPLIED>", ekInvalidAttlistStart, "", "<!ATTLIST"}));

// '%' in a general entity's value is refused with the whole value as snippet, as for "a%b". For a
// parameter entity, a bad name and a bad character reference both fall under ekInvalidPEDecl. "%p"
// with no space after '%' is read as a general entity's name.
INSTANTIATE_TEST_SUITE_P(
    EntitiesAndNotations, DtdErrors,
    ::testing::Values(TErrorCase{"<!ENTITY 1e 'v'>", ekInvalidEntityDeclName, "1e", ""},
                      TErrorCase{"<!ENTITY e '%'>", ekInvalidEntityValue, "%", ""},
                      TErrorCase{"<!ENTITY e 'a%b'>", ekInvalidEntityValue, "a%b", ""},
                      TErrorCase{"<!ENTITY e 'v' SYSTEM 'x'>", ekInvalidEntityDecl, "", ""},
                      TErrorCase{"<!ENTITY e SYSTEM 'a' NDATA 1n>", ekInvalidNDataName, "1n", ""},
                      TErrorCase{"<!ENTITY e SYSTEM 'a'NDATA n>", ekInvalidEntityDecl, "", ""},
                      TErrorCase{"<!ENTITY e PUBLIC 'a{' 'b'>", ekInvalidEntityDecl, "", ""},
                      TErrorCase{"<!ENTITY e SYSTEM>", ekInvalidEntityDecl, "", " "},
                      TErrorCase{"<!ENTITY % p SYSTEM 'a' NDATA n>", ekInvalidPEDecl, "", ""},
                      TErrorCase{"<!ENTITY % 1p 'x'>", ekInvalidPEDecl, "", ""},
                      TErrorCase{"<!ENTITY % p '&#0;'>", ekInvalidPEDecl, "", ""},
                      TErrorCase{"<!ENTITY %p 'x'>", ekInvalidEntityDeclName, "%p", ""},
                      TErrorCase{"<!ENTTY e 'v'>", ekInvalidEntityDeclStart, "", "<!ENTITY"},
                      TErrorCase{"<!NOTATION 1n SYSTEM 'n'>", ekInvalidNotationDeclName, "1n", ""},
                      TErrorCase{"<!NOTATION n 'x'>", ekInvalidNotationDecl, "", ""},
                      TErrorCase{"<!NOTATION n PUBLIC 'p''s'>", ekInvalidNotationDecl, "", " "},
                      TErrorCase{"<!NOTATON n SYSTEM 'x'>", ekInvalidNotationDeclStart, "",
                                 "<!NOTATION"}));

// Text between declarations that is not white space, like the trailing "x", fails as an unknown
// markup declaration. "xml" is refused as a PI target, the clue of an unclosed PI is "?>", and
// "--->" counts as a double hyphen.
INSTANTIATE_TEST_SUITE_P(
    Markup, DtdErrors,
    ::testing::Values(TErrorCase{"<!FOO>", ekInvalidMarkupDecl, "", ""},
                      TErrorCase{"<!ELEMENT a EMPTY> x", ekInvalidMarkupDecl, "", ""},
                      TErrorCase{"<?xml x?>", ekInvalidPITarget, "xml", ""},
                      TErrorCase{"<?pi'x'?>", ekMissingWhitespace, "", " "},
                      TErrorCase{"<?pi x", ekUnclosedPI, "", "?>"},
                      TErrorCase{"<!-- a -- b -->", ekDoubleHyphenInComment, "", ">"},
                      TErrorCase{"<!-- a --->", ekDoubleHyphenInComment, "", ">"}));

// The external cases at the end check that a group or declaration begun in an entity's text is
// closed in that same text. They also check that an undeclared reference inside an entity value is
// reported by name.
INSTANTIATE_TEST_SUITE_P(
    ParameterEntities, DtdErrors,
    ::testing::Values(
        // Each record names the entity it is about.
        TErrorCase{"<!ENTITY % p 'CDATA'><!ATTLIST a b %p; #IMPLIED>", ekPERefInMarkup, "p", ""},
        TErrorCase{"<!ENTITY % v 'x'><!ENTITY e '%v;'>", ekPERefInMarkup, "v", ""},
        // Nor inside an internal entity referenced between declarations.
        TErrorCase{"<!ENTITY % v 'x'><!ENTITY % d \"<!ENTITY e '&#37;v;'>\"> %d;", ekPERefInMarkup,
                   "v", ""},
        TErrorCase{"<!ENTITY % d '<!ELEMENT a'> %d; EMPTY>", ekPEEndsInMarkup, "d", ""},
        TErrorCase{"%u;", ekUndeclaredPE, "u", ""}, TErrorCase{"%1;", ekInvalidPEName, "1", ""},
        TErrorCase{"<!ENTITY % a '&#37;a;'> %a;", ekRecursiveEntity, "a", ""},
        TErrorCase{"<!ENTITY % a '&#37;b;'><!ENTITY % b ' &#37;a;'> %a;", ekRecursiveEntity, "a",
                   ""},
        TErrorCase{"<!ENTITY % e SYSTEM 'missing.ent'> %e;", ekResourceNotFound, "e", ""},
        TErrorCase{"<!ENTITY % c '(a'> <!ELEMENT e %c;)>", ekGroupPENesting, "", "", true},
        TErrorCase{"<!ENTITY % c 'a EMPTY>'> <!ELEMENT %c;", ekDeclPENesting, "", "", true},
        TErrorCase{"<!ENTITY % v 'x'> <!ENTITY e '%w;'>", ekUndeclaredPE, "w", "", true}));

// Conditional sections are refused in the internal subset. In external ones, a stray "]]>", an
// unknown keyword or a missing '[' fails. Unclosed INCLUDE and IGNORE sections get different
// kinds, both with "]]>" as clue. The "<![", its '[' and its "]]>" must not be split across an
// entity boundary.
INSTANTIATE_TEST_SUITE_P(
    ConditionalSections, DtdErrors,
    ::testing::Values(
        TErrorCase{"<![INCLUDE[ ]]>", ekCondSectInIntSubset, "", ""},
        TErrorCase{"]]>", ekInvalidCondSect, "", "", true},
        TErrorCase{"<![INCLUDE[ <!ELEMENT a ANY>", ekUnclosedCondSect, "", "]]>", true},
        TErrorCase{"<![IGNORE[ <!ELEMENT a ANY>", ekInvalidCondSect, "", "]]>", true},
        TErrorCase{"<![FOO[ ]]>", ekInvalidCondSect, "", "", true},
        TErrorCase{"<![INCLUDE x ]]>", ekInvalidCondSect, "", "[", true},
        TErrorCase{"<!ENTITY % s '<![INCLUDE['> %s; ]]>", ekCondSectPENesting, "", "]]>", true},
        TErrorCase{"<!ENTITY % s 'INCLUDE['> <![%s; ]]>", ekCondSectPENesting, "", "[", true}));

// A handler that fails on entity declarations, as a model could.
class TFailingHandler final : public TXmlCustomHandler {
public:
  void ProcessSignal(TXmlSignal& signal) override {
    // Only entity declarations throw, so the element declaration on the first line passes and the
    // failure falls on the second.
    if (signal.Kind() == skEntityDeclaration) {
      throw EConvertError("no room for it");
    }
  }
};

// A subset that ends by an exception that no record explains gets a record of its own:
// reading never fails without saying why and where.
TEST(DtdReader, ReportsAnExceptionThatEndsTheSubset) {
  TOwned<TXmlStandardDtdReader> reader(new TXmlStandardDtdReader);
  TOwned<TFailingHandler> failing(new TFailingHandler);
  reader->SetNextHandler(failing.get());
  std::vector<TRecordedError> records;
  // Collects every error the reader reports, so the count below shows exactly one record is made.
  reader->OnError = [&](TXmlCustomReader*, const TDomError& error) {
    records.push_back({error.ErrorKind(), WideToUtf8(error.Snippet()), WideToUtf8(error.Clue()),
                       error.StartLine(), error.StartColumn(), error.EndLine(), error.EndColumn()});
  };
  const std::string text = "<!ELEMENT a ANY>\n  <!ENTITY e 'v'>";
  TMemoryStream stream(text.data(), static_cast<int64_t>(text.size()));
  TXmlSimpleInputSource source(&stream, u"", u"file:///dtd/doc.dtd", 1024, nullptr, 0, 0, 0, 0, 1);
  EXPECT_FALSE(reader->ParseInternalSubset(&source, sdUnspecified, false));
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].Kind, ekInvalidEntityDecl);
  EXPECT_EQ(records[0].Clue, "no room for it");
  EXPECT_EQ(records[0].StartLine, 2);
  EXPECT_EQ(records[0].StartColumn, 3);
}

TEST(DtdReader, FramesEachSubsetWithItsStartAndEnd) {
  // Even a subset of one space is framed by a start signal naming the document URI and by "end".
  // The number after the URI changes when standalone is set.
  const TParseRecord internal = ParseSubsetThroughChain(" ");
  EXPECT_EQ(internal.Signals, (TSignals{"int:file:///dtd/doc.dtd|2", "end"}));
  TSubsetOptions standalone;
  standalone.Standalone = sdYes;
  EXPECT_EQ(ParseSubsetThroughChain("", standalone).Signals.front(), "int:file:///dtd/doc.dtd|0");
  // The start of an external subset carries the text declaration's encoding and version, and the
  // text declaration gives no signal of its own.
  const TParseRecord external =
      ParseSubsetThroughChain("<?xml version='1.0' encoding='UTF-8'?><!ELEMENT a ANY>", External());
  EXPECT_TRUE(external.Completed);
  EXPECT_EQ(external.Signals, (TSignals{"ext:file:///dtd/doc.dtd||UTF-8|1.0", "E:a|ANY", "end"}));
  // A fatal error stops the subset: the chain is told it was aborted.
  const TParseRecord aborted = ParseSubsetThroughChain("<!ELEMENT a ANY> <!FOO> <!ELEMENT b ANY>");
  EXPECT_FALSE(aborted.Completed);
  // The declaration before the fatal error is still passed on, nothing after it is, and "abort"
  // takes the place of "end".
  EXPECT_EQ(aborted.Signals, (TSignals{"int:file:///dtd/doc.dtd|2", "E:a|ANY", "abort"}));
}

TEST(DtdReader, RefusesExternalSubsetsWithoutATextDeclarationOfVersionOne) {
  // A text declaration needs an encoding and may not carry standalone, and a version other than
  // 1.0 gets its own kind. Each case fails the subset with exactly one record and an abort.
  for (const auto& [text, kind] : std::vector<std::pair<std::string_view, int>>{
           {"<?xml version='1.1' encoding='UTF-8'?>", ekUnsupportedVersion},
           {"<?xml version='1.0' encoding='UTF-8' standalone='yes'?>", ekInvalidTextDeclaration},
           {"<?xml version='1.0'?>", ekInvalidTextDeclaration},
           {"<?xml ?>", ekInvalidTextDeclaration}}) {
    const TParseRecord record = ParseSubsetThroughChain(text, External());
    EXPECT_FALSE(record.Completed) << text;
    EXPECT_EQ(record.Kinds(), std::vector<int>{kind}) << text;
    EXPECT_EQ(record.Signals.back(), "abort") << text;
  }
  // Without white space after "<?xml" it is a processing instruction.
  const TParseRecord instruction = ParseSubsetThroughChain("<?xml-stylesheet href='x'?>", External());
  EXPECT_TRUE(instruction.Completed);
  EXPECT_EQ(instruction.Kinds(), std::vector<int>());
}

TEST(DtdReader, WarnsOfASecondAttlistForAnElementTypeAndKeepsIt) {
  const TParseRecord record = ParseSubsetThroughChain(
      "<!ATTLIST a x CDATA #IMPLIED><!ATTLIST b x CDATA #IMPLIED><!ATTLIST a y CDATA #IMPLIED>");
  EXPECT_TRUE(record.Completed);
  // The second ATTLIST for a gives only a warning naming the element, and all three declarations
  // are still passed on.
  ASSERT_EQ(record.Kinds(), std::vector<int>{ekDuplicateAttlist});
  EXPECT_EQ(record.Errors[0].Snippet, "a");
  EXPECT_EQ(Declarations(record), (TSignals{"A:a|x|0|2||", "A:b|x|0|2||", "A:a|y|0|2||"}));
}

TEST(DtdReader, KeepsTheFirstDeclarationOfAParameterEntity) {
  const TParseRecord record =
      ParseSubsetThroughChain("<!ENTITY % p 'a'><!ENTITY % p 'b'><!ENTITY e '%p;'>", External());
  EXPECT_TRUE(record.Completed);
  EXPECT_EQ(record.Kinds(), std::vector<int>{ekDuplicatePEDecl});
  // g's value takes p from the first declaration, "a", so the second did not replace it.
  EXPECT_EQ(Declarations(record).back(), "G:e|a|||");
}

// A declaration's location runs from its "<!" to its ">".
TEST(DtdReader, LocatesADeclarationFromItsStart) {
  const TParseRecord record = ParseSubsetThroughChain("\n  <!ELEMENT 1a\n EMPTY>");
  ASSERT_EQ(record.Kinds(), std::vector<int>{ekInvalidElementDeclName});
  EXPECT_EQ(record.Errors[0].StartLine, 2);
  EXPECT_EQ(record.Errors[0].StartColumn, 3);
  EXPECT_EQ(record.Errors[0].EndLine, 3);
  EXPECT_EQ(record.Errors[0].EndColumn, 7);
}

TEST(DtdReader, ReadsOnAfterErrorsWhenTheHandlersSaySo) {
  TSubsetOptions tolerant;
  tolerant.Tolerant = true;
  // Tolerant reading goes on after each error, yet the record still counts as not completed, and
  // the bad element declaration sends no signal.
  const TParseRecord record =
      ParseSubsetThroughChain("<!ELEMENT 1a ANY><!FOO><!ELEMENT b ANY>", tolerant);
  EXPECT_FALSE(record.Completed);
  // "<!F", "OO" and ">" each start no declaration.
  EXPECT_EQ(record.Kinds(), (std::vector<int>{ekInvalidElementDeclName, ekInvalidMarkupDecl,
                                              ekInvalidMarkupDecl, ekInvalidMarkupDecl}));
  EXPECT_EQ(Declarations(record), (TSignals{"E:b|ANY"}));
}

// A declaration that an error (not a fatal one) stops is skipped to its ">": what follows
// it is read as before, and the subset is read to its end.
TEST(DtdReader, SkipsTheRestOfADeclarationThatAnErrorStopped) {
  const TParseRecord record = ParseSubsetThroughChain(
      "<!ELEMENT a (b|%u;)> <!ENTITY e 'x%u;y'> <!ELEMENT c ANY>", External());
  EXPECT_TRUE(record.Completed);
  // Each undeclared %u; is reported and sends its "pe" signal, and the declaration holding it, a
  // or e, is dropped. c is still read.
  EXPECT_EQ(record.Kinds(), (std::vector<int>{ekUndeclaredPE, ekUndeclaredPE}));
  EXPECT_EQ(Declarations(record), (TSignals{"pe", "pe", "E:c|ANY"}));
}

// How references to parameter entities are treated in the internal subset, with and
// without external entities, and in external ones.
TEST(DtdReader, PassesUnreadReferencesOnWithoutExternalEntities) {
  // With external entities off, neither the undeclared reference nor the external one is an error.
  // Each is passed on as "pe" followed by '%' and its name, and no file is opened.
  const TParseRecord record = ParseSubsetThroughChain(
      "%u; <!ENTITY % x SYSTEM 'x.ent'> %x; <!ELEMENT a ANY>", WithoutExternalEntities());
  EXPECT_TRUE(record.Completed);
  EXPECT_EQ(record.Kinds(), std::vector<int>());
  EXPECT_EQ(Declarations(record), (TSignals{"pe", "%u", "P:x|||x.ent", "pe", "%x", "E:a|ANY"}));
  EXPECT_EQ(record.Opened, TSignals());
}

TEST(DtdReader, ReadsExternalParameterEntitiesBetweenDeclarations) {
  TSubsetOptions options;
  // The file begins with a text declaration that has only an encoding, which is accepted here.
  options.Files["file:///dtd/x.ent"] =
      "<?xml encoding='UTF-8'?><!ENTITY % c '(a)'><!ELEMENT e %c;>"
      "<!ENTITY % v 'x'><!ENTITY g '%v;'><![INCLUDE[<!ELEMENT f ANY>]]>";
  const TParseRecord record =
      ParseSubsetThroughChain("<!ENTITY % x SYSTEM 'x.ent'> %x; %x;", options);
  EXPECT_TRUE(record.Completed);
  // Reading x twice declares c and v again, with one warning each. Element and general-entity
  // declarations read from the file arrive marked with '%' ("E%:", "G%:"), and the reference to c
  // inside the file sends its own "pe".
  EXPECT_EQ(record.Kinds(), std::vector<int>({ekDuplicatePEDecl, ekDuplicatePEDecl}));
  EXPECT_EQ(Declarations(record),
            (TSignals{"P:x|||x.ent", "pe", "P:c|(a)||", "pe", "E%:e|(a) ", "P:v|x||", "pe",
                      "G%:g|x|||", "E%:f|ANY", "pe", "P:c|(a)||", "pe", "E%:e|(a) ", "P:v|x||",
                      "pe", "G%:g|x|||", "E%:f|ANY"}));
  // The text is loaded once.
  EXPECT_EQ(record.Opened, TSignals{"file:///dtd/x.ent"});
}

#ifndef _WIN32 // named pipes in the file system
// A parameter entity whose text cannot be read: a pipe or a device is never opened, so the
// read cannot hang.
TEST(DtdReader, RefusesParameterEntitiesThatAreNoRegularFiles) {
  TTempFolder folder;
  // A FIFO with no writer: opening it for reading blocks, so the test would hang instead of
  // failing if the reader opened it.
  ASSERT_EQ(::mkfifo(folder.File("pipe").c_str(), 0600), 0);
  // The URI is built from the temporary path, so the entity's system literal resolves to the pipe.
  const std::string uri = fileNameToUri(folder.File("pipe"));
  const TParseRecord record =
      ParseSubsetThroughChain("<!ENTITY % p SYSTEM '" + uri + "'> %p;", TSubsetOptions());
  EXPECT_FALSE(record.Completed);
  EXPECT_EQ(record.Kinds(), std::vector<int>{ekResourceNotFound});
}
#endif

// Expansion ends: nesting is bounded, and so is the text produced per subset, however the
// references multiply.
TEST(DtdReader, BoundsTheDepthOfParameterEntities) {
  std::string text;
  for (int i = 0; i < 100; ++i) {
    // Builds p0 to p99, each referring to the next through "&#37;", which stands for '%' in the
    // value. p100 is empty, so there is no cycle, only a chain 101 deep.
    text += "<!ENTITY % p" + std::to_string(i) + " '&#37;p" + std::to_string(i + 1) + ";'>";
  }
  text += "<!ENTITY % p100 ''> %p0;";
  const TParseRecord record = ParseSubsetThroughChain(text);
  // The depth bound reports the chain with the recursion kind even though no entity repeats.
  EXPECT_EQ(record.Kinds(), std::vector<int>{ekRecursiveEntity});
}

// Ten levels of parameter entities, each referring ten times to the one below.
std::string TenfoldEntities(const std::string& reference, const std::string& bottom) {
  // a0 holds bottom and each higher level holds ten references to the one below. a9 therefore
  // expands to 10^9 copies of bottom, which is 10^10 characters for a ten-character bottom.
  std::string text = "<!ENTITY % a0 '" + bottom + "'>";
  for (int level = 1; level < 10; ++level) {
    std::string references;
    for (int i = 0; i < 10; ++i) {
      references += reference + std::to_string(level - 1) + ";";
    }
    text += "<!ENTITY % a" + std::to_string(level) + " '" + references + "'>";
  }
  return text;
}

TEST(DtdReader, BoundsTheTextThatParameterEntitiesExpandTo) {
  const auto started = std::chrono::steady_clock::now();
  // In entity values of the external subset.
  const TParseRecord values =
      ParseSubsetThroughChain(TenfoldEntities("%a", "xxxxxxxxxx"), External());
  ASSERT_EQ(values.Kinds(), std::vector<int>{ekRecursiveEntity});
  EXPECT_EQ(values.Errors[0].Clue, "Parameter-entity expansion limit reached.");
  // Between declarations of the internal subset.
  const TParseRecord between = ParseSubsetThroughChain(TenfoldEntities("&#37;a", " ") + " %a9;");
  ASSERT_EQ(between.Kinds(), std::vector<int>{ekRecursiveEntity});
  EXPECT_EQ(between.Errors[0].Clue, "Parameter-entity expansion limit reached.");
  // Unbounded, the expansion would run for hours; a bound this loose holds on a busy
  // machine under the sanitizers (about 4 s there when idle).
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(60));
}

// Large inputs are read in time linear in their size: many definitions in one ATTLIST,
// many declarations, deeply nested conditional sections.
TEST(DtdReader, ReadsLargeSubsetsInLinearTime) {
  constexpr int kCount = 100000;
  std::string attlist = "<!ATTLIST a";
  for (int i = 0; i < kCount; ++i) {
    attlist += " x" + std::to_string(i) + " CDATA #IMPLIED";
  }
  attlist += ">";
  // One ATTLIST with kCount definitions must give kCount signals.
  const TParseRecord definitions = ParseSubsetThroughChain(attlist);
  EXPECT_TRUE(definitions.Completed);
  EXPECT_EQ(Declarations(definitions).size(), size_t{kCount});

  std::string declarations;
  for (int i = 0; i < kCount; ++i) {
    // kCount empty ATTLISTs give no signals, only a completed reading.
    declarations += "<!ATTLIST a>";
  }
  EXPECT_TRUE(ParseSubsetThroughChain(declarations).Completed);

  std::string sections;
  for (int i = 0; i < kCount; ++i) {
    sections += "<![INCLUDE[";
  }
  sections += "<!ELEMENT a ANY>";
  for (int i = 0; i < kCount; ++i) {
    sections += "]]>";
  }
  // kCount nested INCLUDE sections around one declaration must still yield exactly that
  // declaration.
  const TParseRecord nested = ParseSubsetThroughChain(sections, External());
  EXPECT_TRUE(nested.Completed);
  EXPECT_EQ(Declarations(nested), TSignals{"E:a|ANY"});
}

} // namespace
} // namespace velmora::testing
