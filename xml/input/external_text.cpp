#include "xml/input/external_text.h"

#include "dom/dom_exceptions.h"
#include "dom/dom_implementation.h"
#include "dom/parse_errors.h"
#include "runtime/exceptions.h"
#include "xml/input/input_sources.h"

namespace velmora {

void LoadExternalText(TDomImplementation& implementation, std::u16string_view baseURI,
                      WideString publicId, TXmlErrorType& errorCode, WideString& text,
                      WideString systemId) {
  // Cleared first, so every failure path leaves the text empty.
  text.clear();
  std::unique_ptr<TStream> stream = implementation.resolveResource(baseURI, publicId, systemId);
  if (!stream) {
    errorCode = ekResourceNotFound;
    return;
  }
  // Declared after stream, so it is destroyed first, while the stream it reads is still alive.
  std::unique_ptr<TXmlInputSource> source;
  try {
    source = std::make_unique<TXmlInputSource>(stream.get(), publicId, systemId, 4096, nullptr,
                                               false, 0, 0, 0, 0, 1);
  } catch (const ENot_Supported_Err&) {
    errorCode = ekEncodingNotSupported;
    return;
  } catch (const EConvertError&) {
    errorCode = ekInputEncodingError;
    return;
  }
  // An external entity may carry a text declaration, never a full XML declaration.
  if (source->BadDeclaration() || source->DeclKind() == dkXmlDecl) {
    errorCode = ekInvalidTextDeclaration;
    return;
  }
  // Without a declaration the version keeps its default "1.0", so only a declared other version
  // fails.
  if (source->DeclaredVersion() != u"1.0") {
    errorCode = ekUnsupportedVersion;
    return;
  }
  try {
    WideString result;
    for (source->Next(); !source->AtEnd(); source->Next()) {
      AppendUtf16(result, source->Current().Code);
    }
    // Assigned only after the whole entity was read, so a failure midway leaves text empty.
    text = std::move(result);
    errorCode = ekNone;
  } catch (const Exception&) {
    errorCode = ekUnreadableExternalEntity;
  }
}

} // namespace velmora
