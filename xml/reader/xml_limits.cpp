/*
 * Raises the too-large-source error, giving the limit in whole megabytes, rounded down.
 */
#include "xml/reader/xml_limits.h"

#include "runtime/exceptions.h"
#include "runtime/format.h"

namespace velmora {

void RaiseSourceTooLarge(int64_t maxBytes) {
  throw EReadError(Format(kSourceTooLarge, {static_cast<long long>(maxBytes >> 20)}));
}

} // namespace velmora
