// Loading files, streams and texts into XPath documents.

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "docservice/document_service.h"
#include "dom/dom_exceptions.h"
#include "dom/element.h"
#include "dom/node_lists.h"
#include "dom/other_nodes.h"
#include "dom/parse_errors.h"
#include "runtime/exceptions.h"
#include "runtime/files.h"
#include "runtime/streams.h"
#include "tests/support/temp_folder.h"
#include "xml/parser/xml_to_dom_parser.h"
#include "xml/signals/error_texts.h"
#include "xml/validation/plain_document.h"
#include "xpath/xpath_document.h"

#ifndef _WIN32
#include <unistd.h>
#endif

namespace velmora {
namespace {

// A compact picture of a tree: elements as <name a="v">...</name> (with {uri} after a
// namespaced name), comments <!--x-->, CDATA sections [x], processing instructions <?t d?>.
void Draw(const TDomNode* node, NarrowString& out) {
  switch (node->nodeType()) {
  case nkElement: {
    out += "<" + WideToUtf8(node->nodeName());
    if (!node->namespaceURI().empty()) {
      out += "{" + WideToUtf8(node->namespaceURI()) + "}";
    }
    for (const TCustomOwnedNode* item : static_cast<const TDomElement*>(node)->attributeItems()) {
      const auto* attr = static_cast<const TDomAttr*>(item);
      out += " " + WideToUtf8(attr->nodeName()) + "=\"" + WideToUtf8(attr->nodeValue()) + "\"";
    }
    out += ">";
    for (const TDomNode* child = node->firstChild(); child; child = child->nextSibling()) {
      Draw(child, out);
    }
    out += "</" + WideToUtf8(node->nodeName()) + ">";
    return;
  }
  case nkText:
    out += WideToUtf8(node->nodeValue());
    return;
  case nkCDATASection:
    out += "[" + WideToUtf8(node->nodeValue()) + "]";
    return;
  case nkComment:
    out += "<!--" + WideToUtf8(node->nodeValue()) + "-->";
    return;
  case nkProcessingInstruction:
    out += "<?" + WideToUtf8(node->nodeName()) + " " + WideToUtf8(node->nodeValue()) + "?>";
    return;
  default:
    out += "#" + std::to_string(node->nodeType());
  }
}

NarrowString Picture(const TDomDocumentXPath* document) {
  NarrowString out;
  for (const TDomNode* child = document->firstChild(); child; child = child->nextSibling()) {
    Draw(child, out);
  }
  return out;
}

class DocumentLoaderTest : public ::testing::Test {
protected:
  ~DocumentLoaderTest() override { FService->Free(); }

  int DocumentCount() { return FService->documents()->length(); }

  // What a load of text gives: the picture of the document, or "!" and the message.
  NarrowString Load(std::string_view text, TParserType parserType = ptXml) {
    const int before = DocumentCount();
    try {
      TDomDocumentXPath* document = FService->LoadFromText(NarrowString(text), parserType);
      EXPECT_EQ(DocumentCount(), before + 1);
      return Picture(document);
    } catch (const Exception& failure) {
      EXPECT_EQ(DocumentCount(), before) << "a failed load keeps no document";
      return NarrowString("!") + failure.what();
    }
  }

  TvxDomImplementation* FService = new TvxDomImplementation;
};

struct TLoadCase {
  const char* Name;
  std::string_view Text;
  const char* Expected;
};

void PrintTo(const TLoadCase& loadCase, std::ostream* out) {
  *out << loadCase.Name;
}

class LoadTextTest : public DocumentLoaderTest, public ::testing::WithParamInterface<TLoadCase> {};

TEST_P(LoadTextTest, GivesTheDocumentOrFails) {
  EXPECT_EQ(Load(GetParam().Text), GetParam().Expected);
}

const TLoadCase kLoadCases[] = {
    {"CommentsCDataAndInstructionsStay",
     "<?xml version='1.0'?><a>x<!--c--><![CDATA[<y>]]><?p d?></a>", "<a>x<!--c-->[<y>]<?p d?></a>"},
    {"PredefinedEntitiesBecomeText", "<a n='A&amp;B'>1 &lt; 2 &#65;</a>",
     "<a n=\"A&amp;B\">1 < 2 A</a>"},
    {"DoctypeIsLeftOutAndTheRestCopied",
     "<!DOCTYPE Data [<!ELEMENT Data ANY>]><!--before--><Data><Folder name='A'/></Data>",
     "<!--before--><Data><Folder name=\"A\"></Folder></Data>"},
    {"DeclaredPrefixesCopyWithTheirNamespace",
     "<p:a xmlns:p='urn:p' p:x='1' xml:lang='de'><b xmlns='urn:d'/></p:a>",
     "<p:a{urn:p} xmlns:p=\"urn:p\" p:x=\"1\" xml:lang=\"de\"><b xmlns=\"urn:d\"></b></p:a>"},
    {"EncodingDeclarationDecodesTheBytes",
     "<?xml version='1.0' encoding='ISO-8859-1'?><a>J\xF6rg</a>", "<a>J\xC3\xB6rg</a>"},
    {"Utf16WithByteOrderMark", std::string_view("\xFF\xFE<\0a\0/\0>\0", 10), "<a></a>"},
    {"EmptyText", "", "!Empty string."},
    {"NotWellFormed", "<a><b></a>", "!Parser error."},
    {"NoDocumentElement", "<?xml version='1.0'?>", "!Parser error."},
    // The XPath document cannot hold these as they stand: the load fails rather than hand
    // out the part copied before them.
    {"UndeclaredElementPrefix", "<Data><Folder/><p:Folder/></Data>", "!Parser error."},
    {"UndeclaredAttributePrefix", "<Data><Folder p:name='x'/></Data>", "!Parser error."},
    // Declared entities are replayed as their content; an undeclared one fails.
    {"ReferencesToDeclaredEntities",
     "<!DOCTYPE a [<!ENTITY co 'ACME'><!ENTITY b '<b>&co;</b>'>]><a n='&co; &amp; Co'>&co;&b;</a>",
     "<a n=\"ACME &amp; Co\">ACME<b>ACME</b></a>"},
    {"ReferenceToAnUndeclaredEntity", "<a>&u;</a>", "!Parser error."},
    {"UndeclaredEntityInAnAttribute", "<a n='&u;'/>", "!Parser error."},
    // Read in one pass: values by their declared type, references by their content.
    {"ValuesNormalizedByTheirDeclaredTypeWithoutDefaults",
     "<!DOCTYPE a [<!ATTLIST a t NMTOKENS #IMPLIED c CDATA #IMPLIED d CDATA 'x'>]>"
     "<a t=' u\t  v ' c=' u  v '/>",
     "<a t=\"u v\" c=\" u  v \"></a>"},
    {"EmptyEntityAddsNothing", "<!DOCTYPE a [<!ENTITY e ''>]><a>x&e;y</a>", "<a>xy</a>"},
    {"ElementsOfEntitiesTakeTheNamespacesInScope",
     "<!DOCTYPE a [<!ENTITY e '<p:b p:c=\"&#38;#9;\"/>'>]><a xmlns:p='urn:p'>&e;&e;</a>",
     "<a xmlns:p=\"urn:p\"><p:b{urn:p} p:c=\"&#x9;\"></p:b><p:b{urn:p} p:c=\"&#x9;\"></p:b></a>"},
    {"MalformedReplacementText", "<!DOCTYPE a [<!ENTITY e '<b>'>]><a>&e;</a>", "!Parser error."},
    {"DoctypeInAReplacementText", "<!DOCTYPE a [<!ENTITY e '<!DOCTYPE x>'>]><a>&e;</a>",
     "!Parser error."},
    {"RecursiveEntities", "<!DOCTYPE a [<!ENTITY e '&f;'><!ENTITY f 'x&e;'>]><a>&e;</a>",
     "!Parser error."},
    // Nothing external is read: such content would be missing.
    {"ExternalEntity", "<!DOCTYPE a [<!ENTITY e SYSTEM 'e.xml'>]><a>&e;</a>", "!Parser error."},
    {"EntityOfAnUnreadExternalSubset", "<!DOCTYPE a SYSTEM 'a.dtd'><a>&e;</a>", "!Parser error."},
    // Declarations that only make the document invalid do not refuse it.
    {"ElementDeclaredTwice", "<!DOCTYPE a [<!ELEMENT a ANY><!ELEMENT a EMPTY>]><a>x</a>",
     "<a>x</a>"},
    {"NotationDeclaredTwice", "<!DOCTYPE a [<!NOTATION n SYSTEM 'x'><!NOTATION n SYSTEM 'y'>]><a/>",
     "<a></a>"},
    {"MalformedContentModel", "<!DOCTYPE a [<!ELEMENT a (#CDATA)>]><a/>", "!Parser error."},
    {"XmlNamedInstructionFirst", "<?xml-stylesheet href='s.css'?><a/>",
     "<?xml-stylesheet href='s.css'?><a></a>"},
};

INSTANTIATE_TEST_SUITE_P(Texts, LoadTextTest, ::testing::ValuesIn(kLoadCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// Large elements are released from the parsed document while the copy goes on.
TEST_F(DocumentLoaderTest, LargeDocumentsCopyCompletely) {
  NarrowString text = "<Data>";
  NarrowString expected = "<Data>";
  for (int folder = 0; folder < 3; ++folder) {
    text += "<Folder>";
    expected += "<Folder>";
    for (int contact = 0; contact < 1500; ++contact) {
      const NarrowString n = std::to_string(folder) + "." + std::to_string(contact);
      text += "<Contact n='" + n + "'>" + n + "<!--c--><b/></Contact>";
      expected += "<Contact n=\"" + n + "\">" + n + "<!--c--><b></b></Contact>";
    }
    text += "</Folder>";
    expected += "</Folder>";
  }
  EXPECT_EQ(Load(text + "</Data>"), expected + "</Data>");
}

// What a reference that cannot be replaced reports, and IDs declared in the DTD.
TEST_F(DocumentLoaderTest, DeclarationsAreUsedAsTheDocumentIsRead) {
  std::vector<std::pair<int, NarrowString>> reports;
  FService->OnError = [&](void*, const TDomError& error, bool&) {
    reports.emplace_back(error.ErrorKind(), WideToUtf8(error.Clue()));
  };
  const auto failsWith = [&](const NarrowString& text) {
    reports.clear();
    EXPECT_EQ(Load(text), "!Parser error.") << text;
    return reports.empty() ? -1 : reports.back().first;
  };
  EXPECT_EQ(failsWith("<!DOCTYPE a [<!ENTITY e SYSTEM 'e.xml'>]><a>&e;</a>"), ekResourceNotFound);
  EXPECT_EQ(failsWith("<!DOCTYPE a SYSTEM 'a.dtd'><a>&e;</a>"), ekUndeclaredEntity);
  // A billion laughs stop at the budget of the document.
  NarrowString laughs = "<!DOCTYPE a [<!ENTITY e0 'ha'>";
  for (int i = 1; i <= 30; ++i) {
    laughs += "<!ENTITY e" + std::to_string(i) + " '&e" + std::to_string(i - 1) + ";&e" +
              std::to_string(i - 1) + ";'>";
  }
  EXPECT_EQ(failsWith(laughs + "]><a>&e30;</a>"), ekRecursiveEntity);
  EXPECT_EQ(reports.back().second, "expansion limit reached");
  // Repeated references: the nodes an expansion made earn no allowance for the next one.
  NarrowString repeated = "<!DOCTYPE a [<!ENTITY x0 '<x/><x/><x/><x/><x/><x/><x/><x/><x/><x/>'>";
  for (int i = 1; i <= 4; ++i) {
    const NarrowString inner = "&x" + std::to_string(i - 1) + ";";
    NarrowString ten;
    for (int j = 0; j < 10; ++j) {
      ten += inner;
    }
    repeated += "<!ENTITY x" + std::to_string(i) + " '" + ten + "'>";
  }
  EXPECT_EQ(failsWith(repeated + "]><a>&x4;&x4;&x4;</a>"), ekRecursiveEntity);
  // References nested past the deepest allowed.
  NarrowString deep = "<!DOCTYPE a [<!ENTITY e0 'x'>";
  for (int i = 1; i <= 300; ++i) {
    deep += "<!ENTITY e" + std::to_string(i) + " '&e" + std::to_string(i - 1) + ";'>";
  }
  EXPECT_EQ(failsWith(deep + "]><a>&e300;</a>"), ekRecursiveEntity);
  EXPECT_EQ(Load(deep + "]><a>&e250;</a>"), "<a>x</a>");

  TDomDocumentXPath* document = FService->LoadFromText(
      "<!DOCTYPE a [<!ATTLIST b i ID #IMPLIED><!ENTITY e '<b i=\" k2 \"/>'>]>"
      "<a><b i=' k1'/>&e;</a>",
      ptXml);
  ASSERT_NE(document->getElementById(u"k1"), nullptr);
  EXPECT_EQ(document->getElementById(u"k2"), document->documentElement()->lastChild());
}

// External parsed entities are read only when the service is asked to, relative to the
// file; a reference to one that is not read fails the load with a record that names it.
TEST_F(DocumentLoaderTest, ExternalEntitiesAreReadOnlyWhenAsked) {
  testing::TTempFolder folder;
  folder.WriteFile("part.txt", "hello <b>bold</b>");
  folder.WriteFile("doc.xml", "<!DOCTYPE a [<!ENTITY e SYSTEM 'part.txt'>]><a>&e;</a>");
  folder.WriteFile("missing.xml", "<!DOCTYPE a [<!ENTITY e SYSTEM 'none.txt'>]>\n<a>&e;</a>");
  folder.WriteFile("inner.xml",
                   "<!DOCTYPE a [<!ENTITY e SYSTEM 'none.txt'><!ENTITY o 'x&e;'>]><a>&o;</a>");
  NarrowString records;
  FService->OnError = [&](void*, const TDomError& error, bool&) {
    records += NarrowString(SeverityName(error.ErrorKind())) + " " +
               std::to_string(error.ErrorKind()) + " " + std::to_string(error.StartLine()) + ":" +
               std::to_string(error.StartColumn()) + ": " + ErrorMessage(error) + "\n";
  };
  const auto load = [&](const char* name) {
    records.clear();
    try {
      return Picture(FService->LoadFromFile(folder.File(name), ptXml)) + records;
    } catch (const Exception& failure) {
      return NarrowString("!") + failure.what() + "\n" + records;
    }
  };
  const NarrowString notFound =
      "(File \"" + ExpandFileName(folder.File("none.txt")) + "\" not found.)";
  const struct {
    const char* File;
    bool ReadsExternal;
    NarrowString Expected;
  } cases[] = {
      {"doc.xml", false,
       "!Parser error.\nfatal 148 1:49: external entity 'e' was not read (reading external "
       "entities is off)\n"},
      {"doc.xml", true, "<a>hello <b>bold</b></a>"},
      {"missing.xml", true, "!Parser error.\nfatal 148 2:5: external entity 'e' was not read " +
                                notFound + "\n"},
      // The entity named is the one not read, also inside the content of another.
      {"inner.xml", true, "!Parser error.\nfatal 148 1:67: external entity 'e' was not read " +
                              notFound + "\n"},
  };
  for (const auto& c : cases) {
    FService->SetReadsExternal(c.ReadsExternal);
    EXPECT_EQ(load(c.File), c.Expected) << c.File << " " << c.ReadsExternal;
  }
}

// Two services, each loading and querying its documents on a thread of its own: they share
// nothing that either changes (a probe runs this under ThreadSanitizer).
TEST(DocumentLoaderThreads, TwoServicesLoadAndQueryAtOnce) {
  const auto work = [](int seed, NarrowString& found) {
    NarrowString text = "<!DOCTYPE Data [<!ENTITY s 'Seed " + std::to_string(seed) + "'>]><Data>";
    for (int i = 0; i < 20000 + seed; ++i) {
      text += "<Contact n='" + std::to_string(i) + "'><Name>&s;</Name></Contact>";
    }
    auto* service = new TvxDomImplementation;
    for (int round = 0; round < 3; ++round) {
      TDomDocumentXPath* document = service->LoadFromText(text + "</Data>", ptXml);
      const std::unique_ptr<TDomNodeList> contacts =
          service->SelectDocumentNodes(document, u"//Contact[Name]");
      found += std::to_string(contacts ? contacts->length() : 0) + " " +
               service->JoinedValue(document, nullptr, u"(//Name)[last()]", "").AsString() + ";";
    }
    service->Free();
  };
  NarrowString first;
  NarrowString second;
  std::thread one(work, 0, std::ref(first));
  std::thread two(work, 1, std::ref(second));
  one.join();
  two.join();
  EXPECT_EQ(first, "20000 Seed 0;20000 Seed 0;20000 Seed 0;");
  EXPECT_EQ(second, "20001 Seed 1;20001 Seed 1;20001 Seed 1;");
}

TEST_F(DocumentLoaderTest, ParserTypesOtherThanXmlAndHtmlAreNotSupported) {
  EXPECT_EQ(Load("<a/>", static_cast<TParserType>(7)), "!Not supported error: 7");
  EXPECT_EQ(FService->LastSource(), "<a/>");
}

// A page as they come (unclosed and misnested tags, text beyond Latin-1, a form split by a
// table) is cleaned into XML, loaded, and answers the converter's kind of queries.
TEST_F(DocumentLoaderTest, HtmlPagesAreCleanedAndAnswerQueries) {
  const std::string_view page =
      "<!DOCTYPE html><html><head><title>Kontakte &ndash; \xD0\x9C\xD0\xB8\xD1\x80</title>"
      "<body><h1>Liste<table><tr><td><form action=/send><input name=q value=\"Anna\">"
      "</td><td><a href='tel:+49301234'>Anna <b>Schmidt</a></form></td></tr></table>"
      "<ul><li>eins<li>zwei &amp; drei</ul>";
  if (!THtmlToXml::Available()) {
    EXPECT_EQ(Load(page, ptHtml), "!Not supported error: ptHtml");
    return;
  }
  TDomDocumentXPath* document = FService->LoadFromText(NarrowString(page), ptHtml);
  EXPECT_NE(FService->LastXmlSource(), FService->LastSource());
  EXPECT_TRUE(FService->LastXmlSource().starts_with("<?xml"));
  // In the narrow encoding of the platform (Windows-1252 has no Cyrillic letters).
  EXPECT_EQ(FService->JoinedValue(document, nullptr, u"/html/head/title", "").AsString(),
            WideToNarrow(u"Kontakte \u2013 \u041C\u0438\u0440"));
  EXPECT_EQ(FService->JoinedValue(document, nullptr, u"//li", "|").AsString(), "eins|zwei & drei");
  EXPECT_EQ(FService->JoinedValue(document, nullptr, u"//a/@href", "").AsString(), "tel:+49301234");
  EXPECT_EQ(FService->JoinedValue(document, nullptr, u"//input/@value", "").AsString(), "Anna");
  std::unique_ptr<TDomNodeList> forms = FService->SelectDocumentNodes(document, u"//form");
  ASSERT_NE(forms, nullptr);
  EXPECT_EQ(forms->length(), 1);
}

TEST_F(DocumentLoaderTest, BeforeParseMayReplaceTheTextOrTheTypeOrFail) {
  FService->OnBeforeParse = [](NarrowString& text, TParserType&) { text = "<b>" + text + "</b>"; };
  EXPECT_EQ(Load("x"), "<b>x</b>");
  EXPECT_EQ(FService->LastSource(), "<b>x</b>");
  EXPECT_EQ(FService->LastXmlSource(), "<b>x</b>");

  FService->OnBeforeParse = [](NarrowString&, TParserType& type) {
    type = static_cast<TParserType>(7);
  };
  EXPECT_EQ(Load("<a/>"), "!Not supported error: 7");
  EXPECT_EQ(FService->LastSource(), "<a/>");
  EXPECT_EQ(FService->LastXmlSource(), "<b>x</b>") << "the text last handed to the parser";

  // Whatever the load made before the handler ran is freed (the sanitizer sees leaks).
  FService->OnBeforeParse = [](NarrowString&, TParserType&) { throw EConvertError("refused"); };
  EXPECT_EQ(Load("<a/>"), "!refused");
  EXPECT_EQ(FService->ComponentCount(), 1) << "only the resource resolver stays";
}

TEST_F(DocumentLoaderTest, FilesLoadIntoDistinctDocumentsThatTheServiceKeeps) {
  testing::TTempFolder folder;
  folder.WriteFile("Mobius.lmc", "<Data><Folder name='A'/></Data>");
  TDomDocumentXPath* first = FService->LoadFromFile(folder.File("Mobius.lmc"), ptXml);
  TDomDocumentXPath* second = FService->LoadFromFile(folder.File("Mobius.lmc"), ptXml);
  EXPECT_NE(first, second);
  EXPECT_EQ(Picture(second), "<Data><Folder name=\"A\"></Folder></Data>");
  EXPECT_EQ(DocumentCount(), 2);
  EXPECT_EQ(FService->documents()->item(1), second);

  try {
    FService->LoadFromFile(folder.File("missing.lmc"), ptXml);
    ADD_FAILURE() << "a missing file loaded";
  } catch (const EFOpenError& failure) {
    EXPECT_EQ(NarrowString(failure.what()),
              "Datei " + folder.File("missing.lmc") +
                  " kann nicht geöffnet werden. Das System kann die angegebene Datei nicht finden");
  }
  folder.WriteFile("empty.lmc", "");
  EXPECT_THROW(FService->LoadFromFile(folder.File("empty.lmc"), ptXml), EAccessViolation);
  EXPECT_EQ(DocumentCount(), 2);
}

// A file is parsed as it is read, in buffers; its text is read again only when asked for.
TEST_F(DocumentLoaderTest, FilesAreReadInBuffersAndTheirTextWhenAskedFor) {
  testing::TTempFolder folder;
  NarrowString items;
  for (int i = 0; i < 20000; ++i) {
    // Two-byte characters fall across the boundaries of the buffers.
    items += "<F n='" + std::to_string(i) + "'>\xC3\xA9&amp;</F>";
  }
  for (const NarrowString& text :
       {"<Data>" + items + "</Data>",
        "<!DOCTYPE Data [<!ENTITY e 'x'>]><Data>&e;" + items + "</Data>"}) {
    folder.WriteFile("big.lmc", text);
    const NarrowString fromFile = Picture(FService->LoadFromFile(folder.File("big.lmc"), ptXml));
    EXPECT_EQ(FService->LastSource(), text);
    EXPECT_EQ(FService->LastXmlSource(), text);
    EXPECT_EQ(fromFile, Picture(FService->LoadFromText(text, ptXml)));
  }
  // A file that changed since its load no longer holds the text of the load.
  folder.WriteFile("changing.lmc", "<a/>");
  FService->LoadFromFile(folder.File("changing.lmc"), ptXml);
  folder.WriteFile("changing.lmc", "<b>other</b>");
  EXPECT_THROW(FService->LastSource(), EReadError);
  // The text of the last load, asked for after the next has begun to be read from a file.
  FService->LoadFromText("<a/>", ptXml);
  folder.WriteFile("small.lmc", "<b/>");
  FService->LoadFromFile(folder.File("small.lmc"), ptXml);
  EXPECT_EQ(FService->LastSource(), "<b/>");
  EXPECT_EQ(FService->LastXmlSource(), "<b/>");
}

// A file's load reports its progress buffer by buffer; a failure raised there ends the load
// and nothing is kept.
TEST_F(DocumentLoaderTest, LoadsFromFilesReportTheirProgressAndEndWhereItRaises) {
  testing::TTempFolder folder;
  NarrowString text = "<Data>";
  while (text.size() < 300000) {
    text += "<F n='" + std::to_string(text.size()) + "'/>";
  }
  text += "</Data>";
  folder.WriteFile("big.lmc", text);
  const auto total = static_cast<int64_t>(text.size());
  std::vector<int64_t> reads;
  FService->OnLoadProgress = [&](int64_t read, int64_t size) {
    EXPECT_EQ(size, total);
    reads.push_back(read);
  };
  ASSERT_NE(FService->LoadFromFile(folder.File("big.lmc"), ptXml), nullptr);
  ASSERT_GE(reads.size(), 4u);
  EXPECT_TRUE(std::is_sorted(reads.begin(), reads.end()));
  EXPECT_EQ(reads.back(), total);

  const int documents = FService->documents()->length();
  FService->OnLoadProgress = [](int64_t read, int64_t) {
    if (read > 100000) {
      throw EAbort("stopped");
    }
  };
  EXPECT_THROW(FService->LoadFromFile(folder.File("big.lmc"), ptXml), EAbort);
  EXPECT_EQ(FService->documents()->length(), documents);
}

// A stream that promises more bytes than it has.
class TShortStream : public TMemoryStream {
public:
  using TMemoryStream::TMemoryStream;
  int64_t Size() override { return TMemoryStream::Size() + 1; }
};

TEST_F(DocumentLoaderTest, StreamsAreReadFromTheirPositionToTheirEnd) {
  const std::string_view bytes = "junk<a>1</a>";
  TMemoryStream stream(bytes.data(), static_cast<int64_t>(bytes.size()));
  stream.SetPosition(4);
  EXPECT_EQ(Picture(FService->LoadFromStream(stream, ptXml)), "<a>1</a>");
  EXPECT_EQ(FService->LastSource(), "<a>1</a>");

  TShortStream shortStream(bytes.data(), static_cast<int64_t>(bytes.size()));
  try {
    FService->LoadFromStream(shortStream, ptXml);
    ADD_FAILURE() << "a short stream loaded";
  } catch (const EReadError& failure) {
    EXPECT_STREQ(failure.what(), "Stream-Lesefehler");
  }
}

#ifndef _WIN32
// A pipe has no size and no position: it is read to its end, by the service and by the
// parser alike. The pipe is opened by name, as a shell passes <(command).
TEST_F(DocumentLoaderTest, PipesAreReadToTheirEnd) {
  const std::string text = "<Data>" + std::string(30000, ' ') + "<Folder name='A'/></Data>";
  const auto pipeNamed = [&text](int(&ends)[2]) {
    EXPECT_EQ(::pipe(ends), 0);
    EXPECT_EQ(::write(ends[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
    ::close(ends[1]);
    return "/proc/self/fd/" + std::to_string(ends[0]);
  };
  int ends[2];
  TDomDocumentXPath* document = FService->LoadFromFile(pipeNamed(ends), ptXml);
  ::close(ends[0]);
  EXPECT_EQ(Picture(document),
            "<Data>" + std::string(30000, ' ') + "<Folder name=\"A\"></Folder></Data>");

  TOwned<TXmlToDomParser> parser(new TXmlToDomParser);
  parser->SetDOMImpl(FService);
  TDomDocument* parsed = parser->ParseFile(pipeNamed(ends));
  ::close(ends[0]);
  ASSERT_NE(parsed, nullptr);
  EXPECT_EQ(parsed->documentElement()->lastChild()->nodeName(), u"Folder");
  parsed->Free();
}
#endif

} // namespace
} // namespace velmora
