/*
 * Carries problems from handlers back to the reader that produced the signal, and lets a reader
 * fetch external text through its DOM implementation. SendError is where a report becomes a
 * decision: OnError sees it first, then the implementation decides whether reading stops by
 * exception, or without one the severity does.
 */
#include "xml/signals/handlers.h"

#include "dom/dom_exceptions.h"
#include "xml/input/external_text.h"

namespace velmora {

namespace {

constexpr const char* kSignalProcessingException = "Signal Processing Exception";

} // namespace

void TXmlCustomHandler::ReportError(TXmlCustomReader* origin, const TXmlErrorDetail& detail) {
  if (origin) {
    origin->SendError(detail);
    return;
  }
  if (SeverityOf(detail.Kind) == svFatal) {
    throw EParserException(kSignalProcessingException);
  }
}

void TXmlCustomReader::ReadExternalEntity(std::u16string_view baseUri, const WideString& publicId,
                                          TXmlErrorType& errorKind, WideString& text,
                                          const WideString& systemId) {
  if (TDomImplementation* implementation = DOMImpl()) {
    LoadExternalText(*implementation, baseUri, publicId, errorKind, text, systemId);
    return;
  }
  text.clear();
  errorKind = ekResourceNotFound;
}

void TXmlCustomReader::SendError(const TXmlErrorDetail& detail) {
  const TDomError error(detail);
  if (OnError) {
    OnError(this, error);
  }
  TDomImplementation* implementation = DOMImpl();
  // Without an implementation, only fatal kinds stop the reading.
  const bool go =
      implementation ? implementation->handleError(this, &error) : error.Severity() != svFatal;
  if (!go) {
    throw EParserException(kSignalProcessingException);
  }
}

} // namespace velmora
