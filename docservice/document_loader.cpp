// Loading: the text is read into a new XPath document as it is parsed; the XPath document
// stays.

#include "docservice/document_service.h"

#include <filesystem>

#include "docservice/direct_load_handler.h"
#include "docservice/html/html_to_xml.h"
#include "dom/document.h"
#include "dom/document_guard.h"
#include "dom/dom_exceptions.h"
#include "dom/uri_rules.h"
#include "runtime/exceptions.h"
#include "runtime/files.h"
#include "runtime/format.h"
#include "runtime/streams.h"
#include "xml/input/resource_resolvers.h"
#include "xml/parser/xml_to_dom_parser.h"
#include "xml/signals/wf_test_handler.h"
#include "xpath/xpath_document.h"

namespace velmora {

namespace {

// The size of a file and the time it was written last (-1 for what cannot be read).
int64_t FileStamp(const NarrowString& fileName, int64_t& time) {
  std::error_code failure;
  const auto written = std::filesystem::last_write_time(fileName, failure);
  time = failure ? -1 : static_cast<int64_t>(written.time_since_epoch().count());
  const auto size = std::filesystem::file_size(fileName, failure);
  return failure ? -1 : static_cast<int64_t>(size);
}

// The URI of a file, which relative references resolve against.
WideString FileUri(const NarrowString& fileName) {
  return NarrowToWide(fileNameToUri(ExpandFileName(fileName)));
}

// Holds a URI for the length of a load (a load from an OnBeforeParse handler included).
class TLoadUri {
public:
  TLoadUri(WideString& held, WideString uri) : FHeld(held), FBefore(std::move(held)) {
    FHeld = std::move(uri);
  }
  ~TLoadUri() { FHeld = std::move(FBefore); }
  TLoadUri(const TLoadUri&) = delete;
  TLoadUri& operator=(const TLoadUri&) = delete;

private:
  WideString& FHeld;
  WideString FBefore;
};

const char* ParserTypeName(TParserType parserType) {
  switch (parserType) {
  case ptXml:
    return "ptXml";
  case ptHtml:
    return "ptHtml";
  }
  return nullptr;
}

[[noreturn]] void RaiseNotSupported(TParserType parserType) {
  const char* name = ParserTypeName(parserType);
  const NarrowString shown = name ? NarrowString(name) : std::to_string(parserType);
  throw ENot_Supported_Err(Format("%s: %s", {"Not supported error", shown}));
}

} // namespace

TvxDomImplementation::TvxDomImplementation(TComponent* owner) : TDomImplementation(owner) {
  SetResourceResolver(new TStandardResourceResolver(this));
}

TvxDomImplementation::~TvxDomImplementation() = default;

void TvxDomImplementation::BeforeDestruction() noexcept {
  // The results of the kept queries refer to the documents: they go first.
  FExpressions.Clear();
  TDomImplementation::BeforeDestruction();
}

void TvxDomImplementation::TKeptSource::Hold(NarrowString text) {
  FText = std::move(text);
  FFileName.clear();
}

void TvxDomImplementation::TKeptSource::ReferTo(const NarrowString& fileName, int64_t maxBytes) {
  FText.clear();
  FFileName = fileName;
  FMaxBytes = maxBytes;
  FFileSize = FileStamp(fileName, FFileTime);
}

const NarrowString& TvxDomImplementation::TKeptSource::Text() const {
  if (!FFileName.empty()) {
    int64_t time = 0;
    const int64_t size = FileStamp(FFileName, time);
    if (size != FFileSize || time != FFileTime) {
      throw EReadError(Format(kSourceChanged, {FFileName}));
    }
    TFileStream file(FFileName, faRead);
    NarrowString text;
    if (!file.ReadRest(text, FMaxBytes)) {
      RaiseSourceTooLarge(FMaxBytes);
    }
    FText = std::move(text);
    FFileName.clear();
  }
  return FText;
}

namespace {

// A file read for a load, reporting how far it has come after each read.
class TReportingStream : public TStream {
public:
  TReportingStream(TStream& file, const TLoadProgressEvent& progress)
      : FFile(file), FProgress(progress), FSize(file.Size()) {}

  int64_t Read(void* buffer, int64_t count) override {
    const int64_t read = FFile.Read(buffer, count);
    FProgress(FFile.Position(), FSize);
    return read;
  }
  int64_t Write(const void* buffer, int64_t count) override { return FFile.Write(buffer, count); }
  int64_t Seek(int64_t offset, TSeekOrigin origin) override { return FFile.Seek(offset, origin); }
  int64_t Size() override { return FSize; }
  void SetSize(int64_t size) override { FFile.SetSize(size); }

private:
  TStream& FFile;
  const TLoadProgressEvent& FProgress;
  int64_t FSize;
};

} // namespace

TDomDocumentXPath* TvxDomImplementation::LoadFromFile(const NarrowString& fileName,
                                                      TParserType parserType) {
  TFileStream file(fileName, faRead);
  // What the document refers to is found relative to the file.
  const TLoadUri uri(FLoadUri, FReadsExternal ? FileUri(file.FileName()) : WideString());
  if (parserType != ptXml || OnBeforeParse || !file.CanSeek()) {
    return LoadFromStream(file, parserType);
  }
  // Nothing needs the text whole: it is read in buffers as it is parsed, and the memory of
  // a large file goes to its tree alone.
  const int64_t size = file.Size() - file.Position();
  if (size > FLimits.MaxSourceBytes) {
    RaiseSourceTooLarge(FLimits.MaxSourceBytes);
  }
  KeepSource(NarrowString());
  FLastSource.ReferTo(file.FileName(), FLimits.MaxSourceBytes);
  FLastXmlSourceIsSource = true;
  if (size <= 0) {
    throw EAccessViolation("Empty string.");
  }
  if (OnLoadProgress) {
    TReportingStream reporting(file, OnLoadProgress);
    return LoadXmlSource(&reporting);
  }
  return LoadXmlSource(&file);
}

TDomDocumentXPath* TvxDomImplementation::LoadFromStream(TStream& stream, TParserType parserType) {
  if (!stream.CanSeek()) {
    NarrowString text;
    if (!stream.ReadRest(text, FLimits.MaxSourceBytes)) {
      RaiseSourceTooLarge(FLimits.MaxSourceBytes);
    }
    return LoadFromText(std::move(text), parserType);
  }
  const int64_t size = stream.Size() - stream.Position();
  if (size > FLimits.MaxSourceBytes) {
    RaiseSourceTooLarge(FLimits.MaxSourceBytes);
  }
  const auto length = static_cast<size_t>(size > 0 ? size : 0);
  NarrowString text;
  text.reserve(length);
  text.resize(length);
  stream.ReadBuffer(text.data(), static_cast<int64_t>(text.size()));
  return LoadFromText(std::move(text), parserType);
}

TDomDocumentXPath* TvxDomImplementation::LoadFromText(NarrowString text, TParserType parserType) {
  if (static_cast<int64_t>(text.size()) > FLimits.MaxSourceBytes) {
    RaiseSourceTooLarge(FLimits.MaxSourceBytes);
  }
  if (OnBeforeParse) {
    OnBeforeParse(text, parserType);
  }
  KeepSource(std::move(text));

  switch (parserType) {
  case ptXml:
    FLastXmlSource.Hold(NarrowString());
    FLastXmlSourceIsSource = true;
    break;
  case ptHtml:
    if (!THtmlToXml::Available()) {
      RaiseNotSupported(parserType);
    }
    FLastXmlSource.Hold(FHtml.Clean(FLastSource.Text()));
    FLastXmlSourceIsSource = false;
    break;
  default:
    RaiseNotSupported(parserType);
  }
  return LoadXmlSource();
}

void TvxDomImplementation::KeepSource(NarrowString text) {
  if (FLastXmlSourceIsSource) {
    // The previous load's text stays the one last handed to the parser until this load's is.
    FLastXmlSource = std::move(FLastSource);
    FLastXmlSourceIsSource = false;
  }
  FLastSource.Hold(std::move(text));
}

// Every document is read straight into its XPath document, its type declaration, entities
// and attribute values taken care of on the way (docservice/direct_load_handler.h).
TDomDocumentXPath* TvxDomImplementation::LoadXmlSource(TStream* file) {
  if (file) {
    return LoadStraight(*file, FLoadUri);
  }
  const NarrowString& text = LastXmlSource();
  if (text.empty()) {
    throw EAccessViolation("Empty string.");
  }
  TMemoryStream source(text.data(), static_cast<int64_t>(text.size()));
  return LoadStraight(source, FLoadUri);
}

TXmlToDomParser* TvxDomImplementation::NewParser() {
  auto* parser = new TXmlToDomParser(this);
  parser->SetDOMImpl(this);
  parser->SetKeepCDATASections(true);
  parser->SetKeepComments(true);
  parser->SetKeepEntityRefs(false);
  // Fewer reads of a large file.
  parser->SetBufferSize(kReadBufferBytes);
  parser->SetLimits(FLimits);
  return parser;
}

TDomDocumentXPath* TvxDomImplementation::LoadStraight(TStream& source, const WideString& uri) {
  TDocumentGuard<TDomDocumentXPath> document(new TDomDocumentXPath(this));
  TOwned<TXmlToDomParser> parser(NewParser());
  parser->Builder()->SetDocTypeDeclTreatment(dtIgnore);
  TOwned<TXmlDirectLoadHandler> handler(new TXmlDirectLoadHandler(this, this));
  handler->SetReadExternal(FReadsExternal);
  handler->SetLimits(FLimits);
  parser->TestHandler()->SetNextHandler(handler.get());
  handler->SetNextHandler(parser->Builder());
  parser->ParseStreamInto(source, uri, document.get());
  return document.Release();
}

} // namespace velmora
