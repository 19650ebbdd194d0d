/*
 * Runs velmora-convert. RunConvertTool answers --help or --version when either is the only
 * argument; otherwise ParseOptions fills a TOptions and Convert does the work, and any exception
 * becomes an exit status. Convert loads the backup file through a document service and lists its
 * backups through a TConsoleHost, which stands in for the window. It then either prints that list
 * or exports the chosen backup to the address file. The host passes the country code and the
 * --force choice to the shared conversion code, and on a terminal it redraws a one-line progress
 * display at most every 100 ms.
 */
#include "cli/convert_tool.h"

#include <chrono>
#include <optional>
#include <ostream>

#include "app/application.h"
#include "app/conversion_commands.h"
#include "app/refresh_pacer.h"
#include "cli/exit_codes.h"
#include "docservice/document_service.h"
#include "dom/dom_exceptions.h"
#include "platform/executable_path.h"
#include "platform/stop_signals.h"
#include "runtime/exceptions.h"
#include "runtime/files.h"
#include "runtime/format.h"
#include "runtime/numbers.h"
#include "toolkit/string_toolkit.h"

namespace velmora {

namespace {

const char* const kUsageText =
    "usage: velmora-convert [--list] [--backup N] [--country-code CC] [-o FILE] [--force] BACKUP\n"
    "\n"
    "Writes the contacts of one backup in a Mobius backup file into a Phoner address file.\n"
    "\n"
    "  --list             print the backups that hold contacts, one line each:\n"
    "                     number, device, date (tab-separated; control characters\n"
    "                     in names as spaces); write nothing\n"
    "  --backup N         export backup N of that list (default: the last)\n"
    "  --country-code CC  the home country code (default 49)\n"
    "  -o FILE            the address file (default BUCH.ADR)\n"
    "  --force            replace an existing address file\n"
    "  --help             print this text\n"
    "  --version          print the program's version\n"
    "\n"
    "The address file is replaced only when every line is written: a failure leaves\n"
    "the old file as it was. The backup file itself is never written over.\n"
    "\n"
    "Exit status: 0 done, 1 the conversion failed, 2 bad usage.\n";

// The command line as read, with the defaults the usage text names.
struct TOptions {
  bool List = false;
  bool Force = false;
  int Backup = 0; // from 1; 0: the last
  NarrowString CountryCode = "49";
  NarrowString OutFile = "BUCH.ADR";
  NarrowString BackupFile;
};

// A field of a --list line: each control character (tab and line breaks among them) as one
// space, so that the line format holds whatever a name holds. These bytes mean the same in
// every narrow encoding and are never part of another character.
NarrowString OneLineField(std::string_view text) {
  NarrowString field(text);
  for (char& c : field) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
      c = ' ';
    }
  }
  return field;
}

// Reads the options; false, with the reason in problem, for bad usage.
bool ParseOptions(const std::vector<NarrowString>& arguments, TOptions& options,
                  NarrowString& problem) {
  for (size_t i = 0; i < arguments.size(); ++i) {
    const NarrowString& argument = arguments[i];
    // A value option takes the next argument whatever it is, so "-o --force" names an address file
    // called --force.
    const bool hasValue = i + 1 < arguments.size();
    if (argument == "--list") {
      options.List = true;
    } else if (argument == "--force") {
      options.Force = true;
    } else if (argument == "--backup" || argument == "--country-code" || argument == "-o") {
      if (!hasValue) {
        problem = argument + " needs a value";
        return false;
      }
      const NarrowString& value = arguments[++i];
      if (argument == "-o") {
        options.OutFile = value;
        continue;
      }
      const std::optional<int32_t> number = TryStrToInt(value);
      // Backups are numbered from 1, so --backup 0 or below is refused; the country code only has
      // to be an integer, and it is stored as IntToStr writes the parsed number rather than as
      // typed.
      if (!number || (argument == "--backup" && *number < 1)) {
        problem = argument + " needs " + (argument == "--backup" ? "a positive " : "an ") +
                  "integer, not '" + value + "'";
        return false;
      }
      if (argument == "--backup") {
        options.Backup = *number;
      } else {
        // As the window's spin field shows it.
        options.CountryCode = IntToStr(*number);
      }
    } else if (argument.size() > 1 && argument[0] == '-') {
      problem = "unknown option " + argument;
      return false;
    } else if (options.BackupFile.empty()) {
      // The first bare argument, a lone "-" included, is the backup file; a second one is bad
      // usage.
      options.BackupFile = argument;
    } else {
      problem = "one backup file only";
      return false;
    }
  }
  // --list needs the backup file too, so an empty command line ends here.
  if (options.BackupFile.empty()) {
    problem = "no backup file";
    return false;
  }
  return true;
}

// The window's status bar as one line that is written over, on a terminal, ten times a
// second; nothing elsewhere.
class TConsoleHost final : public TConversionHost {
public:
  TConsoleHost(std::ostream& err, bool show, NarrowString countryCode, bool force)
      : FErr(err), FShow(show), FCountryCode(std::move(countryCode)), FForce(force) {}
  ~TConsoleHost() override {
    // Only a line that was drawn is erased, so output that is not a terminal never gets this
    // escape sequence.
    if (FDrawn) {
      FErr << "\r\x1b[K" << std::flush;
    }
  }

  void SetStatusText(int panel, const NarrowString& text) override {
    // Panel 0 has its own slot; every other panel number shares the second.
    FPanels[panel == 0 ? 0 : 1] = text;
  }
  void ShowProgress(int64_t done, int64_t total) override {
    FDone = done;
    FTotal = total;
  }
  void ProcessMessages() override {
    // Off a terminal nothing is ever drawn; on one, the pacer lets a call through at most once per
    // 100 ms and the other calls return at once.
    if (!FShow || !FPacer.Due()) {
      return;
    }
    FDrawn = true;
    // Without a total the two panel texts stand side by side; with one, e.g. 12 of 340 done, the
    // line starts "12 / 340  " and ends with the second panel.
    const NarrowString line = FTotal == 0 ? FPanels[0] + "  " + FPanels[1]
                                          : Format("%d / %d  ", {FDone, FTotal}) + FPanels[1];
    // The carriage return and the erase-to-end-of-line sequence redraw the same terminal line in
    // place.
    FErr << "\r\x1b[K" << Fitted(line) << std::flush;
  }
  NarrowString CountryCodeText() override { return FCountryCode; }
  bool ConfirmOverwrite(const NarrowString&) override { return FForce; }

private:
  // At most one terminal line, cut between characters.
  static NarrowString Fitted(NarrowString line) {
    constexpr size_t kWidth = 79;
    if (line.size() > kWidth) {
      size_t cut = kWidth;
      // A byte of the form 10xxxxxx continues a UTF-8 character, so stepping back to its lead byte
      // and cutting there keeps whole characters; e.g. a two-byte character at bytes 78 and 79
      // gives cut 78 and leaves 78 bytes.
      while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) {
        --cut;
      }
      line.resize(cut);
    }
    return line;
  }

  std::ostream& FErr;
  bool FShow;
  NarrowString FCountryCode;
  bool FForce;
  NarrowString FPanels[2];
  int64_t FDone = 0;
  int64_t FTotal = 0;
  TRefreshPacer FPacer{std::chrono::milliseconds(100)};
  bool FDrawn = false;
};

// Loads the backup; a parse error names the file first, as compilers and velmora-xml do.
TLoadedBackup LoadNamedBackup(TvxDomImplementation& service, const NarrowString& fileName) {
  try {
    return LoadBackup(service, fileName);
  } catch (const EParserException& failure) {
    throw EParserException(fileName + ": " + failure.Message());
  }
}

int Convert(const TOptions& options, std::ostream& out, std::ostream& err, bool progress) {
  // Loading, listing and exporting all go through this one service.
  TOwned<TvxDomImplementation> service(new TvxDomImplementation);
  const TLoadedBackup source = LoadNamedBackup(*service, options.BackupFile);
  std::vector<TBackupRow> rows;
  std::optional<int32_t> written;
  {
    // The host clears its progress line when it goes, before the summary is written.
    TConsoleHost host(err, progress, options.CountryCode, options.Force);
    // Every row ListBackups reports is collected in order; that order gives the 1-based numbers
    // --list prints and --backup selects.
    ListBackups(*service, source.Document, host,
                [&](const TBackupRow& row) { rows.push_back(row); });
    if (options.List) {
      for (size_t i = 0; i < rows.size(); ++i) {
        out << i + 1 << '\t' << OneLineField(rows[i].Device) << '\t' << OneLineField(rows[i].Date)
            << '\n';
      }
      return kSuccess;
    }
    if (rows.empty()) {
      throw EConvertError("No backup in " + options.BackupFile + " holds contacts");
    }
    // Backup 0 means the last row. E.g. with three rows, 0 picks row 3 and 5 is refused below; the
    // index used is chosen - 1.
    const size_t chosen = options.Backup == 0 ? rows.size() : static_cast<size_t>(options.Backup);
    if (chosen > rows.size()) {
      throw EConvertError("There is no backup " + IntToStr(options.Backup) + ": " +
                          options.BackupFile + " lists " + IntToStr(rows.size()));
    }
    // The host answers the overwrite question from --force; an empty result means nothing was
    // written.
    written = ExportBackup(*service, source, rows[chosen - 1].Folder, options.OutFile, host);
  }
  // An empty result is reported as an existing address file that --force would replace.
  if (!written) {
    throw EConvertError(ExpandFileName(options.OutFile) + " exists; --force replaces it");
  }
  err << ExportSummary(*written, options.OutFile) << '\n';
  return kSuccess;
}

} // namespace

int RunConvertTool(const std::vector<NarrowString>& arguments, std::ostream& out, std::ostream& err,
                   bool progress) {
  // --help and --version count only as the sole argument; among other arguments ParseOptions
  // rejects them as unknown options.
  if (arguments.size() == 1 && (arguments[0] == "--help" || arguments[0] == "-h")) {
    out << kUsageText;
    return kSuccess;
  }
  if (arguments.size() == 1 && arguments[0] == "--version") {
    out << "velmora-convert " << FileVersionText(ExecutablePath()) << '\n';
    return kSuccess;
  }
  TOptions options;
  NarrowString problem;
  if (!ParseOptions(arguments, options, problem)) {
    err << "velmora-convert: " << problem << " (try velmora-convert --help)\n";
    return kUsage;
  }
  try {
    return Convert(options, out, err, progress);
  } catch (const EAbort&) {
    // Only a stop signal ends an export here; the status says which, as a shell would.
    err << "velmora-convert: interrupted; nothing was written to "
        << ExpandFileName(options.OutFile) << '\n';
    return kStoppedBySignal + TakeStopSignal();
  } catch (const std::exception& failure) {
    // Any other failure, a load or conversion error among them, is one line on err with status 1.
    err << "velmora-convert: " << TApplication::ErrorBoxText(FailureText(failure)) << '\n';
    return kFailure;
  }
}

} // namespace velmora
