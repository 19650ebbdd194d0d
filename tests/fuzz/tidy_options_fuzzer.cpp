// HTML Tidy as a component with the options the document service leaves off: the first
// byte picks script pre-scanning, unknown tags, the merging of orphaned forms, congruent
// output, an error file and the output mode; the rest is the page. Cleaning ends with text
// or a library exception, and the error file, when asked for, is written.

#include "docservice/html/tidy.h"
#include "runtime/files.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace velmora;
  using namespace velmora::fuzz;
  if (size == 0) {
    return 0;
  }
  const uint8_t options = data[0];
  const NarrowString page(AsText(data + 1, size - 1));
  TOwned<TTidy> tidy(new TTidy);
  tidy->SetPreScanScripts(options & 1);
  tidy->SetAllowUnknownTags(options & 2);
  tidy->SetMergeOrphanForms(options & 4);
  tidy->SetCongruent(options & 8);
  tidy->SetOutputMode(static_cast<TidyOutputMode>((options >> 4) & 3));
  tidy->SetForceOutput(options & 64);
  const bool errorFile = options & 128;
  if (errorFile) {
    tidy->SetErrorFile(WriteScratchFile("tidy-errors.txt", ""));
  }
  try {
    tidy->CleanText(page);
  } catch (const Exception&) {
    // A clear failure of the library is a sound answer to hostile input.
  }
  NarrowString written;
  if (errorFile && ReadFileContent(tidy->ErrorFile(), written) != 0) {
    Broken("a cleaning with an error file leaves that file", tidy->ErrorFile());
  }
  return 0;
}
