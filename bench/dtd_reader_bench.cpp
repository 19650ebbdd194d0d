// Reading DTDs: a generated external subset of element type and attribute-list
// declarations goes through the DTD reader and the well-formedness handler. Two sizes show
// that the time grows linearly; a second subset builds the same declarations from
// parameter entities, which are expanded at every reference. libxml2 parsing the same
// texts into its DTD tree is the peer. Two documents follow through the whole parser: a
// chain of entity declarations, each referring to the one before, and the validation of
// many children against a choice of many names; libxml2 parsing (and validating) them
// is the peer.

#include <benchmark/benchmark.h>

#include <string>

#include "dom/document.h"
#include "runtime/streams.h"
#include "xml/dtd/dtd_reader.h"
#include "xml/parser/xml_to_dom_parser.h"
#include "xml/signals/wf_test_handler.h"
#include "xml/validation/dtd_validation_agent.h"
#include "xml/validation/plain_document.h"

#if defined(VELMORA_WITH_LIBXML2)
#include <libxml/parser.h>
#include <libxml/tree.h>
#endif

namespace velmora {
namespace {

// count ELEMENT and count ATTLIST declarations, with a comment now and then.
std::string Subset(int64_t count, bool withEntities) {
  std::string text = "<?xml version='1.0' encoding='UTF-8'?>\n";
  if (withEntities) {
    text += "<!ENTITY % common 'id ID #IMPLIED class CDATA #IMPLIED'>\n"
            "<!ENTITY % inline '(#PCDATA|b|i|em)*'>\n";
  }
  for (int64_t i = 0; i < count; ++i) {
    const std::string name = "e" + std::to_string(i);
    if (i % 100 == 0) {
      text += "<!-- declarations of " + name + " and on -->\n";
    }
    text += "<!ELEMENT " + name + (withEntities ? " %inline;>\n" : " (a,(b|c)*,d?)>\n");
    text += "<!ATTLIST " + name + (withEntities ? " %common;" : " id ID #IMPLIED") +
            "\n    kind (x|y|z) 'x' note CDATA #IMPLIED>\n";
  }
  return text;
}

class TSignalCounter final : public TXmlCustomHandler {
public:
  void ProcessSignal(TXmlSignal&) override { ++Count; }
  int64_t Count = 0;
};

void BM_ReadExternalSubset(benchmark::State& state, bool withEntities) {
  const std::string text = Subset(state.range(0), withEntities);
  TOwned<TXmlStandardDtdReader> reader(new TXmlStandardDtdReader);
  TOwned<TXmlWFTestHandler> checker(new TXmlWFTestHandler);
  TOwned<TSignalCounter> counter(new TSignalCounter);
  reader->SetNextHandler(checker.get());
  checker->SetNextHandler(counter.get());
  for (auto _ : state) {
    reader->Reset();
    counter->Count = 0;
    TMemoryStream stream(text.data(), static_cast<int64_t>(text.size()));
    TXmlInputSource source(&stream, u"", u"file:///bench.dtd", 4096, nullptr, false, 0, 0, 0, 0,
                           1);
    if (!reader->ParseExternalSubset(&source)) {
      state.SkipWithError("the subset was refused");
      return;
    }
  }
  state.counters["signals"] = static_cast<double>(counter->Count);
  state.counters["declarations/s"] = benchmark::Counter(
      static_cast<double>(2 * state.range(0)), benchmark::Counter::kIsIterationInvariantRate);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}

BENCHMARK_CAPTURE(BM_ReadExternalSubset, plain, false)
    ->Arg(10000)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReadExternalSubset, with_entities, true)
    ->Arg(10000)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond);

// e0 "x", e1 "&e0;", ..., the last one referred to once in content when referenced.
std::string EntityChain(int64_t count, bool referenced) {
  std::string text = "<!DOCTYPE a [<!ENTITY e0 'x'>";
  for (int64_t i = 1; i < count; ++i) {
    text += "<!ENTITY e" + std::to_string(i) + " '&e" + std::to_string(i - 1) + ";'>";
  }
  text += referenced ? "]><a>&e" + std::to_string(count - 1) + ";</a>" : "]><a/>";
  return text;
}

// An element of children children, each one of names names declared as a choice, with
// "#PCDATA" first when mixed.
std::string ChoiceDocument(int64_t names, int64_t children, bool mixed) {
  std::string text = "<!DOCTYPE r [<!ELEMENT r (";
  text += mixed ? "#PCDATA|" : "";
  for (int64_t i = 0; i < names; ++i) {
    text += (i == 0 ? "e" : "|e") + std::to_string(i);
  }
  text += ")*>";
  for (int64_t i = 0; i < names; ++i) {
    text += "<!ELEMENT e" + std::to_string(i) + " EMPTY>";
  }
  text += "]><r>";
  for (int64_t i = 0; i < children; ++i) {
    text += "<e" + std::to_string(i * 7919 % names) + "/>";
  }
  return text + "</r>";
}

void BM_EntityChain(benchmark::State& state) {
  const std::string text = EntityChain(state.range(0), false);
  TOwned<TDomImplementation> implementation(new TDomImplementation);
  TOwned<TXmlToDomParser> parser(new TXmlToDomParser);
  parser->SetDOMImpl(implementation.get());
  for (auto _ : state) {
    TDomDocument* document = parser->ParseString(text, u"file:///chain.xml", nullptr, false);
    document->Free();
  }
  state.counters["declarations/s"] = benchmark::Counter(
      static_cast<double>(state.range(0)), benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(BM_EntityChain)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_ValidateChoice(benchmark::State& state, bool mixed) {
  const std::string text = ChoiceDocument(state.range(0), state.range(1), mixed);
  TOwned<TDomImplementation> implementation(new TDomImplementation);
  TOwned<TXmlToDomParser> parser(new TXmlToDomParser);
  parser->SetDOMImpl(implementation.get());
  for (auto _ : state) {
    TDomDocument* document = parser->ParseString(text, u"file:///choice.xml", nullptr, false);
    const bool valid = document->validationAgent().ValidateDocument(etReplace);
    document->Free();
    if (!valid) {
      state.SkipWithError("the document was found invalid");
      return;
    }
  }
}

BENCHMARK_CAPTURE(BM_ValidateChoice, mixed, true)
    ->Args({4000, 200000})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ValidateChoice, elements, false)
    ->Args({1000, 200000})
    ->Unit(benchmark::kMillisecond);

#if defined(VELMORA_WITH_LIBXML2)
void BM_Libxml2EntityChain(benchmark::State& state) {
  const std::string text = EntityChain(state.range(0), false);
  for (auto _ : state) {
    xmlDocPtr document = xmlReadMemory(text.data(), static_cast<int>(text.size()), nullptr, nullptr,
                                       XML_PARSE_NONET);
    if (!document) {
      state.SkipWithError("libxml2 refused the document");
      return;
    }
    xmlFreeDoc(document);
  }
}

BENCHMARK(BM_Libxml2EntityChain)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);

// As xmllint --valid --noout: parsed with validation.
void BM_Libxml2ValidateChoice(benchmark::State& state, bool mixed) {
  const std::string text = ChoiceDocument(state.range(0), state.range(1), mixed);
  for (auto _ : state) {
    xmlDocPtr document = xmlReadMemory(text.data(), static_cast<int>(text.size()), nullptr, nullptr,
                                       XML_PARSE_NONET | XML_PARSE_DTDVALID);
    if (!document) {
      state.SkipWithError("libxml2 refused the document");
      return;
    }
    xmlFreeDoc(document);
  }
}

BENCHMARK_CAPTURE(BM_Libxml2ValidateChoice, mixed, true)
    ->Args({4000, 200000})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Libxml2ValidateChoice, elements, false)
    ->Args({1000, 200000})
    ->Unit(benchmark::kMillisecond);

void BM_Libxml2ParseDtd(benchmark::State& state, bool withEntities) {
  const std::string text = Subset(state.range(0), withEntities);
  for (auto _ : state) {
    xmlParserInputBufferPtr buffer = xmlParserInputBufferCreateMem(
        text.data(), static_cast<int>(text.size()), XML_CHAR_ENCODING_NONE);
    xmlDtdPtr dtd = xmlIOParseDTD(nullptr, buffer, XML_CHAR_ENCODING_NONE);
    if (!dtd) {
      state.SkipWithError("libxml2 refused the subset");
      return;
    }
    xmlFreeDtd(dtd);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}

BENCHMARK_CAPTURE(BM_Libxml2ParseDtd, plain, false)
    ->Arg(10000)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Libxml2ParseDtd, with_entities, true)
    ->Arg(10000)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond);
#endif

} // namespace
} // namespace velmora
