/*
 * Parses DTD text into a TDtdModel through a chain of a DTD reader, a well-formedness test handler
 * and a TXmlDtdModelBuilder, so the reader's signals reach the builder only after the test
 * handler. The entry points take a string list, bytes, UTF-16 text or a stream, and all of them
 * end in ParseExtSubsetStream or ParseIntSubsetStream, which wrap the input in a source and run
 * the reader. ParseDocTypeDecl handles a whole document type declaration: it resets the model,
 * reads the internal subset, then uses the model's PrepStatus to decide whether the external
 * subset is read, marked unread, or the model is complete. A target model and a DOM implementation
 * must be set before it is called.
 */
#include "xml/dtd/dtd_model_parser.h"

#include <new>

#include "dom/document.h"
#include "dom/other_nodes.h"
#include "dom/uri_rules.h"
#include "dom/wide_string_list.h"
#include "runtime/streams.h"
#include "xml/codecs/utf_codecs.h"
#include "xml/dtd/dtd_model.h"
#include "xml/dtd/dtd_model_builder.h"
#include "xml/dtd/dtd_reader.h"
#include "xml/input/input_sources.h"
#include "xml/input/resource_resolvers.h"
#include "xml/signals/wf_test_handler.h"

namespace velmora {

namespace {

// Concatenates the lines with nothing between them, so any line breaks must already be in the
// strings.
WideString Joined(const TUtilsWideStringList& list) {
  WideString text;
  for (int i = 0; i < list.count(); ++i) {
    text += list.strings(i);
  }
  return text;
}

// Byte length of UTF-16 text, for a memory stream: 5 code units give 10 bytes.
int64_t WideBytes(std::u16string_view text) {
  return static_cast<int64_t>(text.size() * sizeof(char16_t));
}

} // namespace

// All three handlers are created with this parser as owner; the reader's output goes to the test
// handler, whose output goes to the builder.
TDtdToDtdModelParser::TDtdToDtdModelParser(TComponent* owner) : TXmlCustomParser(owner) {
  FReader = new TXmlStandardDtdReader(this);
  FTestHandler = new TXmlWFTestHandler(this);
  FBuilder = new TXmlDtdModelBuilder(this);
  FReader->SetNextHandler(FTestHandler);
  FTestHandler->SetNextHandler(FBuilder);
}

// This setter and SetLimits forward to the reader as well, since the reader does the reading.
void TDtdToDtdModelParser::SetDOMImpl(TDomImplementation* implementation) {
  TXmlCustomParser::SetDOMImpl(implementation);
  FReader->SetDOMImpl(implementation);
}

void TDtdToDtdModelParser::SetLimits(const TXmlLimits& limits) {
  TXmlCustomParser::SetLimits(limits);
  FReader->SetLimits(limits);
}

// The builder keeps its cycle mark only when the same model is set again.
void TDtdToDtdModelParser::SetDtdModel(TDtdModel* model) {
  FModel = model;
  FBuilder->SetDtdModel(model);
}

// The model goes back to its predefined entities only; the builder's own state is not reset here.
void TDtdToDtdModelParser::Reset() {
  FReader->Reset();
  if (FModel) {
    FModel->Reset();
  }
}

// Building an input source can fail on its encoding: unsupported encodings and conversion failures
// become error notifications at failurePlace, after which a parser error is raised; other
// exceptions pass through.
template <class TMake>
auto TDtdToDtdModelParser::MakeSource(TMake make, const TTextPlace& failurePlace)
    -> decltype(make()) {
  try {
    return make();
  } catch (const ENot_Supported_Err&) {
    SendErrorNotification({ekEncodingNotSupported, &failurePlace, {}, {}});
  } catch (const EConvertError&) {
    SendErrorNotification({ekInputEncodingError, &failurePlace, {}, {}});
  }
  RaiseParserError();
}

void TDtdToDtdModelParser::NoteValidityErrors() {
  // Errors the reader reported without stopping mark the model as unable to be valid; the parse
  // methods call this before checking the result, so a failed parse still records them.
  if (FModel && FReader->ErrorSeen()) {
    FModel->NoteValidityErrors();
  }
}

void TDtdToDtdModelParser::ParseExtSubsetStringList(const TUtilsWideStringList& list,
                                                    const WideString& publicId,
                                                    const WideString& systemId) {
  // The joined text is handed on as UTF-16 code units, hence the fixed UTF-16LE codec.
  ParseExtSubsetWideString(Joined(list), publicId, true, TUTF16LECodec::ClassRef(), systemId);
}

void TDtdToDtdModelParser::ParseExtSubsetStream(TStream* stream, const WideString& publicId,
                                                bool keepInitialPosition,
                                                TUnicodeCodecClass codecClass,
                                                const WideString& systemId) {
  if (!stream) {
    throw EAccessViolation("Stream not specified.");
  }
  FBuilder->SetDtdModel(FModel);
  // The same failurePlace object goes to the source constructor and to the notifications in
  // MakeSource.
  TTextPlace failurePlace;
  const std::unique_ptr<TXmlInputSource> source = MakeSource(
      [&] {
        return std::make_unique<TXmlInputSource>(stream, publicId, systemId, BufferSize(),
                                                 codecClass, keepInitialPosition, 0, 0, 0, 0, 1,
                                                 &failurePlace);
      },
      failurePlace);
  // The source is freed by its unique_ptr whether this method returns or throws.
  const bool read = FReader->ParseExternalSubset(source.get());
  NoteValidityErrors();
  if (!read) {
    RaiseParserError();
  }
}

void TDtdToDtdModelParser::ParseExtSubsetString(std::string_view bytes, const WideString& publicId,
                                                bool keepInitialPosition,
                                                TUnicodeCodecClass codecClass,
                                                const WideString& systemId) {
  if (bytes.empty()) {
    throw EAccessViolation("Empty string.");
  }
  TMemoryStream stream(bytes.data(), static_cast<int64_t>(bytes.size()));
  ParseExtSubsetStream(&stream, publicId, keepInitialPosition, codecClass, systemId);
}

void TDtdToDtdModelParser::ParseExtSubsetWideString(std::u16string_view text,
                                                    const WideString& publicId,
                                                    bool keepInitialPosition,
                                                    TUnicodeCodecClass codecClass,
                                                    const WideString& systemId) {
  if (text.empty()) {
    throw EAccessViolation("Empty string.");
  }
  TMemoryStream stream(text.data(), WideBytes(text));
  ParseExtSubsetStream(&stream, publicId, keepInitialPosition, codecClass, systemId);
}

void TDtdToDtdModelParser::ParseIntSubsetStringList(const TUtilsWideStringList& list,
                                                    const WideString& publicId, bool readExternal,
                                                    const TSubsetStart& start,
                                                    TDomStandalone standalone,
                                                    const WideString& systemId) {
  ParseIntSubsetWideString(Joined(list), publicId, readExternal, start, standalone, systemId);
}

void TDtdToDtdModelParser::ParseIntSubsetStream(TStream* stream, const WideString& publicId,
                                                bool readExternal, const TSubsetStart& start,
                                                TDomStandalone standalone,
                                                TUnicodeCodecClass codecClass,
                                                const WideString& systemId) {
  if (!stream) {
    throw EAccessViolation("Stream not specified.");
  }
  FBuilder->SetDtdModel(FModel);
  // The internal source starts counting at the subset's byte, character, column and line within
  // the document, so reported places match the document text.
  const std::unique_ptr<TXmlSimpleInputSource> source = MakeSource(
      [&] {
        return std::make_unique<TXmlSimpleInputSource>(stream, publicId, systemId, BufferSize(),
                                                       codecClass, start.Byte, start.Char,
                                                       start.Column, 0, start.Line);
      },
      TTextPlace());
  const bool read = FReader->ParseInternalSubset(source.get(), standalone, readExternal);
  NoteValidityErrors();
  if (!read) {
    RaiseParserError();
  }
}

void TDtdToDtdModelParser::ParseIntSubsetString(std::string_view bytes, const WideString& publicId,
                                                bool readExternal, const TSubsetStart& start,
                                                TDomStandalone standalone,
                                                TUnicodeCodecClass codecClass,
                                                const WideString& systemId) {
  if (bytes.empty()) {
    throw EAccessViolation("Empty string.");
  }
  TMemoryStream stream(bytes.data(), static_cast<int64_t>(bytes.size()));
  ParseIntSubsetStream(&stream, publicId, readExternal, start, standalone, codecClass, systemId);
}

void TDtdToDtdModelParser::ParseIntSubsetWideString(std::u16string_view text,
                                                    const WideString& publicId, bool readExternal,
                                                    const TSubsetStart& start,
                                                    TDomStandalone standalone,
                                                    const WideString& systemId) {
  if (text.empty()) {
    throw EAccessViolation("Empty string.");
  }
  TMemoryStream stream(text.data(), WideBytes(text));
  // The codec is fixed to UTF-16LE because the stream holds the char16_t units of text.
  ParseIntSubsetStream(&stream, publicId, readExternal, start, standalone,
                       TUTF16LECodec::ClassRef(), systemId);
}

void TDtdToDtdModelParser::ReadExternalSubset(const TDocTypeFacts& doctype) {
  WideString publicId = doctype.PublicId;
  WideString systemId = doctype.SystemId;
  std::unique_ptr<TStream> stream;
  WideString reason;
  try {
    stream = DOMImpl()->resolveResource(doctype.DocumentUri, publicId, systemId);
    // A null stream means the resolver found nothing, and its failure reason goes into the
    // notification.
    if (!stream) {
      reason = DOMImpl()->ResourceResolver()->FailureReason();
    }
  } catch (const ENot_Found_Err& failure) {
    // No resolver: the subset cannot be opened, as when the resolver finds nothing.
    reason = NarrowToWide(failure.what());
  }
  if (!stream) {
    // A validity error: the declarations of the internal subset stand, unless the error
    // handling stops.
    const bool go = SendErrorNotification({ekExtSubsetNotFound, doctype.Place, reason, doctype.SystemId});
    // The validity error is noted whether or not handling continues; the notification's result
    // chooses psExtSubsetUnread to continue or psAborted to stop.
    FModel->NoteValidityErrors();
    FModel->SetPrepStatus(go ? psExtSubsetUnread : psAborted);
    return;
  }
  WideString resolved;
  // The external subset's declarations get a system identifier resolved against the document URI;
  // if resolution fails, the raw identifier is used.
  if (!resolveUri(doctype.DocumentUri, doctype.SystemId, resolved)) {
    resolved = doctype.SystemId;
  }
  ParseExtSubsetStream(stream.get(), doctype.PublicId, false, nullptr, resolved);
}

void TDtdToDtdModelParser::ParseDocTypeDecl(TDomDocumentTypeDecl* doctype, bool readExternal) {
  if (!doctype) {
    throw EAccessViolation("Document type declaration not specified.");
  }
  if (!DOMImpl()) {
    throw EAccessViolation("DOM implementation not specified.");
  }
  if (!FModel) {
    throw EAccessViolation("Target DTD model not specified.");
  }
  TDomCustomDocument* document = doctype->ownerDocument();
  // The document must come from this parser's DOM implementation, whose resolver opens the
  // external subset.
  if (!document || document->implementation() != DOMImpl()) {
    throw EWrong_DOM_Implementation_Err(dom_messages::kWrongDomImplementation);
  }
  TDocTypeFacts facts;
  facts.InternalSubset = doctype->internalSubset();
  // The internal subset's start position is copied so that its places are reported relative to the
  // whole document.
  facts.SubsetStart = {doctype->IntSubsetStartLine, doctype->IntSubsetStartColumn,
                       doctype->IntSubsetStartChar, doctype->IntSubsetStartByte};
  facts.PublicId = doctype->publicId();
  facts.SystemId = doctype->systemId();
  facts.Standalone = static_cast<TDomStandalone>(document->xmlStandalone());
  facts.DocumentUri = document->documentURI();
  ParseDocTypeDecl(facts, readExternal);
}

void TDtdToDtdModelParser::ParseDocTypeDecl(const TDocTypeFacts& doctype, bool readExternal) {
  if (!DOMImpl()) {
    throw EAccessViolation("DOM implementation not specified.");
  }
  if (!FModel) {
    throw EAccessViolation("Target DTD model not specified.");
  }
  // Reset first, so the model holds only the predefined entities when the internal subset is read.
  Reset();
  try {
    if (!doctype.InternalSubset.empty()) {
      ParseIntSubsetWideString(doctype.InternalSubset, u"", readExternal, doctype.SubsetStart,
                               doctype.Standalone, doctype.DocumentUri);
    } else {
      // Without an internal subset the reader is not run at all.
      FModel->SetPrepStatus(psNoDeclarations);
    }
    const TDtdPrepStatus status = FModel->PrepStatus();
    // Any other status, such as psIncomplete or psExtSubsetUnread after an unread parameter-entity
    // reference, ends here without the external subset.
    if (status != psIntSubsetComplete && status != psNoDeclarations) {
      return;
    }
    // Worked: an internal subset with no identifiers goes to psInProgress at its start,
    // psIntSubsetComplete at its end and psComplete here; with no internal subset the model stays
    // psNoDeclarations.
    if (doctype.SystemId.empty() && doctype.PublicId.empty()) {
      if (status == psIntSubsetComplete) {
        FModel->SetPrepStatus(psComplete);
      }
    } else if (readExternal) {
      ReadExternalSubset(doctype);
    } else if (status == psIntSubsetComplete) {
      FModel->SetPrepStatus(psExtSubsetUnread);
    }
  } catch (const std::bad_alloc&) {
    FModel->SetPrepStatus(psAborted);
    throw;
  } catch (const std::exception&) {
    FModel->SetPrepStatus(psAborted);
  }
}

} // namespace velmora
