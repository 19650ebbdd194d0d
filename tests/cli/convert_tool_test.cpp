/*
 * Drives the convert tool's entry point in-process and checks its exit status, standard output and
 * error text against fixed expectations. Convert wraps RunConvertTool with string streams, so each
 * test sees the status and both streams as one TRun value. ConvertToolTest gives every test a
 * fresh temporary folder, the sample backup path and an address-file path inside that folder.
 * Status 0 is success, 1 a failed conversion, 2 bad usage, and 128 plus the signal number an
 * export ended by a stop signal.
 */
#include "cli/convert_tool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <sstream>
#include <thread>

#include "platform/stop_signals.h"
#include "runtime/files.h"
#include "tests/support/temp_folder.h"
#ifndef _WIN32
#include "tests/support/file_size_limit.h"
#endif
#include "tests/support/generated_backup.h"

namespace velmora::testing {
namespace {

// Result of one in-process run: the exit status and everything written to the output and error
// streams.
struct TRun {
  int Status;
  std::string Out, Err;
};

// progress is passed straight to RunConvertTool; only the progress test sets it, to see the
// redrawn status line on the error stream.
TRun Convert(const std::vector<NarrowString>& arguments, bool progress = false) {
  std::ostringstream out, err;
  const int status = RunConvertTool(arguments, out, err, progress);
  return {status, out.str(), err.str()};
}

class ConvertToolTest : public ::testing::Test {
protected:
  // FOut is built from FFolder, which works because FFolder is declared before FOut and members
  // initialise in declaration order.
  ConvertToolTest()
      : FBackup(TestDataFile("../../examples/Mobius.lmc")), FOut(FFolder.File("BUCH.ADR")) {}

  TTempFolder FFolder;
  NarrowString FBackup;
  NarrowString FOut;
};

// The sample backup's last backup, as the reference converters write it.
TEST_F(ConvertToolTest, WritesTheAddressFileOfTheLastBackupByteForByte) {
  // With no --backup the last backup of the sample is converted; the summary goes to the error
  // stream, not to standard output.
  const TRun run = Convert({"-o", FOut, FBackup});
  EXPECT_EQ(run.Status, 0) << run.Err;
  EXPECT_EQ(run.Err, "81 entries written to " + FOut + "\n");
  EXPECT_EQ(ReadWholeFile(FOut), ReadWholeFile(TestDataFile("convert/Mobius.adr")));
}

TEST_F(ConvertToolTest, ListsTheBackupsAsTheWindowDoes) {
  // --list writes one tab-separated line per backup to standard output, numbered from 1, and
  // writes no address file, as the last check shows.
  const TRun run = Convert({"--list", FBackup});
  EXPECT_EQ(run.Status, 0);
  EXPECT_EQ(run.Out, "1\tNokia 6230i\t2026-01-01 12:00\n"
                     "2\tNokia 6230i\t2026-02-01 12:01\n"
                     "3\tNokia 6230i\t2026-03-01 12:02\n"
                     "4\tHandy Büro\t2026-01-02 12:00\n"
                     "5\tHandy Büro\t2026-02-02 12:01\n"
                     "6\tHandy Büro\t2026-03-02 12:02\n");
  EXPECT_FALSE(FileExists(FFolder.File("BUCH.ADR")));
}

TEST_F(ConvertToolTest, ListWritesControlCharactersOfNamesAsSpaces) {
  // The names carry tabs, line feeds and a carriage return as character references; after
  // trimming, each inner control character becomes a space, so the carriage return and line feed
  // of the second name become two spaces.
  FFolder.WriteFile("Mobius.lmc",
                    "<Data><Folder name='&#9;x&#10;y&#9;'>"
                    "<Folder name='2026&#13;&#10;01&#9;'><Folder name='Contacts'/></Folder>"
                    "</Folder></Data>");
  const TRun run = Convert({"--list", FFolder.File("Mobius.lmc")});
  EXPECT_EQ(run.Status, 0) << run.Err;
  EXPECT_EQ(run.Out, "1\tx y\t2026  01\n"); // the names come trimmed
}

TEST_F(ConvertToolTest, ChoosesTheBackupAndTheCountryCode) {
  FFolder.WriteFile("Mobius.lmc", "<Data><Folder name='D'>"
                                  "<Folder name='1'><Folder name='Contacts'><Contact><Name>A</Name>"
                                  "<Number>+1 555</Number></Contact></Folder></Folder>"
                                  "<Folder name='2'><Folder name='Contacts'/></Folder>"
                                  "</Folder></Data>");
  // Backup 1 holds the only contact; with country code 01 the number's +1 prefix is written as 0,
  // as the expected line shows.
  TRun run =
      Convert({"--backup", "1", "--country-code", "01", "-o", FOut, FFolder.File("Mobius.lmc")});
  EXPECT_EQ(run.Status, 0) << run.Err;
  EXPECT_EQ(ReadWholeFile(FOut), "1;entry;A;0 555;1;0;;;;0;;;;\r\n");

  // Asking for backup 3 of a file that lists 2 fails with status 1 even with --force.
  run = Convert({"--backup", "3", "-o", FOut, "--force", FFolder.File("Mobius.lmc")});
  EXPECT_EQ(run.Status, 1);
  EXPECT_EQ(run.Err,
            "velmora-convert: There is no backup 3: " + FFolder.File("Mobius.lmc") + " lists 2.\n");

  FFolder.WriteFile("None.lmc", "<Data><Folder name='D'><Folder name='1'/></Folder></Data>");
  // A backup folder without a Contacts folder counts as holding no contacts; this failure leaves
  // the address file of the first run untouched, as the last check proves.
  run = Convert({"-o", FOut, "--force", FFolder.File("None.lmc")});
  EXPECT_EQ(run.Status, 1);
  EXPECT_EQ(run.Err,
            "velmora-convert: No backup in " + FFolder.File("None.lmc") + " holds contacts.\n");
  EXPECT_EQ(ReadWholeFile(FOut), "1;entry;A;0 555;1;0;;;;0;;;;\r\n");
}

TEST_F(ConvertToolTest, OverwritesAnAddressFileOnlyWhenForced) {
  FFolder.WriteFile("BUCH.ADR", "kept");
  // Without --force an existing address file stops the run with status 1 and the file keeps its
  // content.
  TRun run = Convert({"-o", FOut, FBackup});
  EXPECT_EQ(run.Status, 1);
  EXPECT_EQ(run.Err, "velmora-convert: " + FOut + " exists; --force replaces it.\n");
  EXPECT_EQ(ReadWholeFile(FOut), "kept");
  run = Convert({"--force", "-o", FOut, FBackup});
  EXPECT_EQ(run.Status, 0);
  EXPECT_EQ(ReadWholeFile(FOut), ReadWholeFile(TestDataFile("convert/Mobius.adr")));
  // A device has nothing to lose.
  if (FileExists("/dev/null")) {
    // Runs only where /dev/null exists; a device target needs no --force.
    EXPECT_EQ(Convert({"-o", "/dev/null", FBackup}).Status, 0);
  }
}

TEST_F(ConvertToolTest, FailuresBringTheWindowsMessagesAndNameTheFile) {
  FFolder.WriteFile("bad.lmc", "no XML");
  // A parse failure names the file before the parser's message, which spans two lines.
  TRun run = Convert({FFolder.File("bad.lmc")});
  EXPECT_EQ(run.Status, 1);
  EXPECT_EQ(run.Err, "velmora-convert: " + FFolder.File("bad.lmc") +
                         ": Parser error.\n"
                         "Zeile 1, Spalte 1: 'no XML' outside the root element.\n");
  run = Convert({FFolder.File("missing.lmc")});
  EXPECT_EQ(run.Status, 1);
  EXPECT_EQ(run.Err, "velmora-convert: Datei " + FFolder.File("missing.lmc") +
                         " kann nicht geöffnet werden. Das System kann die angegebene Datei "
                         "nicht finden.\n");
  // A missing output folder is reported by the folder's path, not the file's.
  run = Convert({"-o", FFolder.File("no/folder/BUCH.ADR"), FBackup});
  EXPECT_EQ(run.Status, 1);
  EXPECT_EQ(run.Err,
            "velmora-convert: The folder " + FFolder.File("no/folder") + " does not exist.\n");
  if (FileExists("/dev/full")) {
    // /dev/full can be opened but fails every write, which brings the out-of-space message.
    run = Convert({"--force", "-o", "/dev/full", FBackup});
    EXPECT_EQ(run.Status, 1);
    EXPECT_EQ(run.Err, "velmora-convert: /dev/full: Zu wenig Speicherplatz.\n");
  }
}

#ifndef _WIN32
// A disk that fills part way (a file-size limit stands for it) leaves the old address file
// byte for byte and nothing beside it.
TEST_F(ConvertToolTest, AFailedExportLeavesTheOldAddressFile) {
  FFolder.WriteFile("Mobius.lmc", GeneratedBackup(200000));
  FFolder.WriteFile("BUCH.ADR", "old");
  TRun run;
  {
    // The limit holds only inside this scope, so the reads and the folder listing below run
    // without it; 16 KB is far less than the address file the generated backup yields.
    const TFileSizeLimit limit(16 * 1024);
    run = Convert({"--force", "-o", FOut, FFolder.File("Mobius.lmc")});
  }
  EXPECT_EQ(run.Status, 1);
  EXPECT_EQ(run.Err, "velmora-convert: " + FOut + ": Zu wenig Speicherplatz.\n");
  EXPECT_EQ(ReadWholeFile(FOut), "old");
  // Exactly these two entries means no temporary or partial file was left beside the address file.
  EXPECT_EQ(FFolder.Names(), (std::vector<NarrowString>{"BUCH.ADR", "Mobius.lmc"}));
}
#endif

#ifndef _WIN32
// Ctrl+C (SIGINT) while the lines are written: the old file stays, the new one goes, and the
// exit status says which signal ended the export, as a shell would.
TEST_F(ConvertToolTest, AStopSignalDuringTheExportLeavesTheOldFile) {
  FFolder.WriteFile("Mobius.lmc", GeneratedBackup(3'000'000));
  FFolder.WriteFile("BUCH.ADR", "old");
  // The stop signals are caught before the thread starts, so the raised SIGINT reaches the tool
  // instead of ending the test program.
  CatchStopSignals();
  // Ctrl+C as soon as the new file is being written.
  std::thread interrupter([this] {
    // A third entry in the folder means the tool has begun its new file; only then is SIGINT
    // raised, so the signal lands during the writing.
    while (FFolder.Names().size() < 3) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::raise(SIGINT);
  });
  const TRun run = Convert({"--force", "-o", FOut, FFolder.File("Mobius.lmc")});
  interrupter.join();
  // Restores default handling of both signals so later tests run as without CatchStopSignals.
  std::signal(SIGINT, SIG_DFL);
  std::signal(SIGTERM, SIG_DFL);
  // 128 + SIGINT is the status a shell reports for a process ended by that signal.
  EXPECT_EQ(run.Status, 128 + SIGINT);
  EXPECT_EQ(run.Err, "velmora-convert: interrupted; nothing was written to " + FOut + "\n");
  EXPECT_EQ(ReadWholeFile(FOut), "old");
  EXPECT_EQ(FFolder.Names(), (std::vector<NarrowString>{"BUCH.ADR", "Mobius.lmc"}));
}
#endif

// The backup is never the address file, not even with --force and another spelling.
TEST_F(ConvertToolTest, RefusesToWriteOverTheBackup) {
  FFolder.WriteFile("Mobius.lmc", ReadWholeFile(FBackup));
  ASSERT_TRUE(ForceDirectories(FFolder.File("sub")));
  // The second spelling passes through sub and back, so the tool must compare the resolved paths;
  // sub is created first so that path can be resolved.
  for (const char* out : {"Mobius.lmc", "sub/../Mobius.lmc"}) {
    const TRun run = Convert({"--force", "-o", FFolder.File(out), FFolder.File("Mobius.lmc")});
    EXPECT_EQ(run.Status, 1) << out;
    EXPECT_EQ(run.Err, "velmora-convert: " + FFolder.File("Mobius.lmc") +
                           " is the backup file being converted; choose another address file.\n");
  }
  EXPECT_EQ(FFolder.ReadFile("Mobius.lmc"), ReadWholeFile(FBackup));
}

TEST_F(ConvertToolTest, ShowsProgressAsOneLineOnlyWhenAsked) {
  const NarrowString summary = "81 entries written to " + FOut + "\n";
  // Without the progress flag the error stream holds only the summary.
  EXPECT_EQ(Convert({"-o", FOut, FBackup}).Err, summary);
  const TRun run = Convert({"--force", "-o", FOut, FBackup}, true);
  EXPECT_EQ(run.Status, 0);
  // The first status is drawn at once, and the line is cleared before the summary.
  EXPECT_EQ(run.Err.rfind("\r\x1b[KNokia 6230i  2026-01-01 12:00", 0), 0u) << run.Err;
  EXPECT_TRUE(run.Err.ends_with("\r\x1b[K" + summary)) << run.Err;
}

TEST(ConvertTool, RefusesBadUsage) {
  const TRun help = Convert({"--help"});
  EXPECT_EQ(help.Status, 0);
  EXPECT_EQ(help.Out.rfind("usage: velmora-convert [--list]", 0), 0u);
  const TRun version = Convert({"--version"});
  EXPECT_EQ(version.Status, 0);
  EXPECT_EQ(version.Out, "velmora-convert 0.2.1.19\n");
  // Each list is wrong in one way: nothing given, a listing without a file, two files, an unknown
  // option, a backup number of 0 or not a number, a country code with a space, and -o without its
  // value.
  const std::vector<std::vector<NarrowString>> wrong = {
      {},
      {"--list"},
      {"a.lmc", "b.lmc"},
      {"--frobnicate", "a.lmc"},
      {"--backup", "0", "a.lmc"},
      {"--backup", "x", "a.lmc"},
      {"--country-code", "4 9", "a.lmc"},
      {"a.lmc", "-o"},
  };
  for (const std::vector<NarrowString>& arguments : wrong) {
    const TRun run = Convert(arguments);
    EXPECT_EQ(run.Status, 2) << ::testing::PrintToString(arguments);
    // One line that says what is wrong and where help is.
    EXPECT_EQ(run.Err.rfind("velmora-convert: ", 0), 0u) << run.Err;
    EXPECT_TRUE(run.Err.ends_with(" (try velmora-convert --help)\n")) << run.Err;
    // Exactly one newline keeps the message to a single line.
    EXPECT_EQ(std::count(run.Err.begin(), run.Err.end(), '\n'), 1) << run.Err;
  }
}

} // namespace
} // namespace velmora::testing
