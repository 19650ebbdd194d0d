// What the reader accepts and what it refuses, told by the records it gives: documents
// whose DOCTYPE holds comments, PIs and literals that look like their own ends; PIs whose
// target begins with "xml"; content models that are not well-formed; and problems of the
// declarations that only make a document invalid.

#include <gtest/gtest.h>

#include <map>

#include "dom/document.h"
#include "dom/other_nodes.h"
#include "dom/parse_errors.h"
#include "runtime/streams.h"
#include "xml/input/resource_resolvers.h"
#include "xml/parser/dom_builder.h"
#include "xml/parser/xml_to_dom_parser.h"
#include "xml/signals/error_texts.h"
#include "xml/validation/dtd_validation_agent.h"
#include "xml/validation/plain_document.h"

namespace velmora::testing {
namespace {

struct TReadingCase {
  std::string_view Text;
  bool Accepted;
  // One line per record: "severity kind line:column: message".
  std::string_view Records;
};

void PrintTo(const TReadingCase& c, std::ostream* out) {
  *out << ::testing::PrintToString(std::string(c.Text));
}

// External subsets the documents name, served from memory.
const std::map<std::u16string, std::string_view> kExternalFiles = {
    {u"file:///dtd/decl-nesting.dtd", "<!ENTITY % c 'e EMPTY>'> <!ELEMENT %c;"},
    {u"file:///dtd/group-nesting.dtd", "<!ENTITY % g '(a'> <!ELEMENT e %g;)> <!ELEMENT a EMPTY>"},
    {u"file:///dtd/section-nesting.dtd", "<!ENTITY % c '<![INCLUDE['> %c; <!ELEMENT e ANY> ]]>"},
};

// A document read as the parser reads it, the external subset with it when readExternal
// (then as validation reads it), every record written down.
class TReading {
public:
  TReading(std::string_view text, bool readExternal) {
    FParser->SetDOMImpl(FImplementation.get());
    FImplementation->SetResourceResolver(FResolver.get());
    FResolver->OnResolveResource = [](TComponent*, std::u16string_view, std::u16string_view,
                                      WideString&, WideString& systemId,
                                      std::unique_ptr<TStream>& stream, bool&) {
      const auto file = kExternalFiles.find(systemId);
      if (file != kExternalFiles.end()) {
        stream = std::make_unique<TMemoryStream>(file->second.data(),
                                                 static_cast<int64_t>(file->second.size()));
      }
    };
    if (readExternal) {
      FParser->Builder()->SetDocTypeDeclTreatment(dtCheckValidity);
    }
    FImplementation->OnError = [this](void*, const TDomError& error, bool&) {
      Records += NarrowString(SeverityName(error.ErrorKind())) + " " +
                 std::to_string(error.ErrorKind()) + " " + std::to_string(error.StartLine()) +
                 ":" + std::to_string(error.StartColumn()) + ": " + ErrorMessage(error) + "\n";
    };
    try {
      Document = FParser->ParseString(text, u"file:///dtd/doc.xml", nullptr, false);
    } catch (const Exception&) {
      Document = nullptr;
    }
  }
  ~TReading() {
    if (Document) {
      Document->Free();
    }
  }
  TReading(const TReading&) = delete;
  TReading& operator=(const TReading&) = delete;

  TDomDocument* Document = nullptr;
  NarrowString Records;

private:
  TOwned<TDomImplementation> FImplementation{new TDomImplementation};
  TOwned<TStandardResourceResolver> FResolver{new TStandardResourceResolver};
  TOwned<TXmlToDomParser> FParser{new TXmlToDomParser};
};

void ExpectReading(const TReadingCase& c, bool readExternal) {
  const TReading reading(c.Text, readExternal);
  EXPECT_EQ(reading.Document != nullptr, c.Accepted);
  EXPECT_EQ(reading.Records, c.Records);
}

// The DOCTYPE token and the split of its text agree on where each comment, PI and literal
// of the internal subset ends: the characters that open one do not also close it.
class DoctypeScanning : public ::testing::TestWithParam<TReadingCase> {};

TEST_P(DoctypeScanning, CommentsPIsAndLiteralsEndWhereXmlEndsThem) {
  ExpectReading(GetParam(), false);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DoctypeScanning,
    ::testing::Values(
        // The comment's text is ">]><a>".
        TReadingCase{"<!DOCTYPE a [<!-->]><a>-->]><a/>", true, ""},
        TReadingCase{"<!DOCTYPE a [<!---->]><a/>", true, ""},
        TReadingCase{"<!DOCTYPE a [<!-- ]> --><?p ]> ?><!ENTITY e ']>'>]><a>&e;</a>", true, ""},
        // The comment's text is "->]><a>": after it only an end tag remains.
        TReadingCase{"<!DOCTYPE a [<!--->]><a>-->]></a>", false,
                     "fatal 79 1:32: end tag 'a' does not match the open element\n"},
        TReadingCase{"<!DOCTYPE a [<?>]><a>?>]></a>", false,
                     "fatal 80 1:14: white space expected\n"},
        // The comment or PI runs to the end: so does the DOCTYPE.
        TReadingCase{"<!DOCTYPE a [<!--->]><a/>", false, "fatal 94 1:10: DOCTYPE not closed\n"},
        TReadingCase{"<!DOCTYPE a [<?>]><a/>", false, "fatal 94 1:10: DOCTYPE not closed\n"},
        TReadingCase{"<!DOCTYPE a [<!-- a -- b -->]><a/>", false,
                     "fatal 93 1:14: comment not closed by '-->'\n"}));

// Only "<?xml" and white space begin a declaration.
class XmlNamedPIs : public ::testing::TestWithParam<TReadingCase> {};

TEST_P(XmlNamedPIs, AreDeclarationsOnlyWithWhiteSpaceAfterXml) {
  ExpectReading(GetParam(), false);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, XmlNamedPIs,
    ::testing::Values(
        TReadingCase{"<?xml-stylesheet href=\"a\"?><a/>", true, ""},
        TReadingCase{"<?xmlfoo?>\n<a/>", true, ""},
        TReadingCase{"\xEF\xBB\xBF<?xml-stylesheet href='a'?><a/>", true, ""},
        TReadingCase{"<?xml\tversion='1.0'?><a/>", true, ""},
        TReadingCase{"<?xml\nversion='1.0'?><a/>", true, ""},
        TReadingCase{"<?xml?><a/>", false,
                     "fatal 66 1:3: 'xml' is not allowed as processing instruction target\n"},
        TReadingCase{"<?XML version='1.0'?><a/>", false,
                     "fatal 66 1:3: 'XML' is not allowed as processing instruction target\n"},
        TReadingCase{"<?xml-stylesheet?><?xml version='1.0'?><a/>", false,
                     "fatal 66 1:21: 'xml' is not allowed as processing instruction target\n"},
        TReadingCase{"<?xml", false, "fatal 97 1:3: the input ends inside a processing "
                                     "instruction\n"},
        TReadingCase{"<?xml ?><a/>", false, "fatal 71 1:1: malformed XML declaration\n"}));

TEST(XmlNamedPIs, BecomeProcessingInstructionNodes) {
  const TReading reading("<?xml-stylesheet href=\"a\"?><a/>", false);
  ASSERT_NE(reading.Document, nullptr);
  const TDomNode* first = reading.Document->firstChild();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->nodeType(), nkProcessingInstruction);
  EXPECT_EQ(first->nodeName(), u"xml-stylesheet");
  EXPECT_EQ(first->nodeValue(), u"href=\"a\"");
}

// A content model that is not one of XML's productions makes the document not
// well-formed.
class MalformedContentModels : public ::testing::TestWithParam<TReadingCase> {};

TEST_P(MalformedContentModels, RefuseTheDocument) {
  ExpectReading(GetParam(), false);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedContentModels,
    ::testing::Values(
        TReadingCase{"<!DOCTYPE e [<!ELEMENT e (a,a)^>]><e/>", false,
                     "fatal 109 1:14: unexpected '^' in a content model\n"},
        TReadingCase{"<!DOCTYPE e [<!ELEMENT e (#pcdata)*>]><e/>", false,
                     "fatal 109 1:14: unexpected '#' in a content model\n"},
        TReadingCase{"<!DOCTYPE e [<!ELEMENT e (#CDATA)>]><e/>", false,
                     "fatal 109 1:14: unexpected '#' in a content model\n"},
        TReadingCase{"<!DOCTYPE e [\n<!ELEMENT e (a | -b)>]><e/>", false,
                     "fatal 109 2:1: unexpected '-' in a content model\n"},
        TReadingCase{"<!DOCTYPE e [<!ELEMENT e (#PCDATA|a)*><!ELEMENT a (e?,a*)>]><e/>", true,
                     ""}));

// A second declaration of an element type or a notation, parameter entities nested across
// declarations, groups or conditional sections, and an external subset that cannot be
// opened are validity errors: a reader that does not validate reports them and loads the
// document; validation finds the document invalid.
struct TValidityCase {
  TReadingCase Reading;
  bool ReadExternal;
};

void PrintTo(const TValidityCase& c, std::ostream* out) {
  PrintTo(c.Reading, out);
}

class DeclarationValidityErrors : public ::testing::TestWithParam<TValidityCase> {};

TEST_P(DeclarationValidityErrors, AreReportedAndTheDocumentLoads) {
  ExpectReading(GetParam().Reading, GetParam().ReadExternal);
}

TEST_P(DeclarationValidityErrors, MakeTheDocumentInvalid) {
  TReading reading(GetParam().Reading.Text, GetParam().ReadExternal);
  ASSERT_NE(reading.Document, nullptr);
  reading.Records.clear();
  EXPECT_FALSE(reading.Document->validationAgent().ValidateDocument(etReplace));
  // What the reading reported, validation does not report again.
  for (const char* kind : {" 8 ", " 13 ", " 27 ", " 28 ", " 29 ", " 40 "}) {
    EXPECT_EQ(reading.Records.find(kind), NarrowString::npos) << reading.Records;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DeclarationValidityErrors,
    ::testing::Values(
        TValidityCase{{"<!DOCTYPE e [<!ELEMENT e ANY><!ELEMENT e EMPTY>]><e/>", true,
                       "error 8 1:30: element 'e' is declared again\n"},
                      false},
        TValidityCase{{"<!DOCTYPE e [<!ELEMENT e ANY><!ELEMENT e EMPTY>]><e/>", true,
                       "error 8 1:30: element 'e' is declared again\n"},
                      true},
        TValidityCase{{"<!DOCTYPE e [<!ELEMENT e EMPTY><!NOTATION n SYSTEM 'x'>"
                       "<!NOTATION n SYSTEM 'y'>]><e/>",
                       true, "error 13 1:56: notation 'n' is declared again\n"},
                      false},
        TValidityCase{{"<!DOCTYPE e SYSTEM 'decl-nesting.dtd'><e/>", true,
                       "error 28 1:36: declaration ends in another parameter entity\n"},
                      true},
        TValidityCase{{"<!DOCTYPE e SYSTEM 'group-nesting.dtd'><e/>", true,
                       "error 29 1:20: parenthesis closed in another parameter entity\n"},
                      true},
        TValidityCase{{"<!DOCTYPE e SYSTEM 'section-nesting.dtd'><e/>", true,
                       "error 27 1:50: conditional section and its ']]>' lie in different "
                       "parameter entities\n"},
                      true},
        TValidityCase{{"<!DOCTYPE e SYSTEM 'none.dtd'><e/>", true,
                       "error 40 -1:-1: external subset 'none.dtd' cannot be opened (File "
#ifdef _WIN32
                       "\"Z:\\dtd\\none.dtd\" not found.)\n"},
#else
                       "\"/dtd/none.dtd\" not found.)\n"},
#endif
                      true}));

} // namespace
} // namespace velmora::testing
