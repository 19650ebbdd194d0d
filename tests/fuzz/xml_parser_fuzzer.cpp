// The XML parser on bytes. The first byte picks the mode: 0 the parse alone, 1 the parse
// with the entities of the internal subset expanded, 2 the parse with the external subset
// and entities read and the document validated. A document that is accepted in modes 0 and
// 1 must give a canonical form that parses again to the same form; in mode 0 one without a
// document type must also give that form when the DOM reader copies it into a new document.
//
// Each mode's implementation, resolver and parser are made once: the parser starts every
// document afresh, and every document of an input is freed before the next input comes
// (which the target checks), so no input sees another's state.

#include "dom/document.h"
#include "dom/node_lists.h"
#include "tests/fuzz/fuzz_support.h"
#include "xml/canonical/canonical_writer.h"
#include "xml/parser/dom_builder.h"
#include "xml/parser/dom_reader.h"
#include "xml/parser/xml_to_dom_parser.h"
#include "xml/validation/dtd_validation_agent.h"
#include "xml/validation/plain_document.h"

namespace velmora::fuzz {
namespace {

enum TMode : uint8_t { mdParse = 0, mdExpand = 1, mdValidate = 2 };

struct TFreeDocument {
  void operator()(TDomDocument* document) const { document->Free(); }
};
using TDocumentPtr = std::unique_ptr<TDomDocument, TFreeDocument>;

class TParserSetup {
public:
  explicit TParserSetup(TMode mode) {
    FParser->SetDOMImpl(FImplementation.get());
    FImplementation->SetResourceResolver(FResolver.get());
    FCopyReader->SetDOMImpl(FImplementation.get());
    FCopyReader->SetNextHandler(FCopyBuilder.get());
    if (mode == mdValidate) {
      FParser->Builder()->SetDocTypeDeclTreatment(dtCheckValidity);
    } else {
      // As for the canonical form: no CDATA sections, comments or predefined references.
      FParser->SetKeepCDATASections(false);
      FParser->SetKeepComments(false);
      FParser->SetKeepEntityRefs(false);
    }
  }

  // The documents of every input are freed before the next one comes.
  void CheckNothingKept() const {
    if (FImplementation->documents()->length() != 0) {
      Broken("nothing of an input stays for the next");
    }
  }

  // A copy of document made by the DOM reader through a builder, or none when the reader
  // stopped.
  TDocumentPtr Copy(TDomDocument& document) {
    TDocumentPtr copy(new TDomDocument(FImplementation.get()));
    // The builder lets go of the copy on every path, a throw included, and drops the text it
    // may still hold (so that letting go adds nothing): the next input's copy must not find
    // this one.
    struct TRelease {
      TXmlDomBuilder& Builder;
      ~TRelease() {
        Builder.Reset();
        Builder.SetReferenceNode(nullptr);
      }
    } release{*FCopyBuilder};
    FCopyBuilder->SetReferenceNode(copy.get());
    return FCopyReader->ReadNode(&document) ? std::move(copy) : nullptr;
  }

  // The document, or none when the parse refused the bytes.
  TDocumentPtr Parse(std::string_view bytes) {
    try {
      return TDocumentPtr(FParser->ParseString(bytes, u"file:///fuzz/doc.xml", nullptr, false));
    } catch (const EParserException&) {
      return nullptr;
    }
  }

private:
  TOwned<TDomImplementation> FImplementation{new TDomImplementation};
  TOwned<TFuzzResolver> FResolver{new TFuzzResolver};
  TOwned<TXmlToDomParser> FParser{new TXmlToDomParser};
  TOwned<TXmlDomBuilder> FCopyBuilder{new TXmlDomBuilder};
  TOwned<TXmlStandardDomReader> FCopyReader{new TXmlStandardDomReader};
};

// The canonical form (after the expansion when expand is set), or empty when the expansion
// failed.
NarrowString Form(TDomDocument& document, bool expand) {
  if (expand && !document.validationAgent().ExpandDocument(TDtdValidationAgent::eoAddDefaults)) {
    return NarrowString();
  }
  return CanonicalForm(&document);
}

TParserSetup& Setup(TMode mode) {
  static TParserSetup setups[] = {TParserSetup(mdParse), TParserSetup(mdExpand),
                                  TParserSetup(mdValidate)};
  return setups[mode];
}

void CheckFormParsesToItself(const NarrowString& form, bool expand) {
  TDocumentPtr again = Setup(expand ? mdExpand : mdParse).Parse(form);
  if (!again) {
    Broken("the canonical form of an accepted document parses", form);
  }
  if (Form(*again, expand) != form) {
    Broken("the canonical form parses to itself", form);
  }
}

void CheckCopyHasTheForm(TDomDocument& document, const NarrowString& form) {
  TDocumentPtr copy = Setup(mdParse).Copy(document);
  if (!copy) {
    Broken("the DOM reader copies a parsed document", form);
  }
  if (CanonicalForm(copy.get()) != form) {
    Broken("a copy made by the DOM reader has the canonical form of its source", form);
  }
}

void Run(TMode mode, std::string_view bytes) {
  TDocumentPtr document = Setup(mode).Parse(bytes);
  if (!document) {
    return;
  }
  if (mode == mdValidate) {
    document->validationAgent().ValidateDocument(etReplace);
    return;
  }
  const bool expand = mode == mdExpand;
  const NarrowString form = Form(*document, expand);
  if (!form.empty()) {
    CheckFormParsesToItself(form, expand);
  }
  if (mode == mdParse && !document->doctype()) {
    CheckCopyHasTheForm(*document, form);
  }
}

} // namespace
} // namespace velmora::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace velmora::fuzz;
  if (size < 2) {
    return 0;
  }
  const TMode mode = static_cast<TMode>(data[0] % 3);
  try {
    Run(mode, AsText(data + 1, size - 1));
  } catch (const velmora::Exception&) {
    // A clear failure of the library is a sound answer to hostile input.
  }
  Setup(mode).CheckNothingKept();
  return 0;
}
