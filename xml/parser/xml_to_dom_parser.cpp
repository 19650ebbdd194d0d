/*
 * Builds DOM documents from XML by chaining a document reader, a well-formedness test handler and
 * a DOM builder, then funnelling files, string lists, byte and UTF-16 strings and URIs into one
 * stream path. A stream that cannot seek is first read whole into memory. Every stream becomes a
 * TXmlInputSource through OpenSource. CheckSource then vets its declaration and version, and
 * ParseInto points the builder at the target document and runs the reader. Problems are reported
 * through SendErrorNotification, which defers to the DOM implementation's handleError when one is
 * set, before RaiseParserError throws EParserException.
 */
#include "xml/parser/xml_to_dom_parser.h"

#include <filesystem>
#include <limits>

#include "dom/document.h"
#include "dom/document_guard.h"
#include "dom/other_nodes.h"
#include "dom/uri_rules.h"
#include "dom/wide_string_list.h"
#include "runtime/streams.h"
#include "xml/codecs/utf_codecs.h"
#include "xml/input/input_sources.h"
#include "xml/reader/doc_reader.h"
#include "xml/signals/wf_test_handler.h"
#include "xml/validation/dtd_validation_agent.h"
#include "xml/validation/plain_document.h"

namespace velmora {

TXmlToDomParser::TXmlToDomParser(TComponent* owner) : TXmlCustomParser(owner) {
  // Runs in the constructor, so the chain exists before any setter such as SetKeepComments reaches
  // FBuilder.
  CreateParts();
}

void TXmlToDomParser::CreateParts() {
  FReader = new TXmlStandardDocReader(this);
  FTestHandler = new TXmlWFTestHandler(this);
  FBuilder = new TXmlDomBuilder(this);
  FBuilder->SetDocTypeDeclTreatment(dtCheckWellformedness);
  // The reader gets the implementation current at construction; SetDOMImpl keeps the two in step
  // later.
  FReader->SetDOMImpl(DOMImpl());
  // Reader, then test handler, then builder: the builder only receives signals that have passed
  // through the well-formedness handler.
  FReader->SetNextHandler(FTestHandler);
  FTestHandler->SetNextHandler(FBuilder);
}

void TXmlToDomParser::SetDOMImpl(TDomImplementation* implementation) {
  TXmlCustomParser::SetDOMImpl(implementation);
  FReader->SetDOMImpl(implementation);
}

void TXmlCustomParser::RaiseParserError() {
  throw EParserException(dom_messages::kParserError);
}

bool TXmlCustomParser::SendErrorNotification(TXmlErrorType errorKind) {
  // A detail with no location, clue or text.
  return SendErrorNotification(TXmlErrorDetail{errorKind, nullptr, {}, {}});
}

bool TXmlCustomParser::SendErrorNotification(const TXmlErrorDetail& detail) {
  const TDomError error(detail);
  if (TDomImplementation* implementation = DOMImpl()) {
    // With an implementation, its handleError decides whether reading may go on.
    return implementation->handleError(this, &error);
  }
  // Without one, only a fatal error stops reading; warnings and recoverable errors give true.
  return error.Severity() != svFatal;
}

void TXmlCustomParser::SetBufferSize(int32_t value) {
  // For example, 1023 throws and leaves FBufferSize unchanged, while 1024 is accepted.
  if (value < 1024) {
    throw ENot_Supported_Err("BufferSize must not be less than 1024.");
  }
  FBufferSize = value;
}

bool TXmlToDomParser::ParseFragmentInto(TXmlSimpleInputSource* source,
                                        TDomDocumentFragment* fragment) {
  if (!fragment) {
    throw EAccessViolation("Reference document fragment not specified.");
  }
  if (!DOMImpl()) {
    throw EAccessViolation("DOM implementation not specified.");
  }
  FBuilder->SetReferenceNode(fragment);
  if (!FReader->ParseFragment(source)) {
    // RaiseParserError never returns, so true is given only when reading completed.
    RaiseParserError();
  }
  return true;
}

TDomDocument* TXmlToDomParser::ParseFile(const NarrowString& fileName) {
  if (fileName.empty()) {
    throw EAccessViolation("Filename not specified.");
  }
  TFileStream stream(fileName, faRead);
  // A file above Limits().MaxSourceBytes is refused before any of it is parsed.
  if (stream.Size() > Limits().MaxSourceBytes) {
    RaiseSourceTooLarge(Limits().MaxSourceBytes);
  }
  // The URI names the file wherever the program runs (relative references resolve against
  // it); positions count from the file's first byte, so that they point into the file.
  std::error_code ignored;
  // The error_code overload does not throw; on failure it gives an empty path, and the name is
  // then used as given.
  const std::filesystem::path absolute = std::filesystem::absolute(fileName, ignored);
  const NarrowString name = absolute.empty() ? fileName : absolute.string();
  return ParseStream(&stream, NarrowToWide(fileNameToUri(name)), nullptr, false);
}

TDomDocument* TXmlToDomParser::ParseStringList(const TUtilsWideStringList& list,
                                               const WideString& systemId) {
  WideString text(1, u'\uFEFF');
  for (int i = 0; i < list.count(); ++i) {
    text += list.strings(i);
  }
  return ParseWideString(text, systemId, TUTF16LECodec::ClassRef(), true);
}

std::unique_ptr<TXmlInputSource> TXmlToDomParser::OpenSource(TStream* stream,
                                                             const WideString& systemId,
                                                             TUnicodeCodecClass codecClass,
                                                             bool keepInitialPosition) {
  if (!stream) {
    throw EAccessViolation("Stream not specified.");
  }
  // Filled by the source's constructor with the place where reading the encoding failed, for the
  // notifications below.
  TTextPlace place;
  try {
    return std::make_unique<TXmlInputSource>(stream, WideString(), systemId, BufferSize(),
                                             codecClass, keepInitialPosition, 0, 0, 0, 0, 1,
                                             &place);
  } catch (const ENot_Supported_Err&) {
    // An encoding the codecs cannot take and bytes that fail to decode get different error kinds;
    // both paths then raise, so none falls out of the function.
    SendErrorNotification({ekEncodingNotSupported, &place, {}, {}});
    RaiseParserError();
  } catch (const EConvertError&) {
    SendErrorNotification({ekInputEncodingError, &place, {}, {}});
    RaiseParserError();
  }
}

TDomDocument* TXmlToDomParser::ParseStream(TStream* stream, const WideString& systemId,
                                           TUnicodeCodecClass codecClass,
                                           bool keepInitialPosition) {
  // A null stream skips this branch and reaches OpenSource's EAccessViolation.
  if (stream && !stream->CanSeek()) {
    // A pipe: the reader goes back to the start after the XML declaration, so the bytes are
    // read first, and positions count from the first of them.
    NarrowString bytes;
    stream->ReadRest(bytes, std::numeric_limits<int64_t>::max());
    TMemoryStream memory(bytes.data(), static_cast<int64_t>(bytes.size()));
    // The memory stream can seek, so this recursion goes one level only; false because positions
    // count from the first byte read.
    return ParseStream(&memory, systemId, codecClass, false);
  }
  const std::unique_ptr<TXmlInputSource> source =
      OpenSource(stream, systemId, codecClass, keepInitialPosition);
  return ParseInputSource(source.get());
}

TDomDocument* TXmlToDomParser::ParseString(std::string_view text, const WideString& systemId,
                                           TUnicodeCodecClass codecClass,
                                           bool keepInitialPosition) {
  if (text.empty()) {
    throw EAccessViolation("Empty string.");
  }
  TMemoryStream stream(text.data(), static_cast<int64_t>(text.size()));
  return ParseStream(&stream, systemId, codecClass, keepInitialPosition);
}

TDomDocument* TXmlToDomParser::ParseWideString(std::u16string_view text, const WideString& systemId,
                                               TUnicodeCodecClass codecClass,
                                               bool keepInitialPosition) {
  if (text.empty()) {
    throw EAccessViolation("Empty string.");
  }
  // The length is given in bytes, e.g. 3 UTF-16 units make 6 bytes.
  TMemoryStream stream(text.data(), static_cast<int64_t>(text.size() * sizeof(char16_t)));
  return ParseStream(&stream, systemId, codecClass, keepInitialPosition);
}

TDomDocument* TXmlToDomParser::ParseUri(const WideString& systemId, TUnicodeCodecClass codecClass,
                                        bool keepInitialPosition) {
  if (!DOMImpl()) {
    throw EAccessViolation("DOM implementation not specified.");
  }
  WideString publicId;
  WideString resolvedId = systemId;
  // The document's system id is resolvedId as it stands after this call, not necessarily the one
  // passed in.
  std::unique_ptr<TStream> stream = DOMImpl()->resolveResource(u"", publicId, resolvedId);
  if (!stream) {
    // No stream is not an error here: the caller gets a null document and no exception.
    return nullptr;
  }
  return ParseStream(stream.get(), resolvedId, codecClass, keepInitialPosition);
}

void TXmlToDomParser::CheckSource(const TXmlInputSource* source) {
  if (!source) {
    throw EAccessViolation("Input source not specified.");
  }
  if (!DOMImpl()) {
    throw EAccessViolation("DOM implementation not specified.");
  }
  // A text declaration belongs to an external parsed entity, not to a document, so it is refused
  // like a malformed declaration.
  if (source->BadDeclaration() || source->DeclKind() == dkTextDecl) {
    SendErrorNotification({ekInvalidXmlDeclaration, &source->DeclarationPlace(), {}, {}});
    RaiseParserError();
  }
  // Only "1.0" passes; e.g. "1.1" is reported as unsupported.
  if (source->DeclaredVersion() != u"1.0") {
    SendErrorNotification({ekUnsupportedVersion, &source->DeclarationPlace(), {}, {}});
    RaiseParserError();
  }
}

void TXmlToDomParser::ParseInto(TXmlInputSource* source, TDomCustomDocument* document) {
  document->setDocumentURI(source->SystemId());
  FBuilder->SetReferenceNode(document);
  const bool completed = FReader->ParseDocument(source);
  // Cleared whether or not reading completed, so the builder does not keep pointing at the
  // document after a normal return.
  FBuilder->SetReferenceNode(nullptr);
  if (!completed) {
    RaiseParserError();
  }
}

TDomDocument* TXmlToDomParser::ParseInputSource(TXmlInputSource* source) {
  CheckSource(source);
  // Release hands the document to the caller only after ParseInto returned; on an exception it
  // stays with the guard.
  TDocumentGuard<TDomDocument> guard(new TDomDocument(DOMImpl()));
  // The document's validation agent gets the parser's limits, so both enforce the same bounds.
  guard.get()->validationAgent().SetLimits(Limits());
  ParseInto(source, guard.get());
  return guard.Release();
}

void TXmlToDomParser::ParseStringInto(std::string_view text, const WideString& systemId,
                                      TDomCustomDocument* document) {
  if (text.empty()) {
    throw EAccessViolation("Empty string.");
  }
  TMemoryStream stream(text.data(), static_cast<int64_t>(text.size()));
  ParseStreamInto(stream, systemId, document);
}

void TXmlToDomParser::ParseStreamInto(TStream& stream, const WideString& systemId,
                                      TDomCustomDocument* document) {
  // No codec class is forced, and positions count from the stream's first byte.
  const std::unique_ptr<TXmlInputSource> source = OpenSource(&stream, systemId, nullptr, false);
  // The same checks as ParseInputSource, but no new document is made: the caller's document
  // receives the content.
  CheckSource(source.get());
  ParseInto(source.get(), document);
}

} // namespace velmora
