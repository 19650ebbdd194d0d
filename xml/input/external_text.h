#pragma once
// The text of an external parsed entity or an external subset, read through the resource
// resolver of a DOM implementation.

#include <string_view>

#include "dom/error_kinds.h"
#include "runtime/strings.h"

namespace velmora {

class TDomImplementation;

// Reads an external parsed entity or external subset into text. errorCode ekNone when it
// worked, else the kind of the failure (no resource, unknown encoding, encoding error, bad
// declaration, other version, undecodable text) and an empty text.
// Without a resolver: ENot_Found_Err, as resolveResource raises it.
void LoadExternalText(TDomImplementation& implementation, std::u16string_view baseURI,
                      WideString publicId, TXmlErrorType& errorCode, WideString& text,
                      WideString systemId);

} // namespace velmora
