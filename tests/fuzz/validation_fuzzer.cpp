// Validation of a document against its own document type, the way velmora-xml validate
// runs it: the parse reads the external subset and entities (here from memory: a system
// identifier is its own content) and checks validity, then the whole document is
// validated. The verdict and the records agree: a document found valid saw no error
// record, one found invalid saw at least one, so that no problem passes unreported.

#include "dom/document.h"
#include "dom/node_lists.h"
#include "tests/fuzz/fuzz_support.h"
#include "xml/parser/dom_builder.h"
#include "xml/parser/xml_to_dom_parser.h"
#include "xml/signals/wf_test_handler.h"
#include "xml/validation/dtd_validation_agent.h"
#include "xml/validation/plain_document.h"

namespace velmora::fuzz {
namespace {

// Made once: every input's document goes before the next input comes, and the parser
// keeps nothing of a parse.
class TValidation {
public:
  TValidation() {
    FParser->SetDOMImpl(FImplementation.get());
    FParser->TestHandler()->SetPredefinedEntitiesOnly(true);
    FImplementation->SetResourceResolver(FResolver.get());
    FParser->Builder()->SetDocTypeDeclTreatment(dtCheckValidity);
    FImplementation->OnError = [this](void*, const TDomError& error, bool&) {
      if (error.Severity() != svWarning) {
        ++FErrors;
      }
    };
  }

  void Run(std::string_view bytes) {
    FErrors = 0;
    TDomDocument* document = nullptr;
    try {
      document = FParser->ParseString(bytes, u"file:///fuzz/doc.xml", nullptr, false);
      const bool valid = document->validationAgent().ValidateDocument(etReplace);
      if (valid != (FErrors == 0)) {
        Broken(valid ? "a document with an error record is not valid"
                     : "a document found invalid saw an error record");
      }
    } catch (const Exception&) {
      // A clear failure of the library is a sound answer to hostile input.
    }
    if (document) {
      document->Free();
    }
    if (FImplementation->documents()->length() != 0) {
      Broken("nothing of an input stays for the next");
    }
  }

private:
  TOwned<TDomImplementation> FImplementation{new TDomImplementation};
  TOwned<TFuzzResolver> FResolver{new TFuzzResolver};
  TOwned<TXmlToDomParser> FParser{new TXmlToDomParser};
  int FErrors = 0;
};

} // namespace
} // namespace velmora::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static velmora::fuzz::TValidation validation;
  validation.Run(velmora::fuzz::AsText(data, size));
  return 0;
}
