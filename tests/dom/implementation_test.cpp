/*
 * Tests of the DOM implementation object, which the documents share. Without a handler it turns a
 * parse error into a go-on-or-stop answer; an OnError handler can override that answer, and nested
 * suspend calls mute the handler. It loads external entity text through a standard resource
 * resolver that it holds by pointer. The tests also check how a document without a document type
 * answers questions about attribute types, content models, IDs and entity expansion. A fixture
 * writes files into a temporary folder and passes their file URIs to LoadExternalText, which
 * reports an error code and a text through out-parameters.
 */
#include "dom/dom_implementation.h"
#include "dom/parse_errors.h"
#include "dom/uri_rules.h"
#include "tests/dom/dom_fixture.h"
#include "tests/support/temp_folder.h"
#include "xml/input/external_text.h"
#include "xml/input/resource_resolvers.h"
#include "xml/validation/dtd_validation_agent.h"

namespace velmora::testing {
namespace {

// Without a handler the answer follows the error kind: the fatal one stops (false) and the others
// go on (true). A null error is refused with an exception rather than being read as any kind.
TEST(DomImplementationErrors, FatalStopsUnlessTheHandlerDecidesOtherwise) {
  TOwned<TDomImplementation> implementation(new TDomImplementation);
  const TDomError fatal(ekEndTagMismatch);
  const TDomError warning(ekUnclosedInternalSubset);
  const TDomError validity(static_cast<TXmlErrorType>(20));
  EXPECT_FALSE(implementation->handleError(nullptr, &fatal));
  EXPECT_TRUE(implementation->handleError(nullptr, &warning));
  EXPECT_TRUE(implementation->handleError(nullptr, &validity));
  try {
    implementation->handleError(nullptr, nullptr);
    FAIL() << "none accepted";
  } catch (const ENot_Supported_Err& error) {
    EXPECT_STREQ(error.what(), "Not supported error.");
  }
  int reporter = 0;
  int calls = 0;
  // The handler receives the default answer in go, which is false for the fatal kind, and may flip
  // it. The sender given to handleError arrives unchanged.
  implementation->OnError = [&](void* sender, const TDomError& error, bool& go) {
    EXPECT_EQ(sender, &reporter);
    EXPECT_FALSE(go);
    EXPECT_EQ(error.ErrorKind(), ekEndTagMismatch);
    go = true;
    ++calls;
  };
  EXPECT_TRUE(implementation->handleError(&reporter, &fatal));
  // Suspensions nest as a count: two suspends need two resumes before the handler is asked again.
  // So the second handleError falls back to the default false, and calls ends at 2.
  implementation->suspendErrorEvents();
  implementation->suspendErrorEvents();
  implementation->resumeErrorEvents();
  EXPECT_FALSE(implementation->handleError(&reporter, &fatal)); // still suspended once
  implementation->resumeErrorEvents();
  EXPECT_TRUE(implementation->handleError(&reporter, &fatal));
  EXPECT_EQ(calls, 2);
}

class ExternalTextTest : public ::testing::Test {
protected:
  // The resolver is created with the implementation and then registered with it. The resolver test
  // relies on this pairing to see the implementation drop its pointer once the resolver is freed.
  void SetUp() override {
    FResolver = new TStandardResourceResolver(FImplementation.get());
    FImplementation->SetResourceResolver(FResolver);
  }

  // Writes the bytes to a file and loads them through the file URI, then returns the code and the
  // text. Both out-parameters start with values no successful load yields, so a load that left
  // them untouched fails the comparison.
  std::pair<int, WideString> Load(const NarrowString& name, std::string_view bytes) {
    FFolder.WriteFile(name, bytes);
    auto code = static_cast<TXmlErrorType>(255); // none of the kinds
    WideString text = u"junk";
    LoadExternalText(*FImplementation, NarrowToWide(fileNameToUri(FFolder.File(name))), u"", code,
                                      text, u"");
    return {code, text};
  }

  TTempFolder FFolder;
  TOwned<TDomImplementation> FImplementation{new TDomImplementation};
  TStandardResourceResolver* FResolver = nullptr;
};

// The cases cover an entity with no declaration read as UTF-8, an encoding named in a text
// declaration, and an XML declaration with standalone, refused as a text declaration. They also
// cover an empty declaration, a processing instruction whose target only starts with xml, an
// unsupported version, an unknown encoding, a UTF-16 byte order mark that contradicts the declared
// UTF-8, and an invalid UTF-8 sequence.
TEST_F(ExternalTextTest, ReadsEntitiesWithTheirTextDeclarations) {
  EXPECT_EQ(Load("plain.ent", "caf\xC3\xA9 & more"),
            (std::pair<int, WideString>{0, u"café & more"}));
  EXPECT_EQ(Load("latin.ent", "<?xml encoding='ISO-8859-1'?>caf\xE9"),
            (std::pair<int, WideString>{0, u"café"}));
  EXPECT_EQ(Load("both.ent", "<?xml version='1.0' encoding='UTF-8'?>x"),
            (std::pair<int, WideString>{0, u"x"}));
  EXPECT_EQ(Load("xmldecl.ent", "<?xml version='1.0' standalone='yes'?>x").first,
            ekInvalidTextDeclaration);
  EXPECT_EQ(Load("bad.ent", "<?xml ?>").first, ekInvalidTextDeclaration);
  // Without white space after "<?xml" it is no declaration but the text's first PI.
  EXPECT_EQ(Load("pi.ent", "<?xml-stylesheet href='a'?>"),
            (std::pair<int, WideString>{0, u"<?xml-stylesheet href='a'?>"}));
  EXPECT_EQ(Load("v11.ent", "<?xml version='1.1' encoding='UTF-8'?>x").first, ekUnsupportedVersion);
  EXPECT_EQ(Load("unknown.ent", "<?xml encoding='x-unknown-42'?>x").first, ekEncodingNotSupported);
  EXPECT_EQ(Load("mismatch.ent",
                 "\xFF\xFE<\0?\0x\0m\0l\0 \0e\0n\0c\0o\0d\0i\0n\0g\0=\0'\0U\0T\0F\0-\0"
                 "8\0'\0?\0>\0"),
            (std::pair<int, WideString>{ekInputEncodingError, u""}));
  const auto broken = Load("broken.ent", "ok\xC3(");
  EXPECT_EQ(broken.first, ekUnreadableExternalEntity);
  EXPECT_EQ(broken.second, u"");
  auto code = static_cast<TXmlErrorType>(255); // none of the kinds
  WideString text;
  // This time the URI goes in the last argument and the first is left empty; a file that does not
  // exist is reported as not found.
  LoadExternalText(*FImplementation, u"", u"", code, text,
                                    NarrowToWide(fileNameToUri(FFolder.File("missing.ent"))));
  EXPECT_EQ(code, ekResourceNotFound);
}

TEST_F(ExternalTextTest, ResolverReferenceIsForgottenWhenTheResolverGoes) {
  EXPECT_EQ(FImplementation->ResourceResolver(), FResolver);
  // Freeing the resolver clears the implementation's reference. After that, resolveResource raises
  // a not-found exception instead of reaching the freed object.
  FResolver->Free();
  EXPECT_EQ(FImplementation->ResourceResolver(), nullptr);
  WideString publicId;
  WideString systemId = u"file:///x";
  try {
    FImplementation->resolveResource(u"", publicId, systemId);
    FAIL() << "no exception";
  } catch (const ENot_Found_Err& error) {
    EXPECT_STREQ(error.what(), "No resource resolver assigned to DOM implementation.");
  }
}

using PlainDocument = DomTest;

// Without a document type, every attribute asked about reads as CDATA and the root has ANY
// content. So white space inside it is ordinary text, not ignorable white space.
TEST_F(PlainDocument, AnswersAsAnEmptyModel) {
  TDomElement* root = Element(u"root");
  FDoc->appendChild(root);
  EXPECT_EQ(FDoc->attributeType(u"root", u"a"), atCData);
  EXPECT_EQ(FDoc->validationAgent().ContentType(u"root"), ctAny);
  TDomText* blank = Text(u"  \n");
  root->appendChild(blank);
  EXPECT_FALSE(blank->isWhitespaceInElementContent()); // ANY content
  auto code = static_cast<TXmlErrorType>(255); // none of the kinds
  WideString result;
  // As NMTOKENS the value has its leading and trailing blanks trimmed and the predefined lt
  // reference expanded. Code 0 signals success.
  FDoc->normalizeAttributeValue(u"  a&lt;b  ", atNmTokens, code, result);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(result, u"a<b");
  FDoc->normalizeAttributeValue(u"&undeclared;", atCData, code, result);
  EXPECT_EQ(code, 98); // no document type: the standalone rules apply

  // A reference to a predefined entity is filled with its text when appended. A deep clone fills
  // its copied reference again, and that copy is read-only.
  auto* lt = new TDomEntityReference(FDoc.get(), u"lt");
  root->appendChild(lt);
  auto* copy = static_cast<TDomElement*>(root->cloneNode(true));
  EXPECT_EQ(copy->textContent(), u"  \n<"); // the copied reference is filled again
  EXPECT_TRUE(copy->lastChild()->isReadOnly());
  EXPECT_EQ(FDoc->validationAgent().ExpandEntityReference(lt), 0);
  auto* unknown = new TDomEntityReference(FDoc.get(), u"unknown");
  EXPECT_EQ(FDoc->validationAgent().ExpandEntityReference(unknown), 98);
}

// An ID maps to the first element registered for it, and a second AddId with the same value is
// refused. Freeing that element, or clearing the document, removes its entry.
TEST_F(PlainDocument, IdsAndDefaultAttributes) {
  TDomElement* root = Element(u"root");
  FDoc->appendChild(root);
  TDomElement* item = Element(u"item");
  root->appendChild(item);
  EXPECT_TRUE(FDoc->validationAgent().AddId(u"i1", item));
  EXPECT_FALSE(FDoc->validationAgent().AddId(u"i1", root));
  EXPECT_EQ(FDoc->getElementById(u"i1"), item);
  item->Free();
  EXPECT_EQ(FDoc->getElementById(u"i1"), nullptr);
  FDoc->validationAgent().AddId(u"r", root);
  FDoc->clear();
  EXPECT_EQ(FDoc->getElementById(u"r"), nullptr);

  TDomElement* fresh = Element(u"fresh");
  FDoc->appendChild(fresh);
  fresh->setAttribute(u"given", u"1");
  // An attribute made with false as its second argument goes when the defaults are refreshed,
  // while the one set through setAttribute stays. With no document type, nothing is added back.
  fresh->setAttributeNode(new TDomAttr(FDoc.get(), false, u"defaulted"));
  EXPECT_TRUE(FDoc->refreshAllDefaultAttributes());
  EXPECT_TRUE(fresh->hasAttribute(u"given"));
  EXPECT_FALSE(fresh->hasAttribute(u"defaulted"));
}

} // namespace
} // namespace velmora::testing
