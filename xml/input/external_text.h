#pragma once
// The text of an external parsed entity or an external subset, read through the resource
// resolver of a DOM implementation.

#include <string_view>

#include "runtime/strings.h"

namespace velmora {

class TDomImplementation;

// Reads an external parsed entity or external subset into text. errorCode 0 when it
// worked, else the parse-error kind (148 no resource, 147 unknown encoding, 45 encoding
// error, 69 bad declaration, 151 other version, 150 undecodable text) and an empty text.
// Without a resolver: ENot_Found_Err, as resolveResource raises it.
void LoadExternalText(TDomImplementation& implementation, std::u16string_view baseURI,
                      WideString publicId, int& errorCode, WideString& text, WideString systemId);

} // namespace velmora
