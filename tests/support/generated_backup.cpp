/*
 * Builds nested XML by appending numbered contact elements until the text reaches minBytes, then
 * closes the three folders and the root.
 */
#include "tests/support/generated_backup.h"

#include <string>

namespace velmora::testing {

NarrowString GeneratedBackup(size_t minBytes) {
  NarrowString backup = "<Data><Folder name='A'><Folder name='1'><Folder name='Contacts'>";
  for (int i = 0; backup.size() < minBytes; ++i) {
    const std::string n = std::to_string(i);
    backup += "<Contact><Name>N" + n + "</Name><Number>+49 30 " + n + "</Number></Contact>";
  }
  return backup + "</Folder></Folder></Folder></Data>";
}

} // namespace velmora::testing
