// The window's export against the command line's, on one backup: the real Qt window (on
// whatever platform QT_QPA_PLATFORM names: offscreen, or xcb under Xvfb) imports the backup,
// then exports its last backup several times; between its rounds the same export runs as
// velmora-convert runs it, through the shared command with a host that only keeps the
// status texts. Prints the median of each, the ratios of the rounds and the process's peak
// memory (the backup is loaded twice: once by the window, once for the command).
//
// usage: bench_window_export BACKUP [ROUNDS]

#include <QApplication>
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/conversion_commands.h"
#include "app/form_storage.h"
#include "app/main_form.h"
#include "app/qt/main_window.h"
#include "docservice/document_service.h"
#include "runtime/strings.h"

namespace velmora {
namespace {

using TClock = std::chrono::steady_clock;

// What velmora-convert's host does without a terminal: keeps the texts, shows nothing.
class TQuietHost final : public TConversionHost {
public:
  void SetStatusText(int panel, const NarrowString& text) override { FPanels[panel & 1] = text; }
  void ShowProgress(int64_t done, int64_t total) override {
    FDone = done;
    FTotal = total;
  }
  void ProcessMessages() override {}
  NarrowString CountryCodeText() override { return "49"; }
  bool ConfirmOverwrite(const NarrowString&) override { return true; }

private:
  NarrowString FPanels[2];
  int64_t FDone = 0;
  int64_t FTotal = 0;
};

double Seconds(TClock::duration duration) {
  return std::chrono::duration<double>(duration).count();
}

// The processor seconds the process has used.
double ProcessorSeconds() {
  timespec now{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

struct TRound {
  double Wall = 0;
  double Processor = 0;
};

template <class TAction> TRound Timed(TAction&& action) {
  const TClock::time_point start = TClock::now();
  const double processor = ProcessorSeconds();
  action();
  return {Seconds(TClock::now() - start), ProcessorSeconds() - processor};
}

// "median (min, max)" of values.
void PrintSpread(const char* what, std::vector<double> values, const char* unit) {
  std::sort(values.begin(), values.end());
  std::printf("%-38s median %.3f%s (min %.3f, max %.3f)\n", what, values[values.size() / 2], unit,
              values.front(), values.back());
}

int Run(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: bench_window_export BACKUP [ROUNDS]\n");
    return 2;
  }
  const NarrowString backup = std::filesystem::absolute(argv[1]).string();
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  const std::filesystem::path work = std::filesystem::temp_directory_path() / "velmora-bench";
  std::filesystem::create_directories(work);
  const NarrowString windowFile = (work / "window.ADR").string();
  const NarrowString commandFile = (work / "command.ADR").string();

  QApplication qt(argc, argv);
  Application().SetTitle("Velmora");
  TQtMainWindow window;
  TfrmMain* form = new TfrmMain(nullptr, window);
  form->FormStorage1()->SetIniFileName((work / "velmora.INI").string());
  window.SetForm(form);
  Application().SetMainForm(form);
  window.show();
  QCoreApplication::processEvents();
  window.SetFileNameText(feLMCFile, backup);
  window.SetFileNameText(feOutFile, windowFile);
  const TRound import = Timed([&] { form->ImportButtonClicked(); });
  if (window.SelectedRow() == kNoRow) {
    std::fprintf(stderr, "%s: the import listed no backup\n", backup.c_str());
    return 1;
  }

  TOwned<TvxDomImplementation> service(new TvxDomImplementation);
  const TLoadedBackup loaded = LoadBackup(*service, backup);
  std::vector<TBackupRow> rows;
  TQuietHost quiet;
  ListBackups(*service, loaded.Document, quiet,
              [&rows](const TBackupRow& row) { rows.push_back(row); });

  std::vector<TRound> windowRounds, commandRounds;
  for (int round = 0; round < rounds; ++round) {
    std::filesystem::remove(windowFile);
    windowRounds.push_back(Timed([&] { form->ExportButtonClicked(); }));
    std::filesystem::remove(commandFile);
    commandRounds.push_back(
        Timed([&] { ExportBackup(*service, loaded, rows.back().Folder, commandFile, quiet); }));
  }
  const bool same =
      std::filesystem::file_size(windowFile) == std::filesystem::file_size(commandFile);
  std::printf("platform %s, %d rounds, import %.2f s\n",
              QGuiApplication::platformName().toStdString().c_str(), rounds, import.Wall);
  // Each round's window export against the command's export run right after it.
  std::vector<double> wall[2], processor[2], wallRatio, processorRatio;
  for (size_t i = 0; i < windowRounds.size(); ++i) {
    wall[0].push_back(windowRounds[i].Wall);
    wall[1].push_back(commandRounds[i].Wall);
    processor[0].push_back(windowRounds[i].Processor);
    processor[1].push_back(commandRounds[i].Processor);
    wallRatio.push_back(windowRounds[i].Wall / commandRounds[i].Wall);
    processorRatio.push_back(windowRounds[i].Processor / commandRounds[i].Processor);
  }
  PrintSpread("window export, wall", wall[0], " s");
  PrintSpread("command export, wall", wall[1], " s");
  PrintSpread("window export, processor", processor[0], " s");
  PrintSpread("command export, processor", processor[1], " s");
  PrintSpread("window / command per round, wall", wallRatio, "");
  PrintSpread("window / command per round, processor", processorRatio, "");
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  std::printf("peak %ld MiB (the backup loaded twice); files %s\n", usage.ru_maxrss / 1024,
              same ? "of the same size" : "DIFFER");
  window.close();
  form->Free();
  return same ? 0 : 1;
}

} // namespace
} // namespace velmora

int main(int argc, char** argv) {
  return velmora::Run(argc, argv);
}
