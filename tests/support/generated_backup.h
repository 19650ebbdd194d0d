#pragma once
// Backup files large enough that reading or exporting them takes many rounds of events.

#include <cstddef>

#include "runtime/strings.h"

namespace velmora::testing {

// A backup file of at least minBytes: device "A" with backup "1", whose "Contacts" folder
// holds contacts named "N0", "N1", ..., each with one number.
NarrowString GeneratedBackup(size_t minBytes);

} // namespace velmora::testing
