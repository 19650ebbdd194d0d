// Reading straight into the XPath document gives what a load through a parsed document,
// expanded and replayed, gives: the same tree or the same failure, over the conformance
// suite's documents and the cases below.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "docservice/document_service.h"
#include "dom/element.h"
#include "dom/other_nodes.h"
#include "dom/parse_errors.h"
#include "runtime/exceptions.h"
#include "xml/parser/dom_builder.h"
#include "xml/parser/dom_reader.h"
#include "xml/parser/xml_to_dom_parser.h"
#include "xml/validation/dtd_validation_agent.h"
#include "xml/validation/plain_document.h"
#include "xpath/xpath_document.h"

namespace velmora {
namespace {

// Every fact of a node the XPath document keeps, and its subtree.
void Draw(const TDomNode* node, NarrowString& out) {
  out += "(" + std::to_string(node->nodeType()) + " " + WideToUtf8(node->nodeName());
  if (!node->namespaceURI().empty()) {
    out += " {" + WideToUtf8(node->namespaceURI()) + "}";
  }
  out += " '" + WideToUtf8(node->nodeValue()) + "'";
  if (node->nodeType() == nkText && static_cast<const TDomText*>(node)->fromCharacterReference()) {
    out += " &#";
  }
  if (node->nodeType() == nkElement) {
    for (const TCustomOwnedNode* item : static_cast<const TDomElement*>(node)->attributeItems()) {
      Draw(static_cast<const TDomAttr*>(item), out);
    }
  }
  for (const TDomNode* child = node->firstChild(); child; child = child->nextSibling()) {
    Draw(child, out);
  }
  out += ")";
}

NarrowString Picture(const TDomDocumentXPath* document) {
  NarrowString out =
      WideToUtf8(document->inputEncoding()) + "|" + WideToUtf8(document->xmlEncoding()) + "|" +
      std::to_string(document->xmlStandalone()) + "|" + WideToUtf8(document->xmlVersion()) + "|" +
      WideToUtf8(document->documentURI()) + "|";
  for (const TDomNode* child = document->firstChild(); child; child = child->nextSibling()) {
    Draw(child, out);
  }
  return out;
}

// The road a load took before documents were read straight: parsed into a plain document,
// its entities filled in and values rewritten there, and that document replayed into the
// XPath document. One fault of that road is mended here: a reference whose declared
// replacement text is empty made the copy stop; it contributes nothing.
TDomDocumentXPath* LoadThroughParsedDocument(TvxDomImplementation* service, std::string_view text) {
  TOwned<TXmlToDomParser> parser(new TXmlToDomParser(service));
  parser->SetDOMImpl(service);
  parser->SetKeepEntityRefs(false);
  TDomDocument* parsed = parser->ParseString(text, u"", nullptr, false);
  struct TFree {
    TDomDocument* Document;
    ~TFree() { Document->Free(); }
  } parsedGuard{parsed};
  TDtdValidationAgent& agent = parsed->validationAgent();
  if (!agent.ExpandDocument(TDtdValidationAgent::eoRewriteValues)) {
    throw EParserException("Parser error.");
  }
  std::vector<TDomNode*> empty;
  for (TDomNode* node = parsed; node; node = NextInSubtree(node, parsed)) {
    const TDtdEntityDecl* decl =
        node->nodeType() == nkEntityReference ? agent.FindEntityDecl(node->nodeName()) : nullptr;
    if (decl && !decl->IsExternal() && decl->ReplacementText().empty()) {
      empty.push_back(node);
    }
  }
  for (TDomNode* node : empty) {
    node->setReadOnly(false);
    node->parentNode()->setReadOnly(false);
    node->parentNode()->removeChild(node);
  }
  auto* document = new TDomDocumentXPath(service);
  TOwned<TXmlDomBuilder> builder(new TXmlDomBuilder(service));
  builder->SetDocTypeDeclTreatment(dtIgnore);
  builder->SetReferenceNode(document);
  TOwned<TXmlStandardDomReader> reader(new TXmlStandardDomReader(service));
  reader->SetDOMImpl(service);
  reader->SetNextHandler(builder.get());
  reader->SetReplayEntityContent(true);
  if (!reader->ReadNode(parsed)) {
    document->Free();
    throw EParserException("Parser error.");
  }
  builder->SetReferenceNode(nullptr);
  return document;
}

// What a load gives: the problems reported, then the picture or "!" and the message.
template <class TLoad> NarrowString Outcome(bool tolerant, TLoad load, NarrowString* problems) {
  auto* service = new TvxDomImplementation;
  NarrowString out;
  service->OnError = [&](void*, const TDomError& error, bool& go) {
    // Where the problems of an expansion are, only the straight road knows.
    out += std::to_string(error.ErrorKind()) + " ";
    go = go || tolerant;
  };
  try {
    NarrowString picture = Picture(load(service));
    *problems = out;
    out += picture;
  } catch (const std::exception& failure) {
    *problems = out;
    out += NarrowString("!") + failure.what();
  }
  service->Free();
  return out;
}

// Whether a list of problems, as Outcome writes it, holds a fatal one.
bool HasFatal(const NarrowString& problems) {
  std::istringstream list(problems);
  for (NarrowString problem; list >> problem;) {
    if (SeverityOf(static_cast<TXmlErrorType>(std::stoi(problem))) == svFatal) {
      return true;
    }
  }
  return false;
}

// Without a type declaration both roads read alike and must report alike. With one, the
// straight road expands while it reads, so problems of the expansion come up in reading
// order and stop at the first that stops; the tree, or the failure, is the same.
void ExpectSameLoad(std::string_view text, const NarrowString& name) {
  const bool declared = text.find("<!DOCTYPE") != std::string_view::npos;
  for (const bool tolerant : {false, true}) {
    NarrowString straightProblems;
    NarrowString referenceProblems;
    const NarrowString straight = Outcome(
        tolerant,
        [&](TvxDomImplementation* service) {
          return service->LoadFromText(NarrowString(text), ptXml);
        },
        &straightProblems);
    const NarrowString reference = Outcome(
        tolerant,
        [&](TvxDomImplementation* service) { return LoadThroughParsedDocument(service, text); },
        &referenceProblems);
    const NarrowString context = name + (tolerant ? " (reading on after errors)" : "");
    if (!declared) {
      EXPECT_EQ(straight, reference) << context;
      continue;
    }
    if (tolerant && (HasFatal(straightProblems) || HasFatal(referenceProblems))) {
      continue; // not well-formed, and read on by choice: what either makes of it is its own
    }
    EXPECT_EQ(straight.substr(straightProblems.size()), reference.substr(referenceProblems.size()))
        << context << "\n  straight: " << straight << "\n  reference: " << reference;
  }
}

const std::string_view kTexts[] = {
    "<a xmlns:p='u&amp;v' p:b='1'><p:c p:d='2'/><b xmlns:p='w'><p:c/></b><p:e/></a>",
    "<a><p:b/></a>",
    "<a q:b='1'/>",
    "<a b='x&#9;y&#10;z&amp;&lt;' c='q\"r' d=' \t\n\r s '/>",
    "<?xml version='1.0' encoding='UTF-8' standalone='yes'?><!--c--><a><![CDATA[x]]>&#65;&lt;"
    "</a><?pi d?>",
    "<!DOCTYPE a [<!ENTITY e 'v'><!ATTLIST a d CDATA 'x'>]><a b='&e;'>&e;</a>",
    "<a>&e;</a>",
    "<a b='&e;'/>",
    "<a xmlns='urn:d' xmlns:='u'><b/></a>",
    "<!-- a -- b --><!DOCTYPE a [<!ENTITY e 'v'>]><a>&e;</a>",
    "<a><b></a></b>",
    "<a></b><c xmlns:p='u'><p:d/></c></a>",
    "<a b='1' b='2'/>",
    // Elements passed on at once and elements held for their declarations, in turn.
    "<a b='&#9;'><c xmlns:p='u' p:d='&#10;'><p:e f=' x&amp;'/>t</c><g h='y'/></a>",
    "<!DOCTYPE a [<!ATTLIST a t NMTOKENS #IMPLIED><!ATTLIST b t NMTOKENS #IMPLIED>]>"
    "<a t=' x  y '><b xmlns:p='u' t=' z '/><b t=' v '/></a>",
    "<a/><!DOCTYPE a>",
    "\xEF\xBB\xBF<a>\xC3\xA4</a>",
    std::string_view("\xFF\xFE<\0a\0 \0b\0=\0'\0&\0#\0\x39\0;\0'\0/\0>\0", 28),
};

TEST(StraightLoadTest, GivesWhatTheLoadThroughAParsedDocumentGives) {
  for (const std::string_view text : kTexts) {
    ExpectSameLoad(text, NarrowString(text));
  }
}

TEST(StraightLoadTest, GivesWhatTheLoadThroughAParsedDocumentGivesForTheConformanceSuite) {
  const NarrowString suite = VELMORA_XMLCONF;
  std::ifstream manifest(suite + "/manifest.tsv");
  ASSERT_TRUE(manifest) << suite;
  NarrowString line;
  std::getline(manifest, line); // the header
  int cases = 0;
  while (std::getline(manifest, line)) {
    std::vector<NarrowString> fields;
    std::istringstream row(line);
    for (NarrowString field; std::getline(row, field, '\t');) {
      fields.push_back(field);
    }
    if (fields.size() < 8 || fields[4] == "1.1") {
      continue;
    }
    std::ifstream file(suite + "/" + fields[7], std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    ExpectSameLoad(bytes.str(), fields[0]);
    ++cases;
  }
  EXPECT_GT(cases, 500);
}

} // namespace
} // namespace velmora
