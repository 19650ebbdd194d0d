// The whole conversion as the window and velmora-convert run it, on a backup file of
// arbitrary bytes: load, list the backups, then export every one of them into an address
// file. A step either fails with a library exception or does its work whole: an export
// reported as done leaves a file holding exactly the lines it reported, numbered from 1,
// each ended by CR LF; one that failed leaves the file before it byte for byte.

#include "app/conversion_commands.h"
#include "docservice/document_service.h"
#include "dom/node_lists.h"
#include "runtime/files.h"
#include "tests/fuzz/fuzz_support.h"
#include "xpath/xpath_document.h"

namespace velmora::fuzz {
namespace {

// Answers as a user who confirms every overwrite; counts the lines an export reports.
class TCountingHost : public TConversionHost {
public:
  void SetStatusText(int panel, const NarrowString& text) override {
    if (panel == 0 && FCounting) {
      FReported.push_back(text);
    }
  }
  void ShowProgress(int64_t, int64_t) override {}
  void ProcessMessages() override {}
  NarrowString CountryCodeText() override { return "49"; }
  bool ConfirmOverwrite(const NarrowString&) override { return true; }

  // The entry numbers reported from now on.
  void StartCounting() {
    FCounting = true;
    FReported.clear();
  }
  const std::vector<NarrowString>& Reported() const { return FReported; }

private:
  bool FCounting = false;
  std::vector<NarrowString> FReported;
};

// The file's CR LF lines; false when anything follows the last CR LF.
bool SplitLines(const NarrowString& content, std::vector<std::string_view>& lines) {
  std::string_view rest(content);
  while (!rest.empty()) {
    const size_t end = rest.find("\r\n");
    if (end == std::string_view::npos) {
      return false;
    }
    lines.push_back(rest.substr(0, end));
    rest.remove_prefix(end + 2);
  }
  return true;
}

void CheckExportedFile(const NarrowString& fileName, const std::vector<NarrowString>& reported) {
  NarrowString content;
  if (ReadFileContent(fileName, content) != 0) {
    Broken("an export reported as done leaves its file", fileName);
  }
  std::vector<std::string_view> lines;
  if (!SplitLines(content, lines)) {
    Broken("an export reported as done ends its file with a whole line", content);
  }
  if (lines.size() != reported.size()) {
    Broken("an export's file holds the lines it reported", content);
  }
  for (size_t i = 0; i < lines.size(); ++i) {
    const NarrowString number = std::to_string(i + 1);
    if (reported[i] != number || lines[i].substr(0, number.size() + 1) != number + ";") {
      Broken("the lines of an export are numbered from 1", content);
    }
  }
}

void ExportEvery(TvxDomImplementation& service, const TLoadedBackup& source, TCountingHost& host) {
  std::vector<TDomNode*> backups;
  ListBackups(service, source.Document, host,
              [&backups](const TBackupRow& row) { backups.push_back(row.Folder); });
  const NarrowString addressFile = WriteScratchFile("BUCH.ADR", "stale\r\n");
  for (TDomNode* backup : backups) {
    host.StartCounting();
    NarrowString before;
    ReadFileContent(addressFile, before);
    try {
      if (!ExportBackup(service, source, backup, addressFile, host)) {
        Broken("a confirmed export is done or fails");
      }
    } catch (const Exception&) {
      // A failure the user sees, and the file as it was.
      NarrowString after;
      if (ReadFileContent(addressFile, after) != 0 || after != before) {
        Broken("a failed export leaves the address file as it was");
      }
      continue;
    }
    CheckExportedFile(addressFile, host.Reported());
  }
}

} // namespace
} // namespace velmora::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace velmora;
  using namespace velmora::fuzz;
  // One service for every input, as the window keeps one: each input's document goes
  // before the next comes.
  static TOwned<TvxDomImplementation> service(new TvxDomImplementation);
  const NarrowString backupFile = WriteScratchFile("Mobius.lmc", AsText(data, size));
  TCountingHost host;
  TLoadedBackup source;
  try {
    source = LoadBackup(*service, backupFile);
    ExportEvery(*service, source, host);
  } catch (const Exception&) {
    // A clear failure of the library is a sound answer to hostile input.
  }
  if (source.Document) {
    source.Document->Free();
  }
  if (service->documents()->length() != 0) {
    Broken("a load keeps nothing but the document it hands out");
  }
  return 0;
}
