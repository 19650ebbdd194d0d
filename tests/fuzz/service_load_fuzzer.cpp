// The document service's two-stage load of XML text: parse, then copy into an XPath
// document. A load either fails with a library exception or gives a document whose
// canonical form is that of the parse it came from, with its entities expanded: the copy
// loses nothing and adds nothing.
//
// The service and the parser of the comparison are made once: every document of an input
// is freed before the next input comes (which the target checks).

#include "docservice/document_service.h"
#include "dom/document.h"
#include "dom/node_lists.h"
#include "tests/fuzz/fuzz_support.h"
#include "xml/canonical/canonical_writer.h"
#include "xml/parser/xml_to_dom_parser.h"
#include "xml/validation/dtd_validation_agent.h"
#include "xml/validation/plain_document.h"
#include "xpath/xpath_document.h"

namespace velmora::fuzz {
namespace {

// Parses as the service parses, into plain documents.
class TPlainParse {
public:
  TPlainParse() {
    FParser->SetDOMImpl(FImplementation.get());
    FParser->SetKeepCDATASections(true);
    FParser->SetKeepComments(true);
    FParser->SetKeepEntityRefs(false);
  }

  // The canonical form of the text, entities expanded; empty when that fails.
  NarrowString Form(std::string_view text) {
    try {
      TDomDocument* document = FParser->ParseString(text, u"", nullptr, false);
      NarrowString form;
      if (document->validationAgent().ExpandDocument(TDtdValidationAgent::eoRewriteValues)) {
        form = CanonicalForm(document);
      }
      document->Free();
      return form;
    } catch (const Exception&) {
      return NarrowString();
    }
  }

  bool KeepsNothing() const { return FImplementation->documents()->length() == 0; }

private:
  TOwned<TDomImplementation> FImplementation{new TDomImplementation};
  TOwned<TXmlToDomParser> FParser{new TXmlToDomParser};
};

} // namespace
} // namespace velmora::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace velmora;
  using namespace velmora::fuzz;
  static TOwned<TvxDomImplementation> service(new TvxDomImplementation);
  static TPlainParse plain;
  const std::string_view text = AsText(data, size);
  TDomDocumentXPath* document = nullptr;
  try {
    document = service->LoadFromText(NarrowString(text), ptXml);
  } catch (const Exception&) {
    // A clear failure of the library is a sound answer to hostile input.
  }
  if (document) {
    const NarrowString loaded = CanonicalForm(document);
    document->Free();
    const NarrowString parsed = plain.Form(text);
    if (loaded != parsed) {
      Broken("the XPath document holds what the parse gave", loaded + "\n----\n" + parsed);
    }
  }
  if (service->documents()->length() != 0 || !plain.KeepsNothing()) {
    Broken("a load keeps nothing but the document it hands out");
  }
  return 0;
}
