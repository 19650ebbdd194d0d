// The import and export commands of the main window, driven through the fake view.

#include <csignal>
#include <cstdio>

#include "app/conversion_commands.h"
#include "docservice/document_service.h"
#include "dom/node_lists.h"
#include "platform/stop_signals.h"
#include "runtime/exceptions.h"
#include "runtime/files.h"
#include "tests/app/app_fixture.h"
#include "tests/support/generated_backup.h"
#ifndef _WIN32
#include <unistd.h>

#include "tests/support/file_size_limit.h"
#include "tests/support/unprivileged_child.h"
#endif

namespace velmora::testing {
namespace {

// Device A with backups 1 and 2 (contacts in "Contacts" and in a second folder), a device
// without name, and device B whose backup 3 has no "Contacts" folder.
const char* const kBackupFile = R"(<?xml version="1.0"?>
<Data>
  <Folder name="A">
    <Folder name="1">
      <Folder name="Contacts">
        <Contact><Name>Old</Name><Number>+49 30 1</Number></Contact>
      </Folder>
    </Folder>
    <Folder name="2">
      <Folder name="Contacts">
        <Contact>
          <Name>Anna</Name>
          <Text>Office</Text>
          <Number type="Work">+49 30 1234</Number>
          <Number type="Home"> </Number>
          <Number type="General">+49<!-- split -->30 99</Number>
        </Contact>
        <Contact><Number type="Mobile">0171 5</Number></Contact>
      </Folder>
      <Folder name="SIM">
        <Contact><Name>AT&amp;T</Name><Text type="Birthday">1.1.</Text><Number>+1 555</Number></Contact>
      </Folder>
    </Folder>
  </Folder>
  <Folder>
    <Folder name="4"><Folder name="Contacts"/></Folder>
  </Folder>
  <Folder name="B">
    <Folder name="3"><Folder name="Other"><Contact><Number>1</Number></Contact></Folder></Folder>
  </Folder>
</Data>
)";

const char* const kExportOfBackup2 = "1;entry;Anna (Work);0 30 1234;1;0;;;;0;Office;;;\r\n"
                                     "2;entry;Anna;0 30 99;2;0;;;;0;Office;;;\r\n"
                                     "3;entry; (Mobile);0171 5;3;0;;;;0;;;;\r\n"
                                     "4;entry;AT&T;001 555;4;0;;;;0;Birthday: 1.1.;;;\r\n";

class CommandsTest : public AppFixture {
protected:
  void SetUp() override {
    AppFixture::SetUp();
    StartUp();
    FFolder.WriteFile("Mobius.lmc", kBackupFile);
    FView.Fields[feLMCFile] = FFolder.File("Mobius.lmc");
    FView.Fields[feOutFile] = FFolder.File("BUCH.ADR");
    // A second passes between any two looks at the clock: every refresh is due.
    FForm->SetClock([this] { return FNow += std::chrono::seconds(1); });
  }

  std::vector<NarrowString> RowTexts() const {
    std::vector<NarrowString> texts;
    for (const TFakeMainView::TRow& row : FView.Rows) {
      texts.push_back(row.Caption + "/" + row.SubItem + (row.Checked ? " [x]" : ""));
    }
    return texts;
  }

  NarrowString Written() const { return FFolder.ReadFile("BUCH.ADR"); }
  int DocumentCount() const { return FForm->DomImpl()->documents()->length(); }
  // Imports, selects the second backup and writes an old address file.
  void PrepareExport(const NarrowString& oldContent) {
    FForm->ImportButtonClicked();
    FView.Selected = 1;
    FFolder.WriteFile("BUCH.ADR", oldContent);
  }

  TRefreshPacer::TTime FNow;
};

TEST_F(CommandsTest, ImportListsTheBackupsWithContactsAndSelectsTheLast) {
  FForm->ImportButtonClicked();
  EXPECT_TRUE(FView.ErrorBoxes.empty());
  EXPECT_EQ(RowTexts(), (std::vector<NarrowString>{"A/1", "A/2", "/4 [x]"}));
  EXPECT_EQ(FView.Selected, 2);
  EXPECT_EQ(FView.ActivePage, tsSelect);
  EXPECT_EQ(FView.StatusTexts[0], "");
  EXPECT_EQ(FView.StatusTexts[1], "4");

  // The second import lists only its own file, and the first document is gone.
  FFolder.WriteFile("Other.lmc",
                    "<Data><Folder name='C'><Folder name='9'><Folder name='Contacts'/></Folder>"
                    "</Folder></Data>");
  FView.Fields[feLMCFile] = "\"" + FFolder.File("Other.lmc") + "\"";
  FForm->ImportButtonClicked();
  EXPECT_EQ(RowTexts(), (std::vector<NarrowString>{"C/9 [x]"}));
  EXPECT_EQ(DocumentCount(), 1);
}

struct TFailedImport {
  const char* Content; // none: the file is missing
  const char* Message;
};

class FailedImportTest : public CommandsTest,
                         public ::testing::WithParamInterface<TFailedImport> {};

TEST_P(FailedImportTest, ShowsTheErrorAndLeavesTheListEmptyOnPage1) {
  FForm->ImportButtonClicked();
  ASSERT_EQ(FView.Rows.size(), 3u);
  FView.ActivePage = tsLMC;
  if (GetParam().Content) {
    FFolder.WriteFile("Mobius.lmc", GetParam().Content);
  } else {
    FView.Fields[feLMCFile] = FFolder.File("missing.lmc");
  }
  FForm->ImportButtonClicked();
  NarrowString expected = GetParam().Content
                              ? NarrowString(GetParam().Message)
                              : "Datei " + FFolder.File("missing.lmc") +
                                    " kann nicht geöffnet werden. " + GetParam().Message;
  ReplaceAll(expected, "<file>", FFolder.File("Mobius.lmc"));
  ASSERT_EQ(FView.ErrorBoxes.size(), 1u);
  EXPECT_EQ(FView.ErrorBoxes[0], (TFakeMainView::TBox{"Velmora", expected}));
  EXPECT_TRUE(FView.Rows.empty());
  EXPECT_EQ(FView.ActivePage, tsLMC);
  EXPECT_EQ(FForm->Document(), nullptr);
  EXPECT_EQ(DocumentCount(), 0);
  // Export has no row to take.
  FForm->ExportButtonClicked();
  EXPECT_FALSE(FileExists(FView.Fields[feOutFile]));
}

INSTANTIATE_TEST_SUITE_P(
    Files, FailedImportTest,
    ::testing::Values(
        TFailedImport{nullptr, "Das System kann die angegebene Datei nicht finden."},
        TFailedImport{"", "<file> is empty."},
        // The first fatal problem says where to look.
        TFailedImport{"not XML at all",
                      "Parser error.\n"
                      "Zeile 1, Spalte 1: 'not XML at all' outside the root element."},
        TFailedImport{"<Data>\n  <Folder name='A'>\n</Data>",
                      "Parser error.\n"
                      "Zeile 3, Spalte 3: end tag 'Data' does not match the open "
                      "element."},
        // Backups after the prefixed name would be missing from a partial copy.
        TFailedImport{"<Data><Folder name='A'/><x:Folder name='B'/></Data>", "Parser error."}));

// An import shows the share of the file read, with the busy cursor; Escape ends it after the
// buffer it reads, which leaves the state of a failed import without a message.
TEST_F(CommandsTest, ImportsShowTheirProgressAndEndOnEscape) {
  FFolder.WriteFile("Mobius.lmc", GeneratedBackup(400000));
  FForm->ImportButtonClicked();
  EXPECT_EQ(FView.Rows.size(), 1u);
  const std::vector<TFakeMainView::TProgress>& shares = FView.ProgressLog;
  ASSERT_GE(shares.size(), 5u);
  EXPECT_EQ(shares.back(), (TFakeMainView::TProgress{100, "100 %"}));
  for (size_t i = 1; i < shares.size(); ++i) {
    EXPECT_LT(shares[i - 1].Percent, shares[i].Percent);
    EXPECT_EQ(shares[i].Text, std::to_string(shares[i].Percent) + " %");
  }
  EXPECT_LT(shares.front().Percent, 50);
  EXPECT_FALSE(FView.ProgressShown);
  EXPECT_EQ(FView.StatusTexts[0], "A");
  EXPECT_EQ(FView.BusyLog, (std::vector<bool>{true, false}));

  FView.BusyLog.clear();
  int calls = 0;
  FView.OnProcessMessages = [&] {
    if (++calls == 2) {
      FForm->CancelCommand();
    }
  };
  FForm->ImportButtonClicked();
  EXPECT_EQ(calls, 2);
  EXPECT_TRUE(FView.Rows.empty());
  EXPECT_TRUE(FView.ErrorBoxes.empty());
  EXPECT_EQ(FView.StatusTexts[0], kImportCancelled);
  EXPECT_EQ(FView.ActivePage, tsSelect);
  EXPECT_EQ(FView.BusyLog, (std::vector<bool>{true, false}));
  EXPECT_FALSE(FView.ProgressShown);
  EXPECT_EQ(DocumentCount(), 0);
  FView.OnProcessMessages = nullptr;
  FForm->CancelCommand(); // no command runs: the next import is whole
  FForm->ImportButtonClicked();
  EXPECT_EQ(FView.Rows.size(), 1u);
}

// A file dropped on the import page is imported; on the export page it becomes the address
// file; on the list page, or while a command runs, it is ignored.
TEST_F(CommandsTest, ADroppedFileActsByThePageItFallsOn) {
  FFolder.WriteFile("My Backup.lmc", kBackupFile);
  const NarrowString dropped = FFolder.File("My Backup.lmc");
  FView.Fields[feLMCFile] = "Mobius.lmc";
  FForm->FileDropped(tsSelect, dropped);
  EXPECT_EQ(FView.Fields[feLMCFile], "Mobius.lmc");
  EXPECT_TRUE(FView.Rows.empty());

  FForm->FileDropped(tsLMC, dropped);
  EXPECT_EQ(FView.Fields[feLMCFile], "\"" + dropped + "\"");
  EXPECT_EQ(RowTexts(), (std::vector<NarrowString>{"A/1", "A/2", "/4 [x]"}));
  EXPECT_EQ(FView.ActivePage, tsSelect);

  FForm->FileDropped(tsOutput, FFolder.File("Out.ADR"));
  EXPECT_EQ(FView.Fields[feOutFile], FFolder.File("Out.ADR"));
  EXPECT_EQ(FView.ActivePage, tsSelect);
  EXPECT_FALSE(FileExists(FFolder.File("Out.ADR")));

  // Neither the backup itself nor another XML file becomes the address file.
  FFolder.WriteFile("Other.xml", "\xEF\xBB\xBF \r\n<?xml version='1.0'?><a/>");
  FForm->FileDropped(tsOutput, dropped);
  FForm->FileDropped(tsOutput, FFolder.File("Other.xml"));
  EXPECT_EQ(FView.Fields[feOutFile], FFolder.File("Out.ADR"));
  ASSERT_EQ(FView.ErrorBoxes.size(), 2u);
  EXPECT_EQ(FView.ErrorBoxes[0].Text,
            dropped + " is the backup file being converted, not an address file.");
  EXPECT_EQ(FView.ErrorBoxes[1].Text,
            FFolder.File("Other.xml") + " is an XML file, not an address file.");
  FView.ErrorBoxes.clear();

  // A drop while the import processes events is not a second command.
  FView.Rows.clear();
  FView.OnProcessMessages = [&] { FForm->FileDropped(tsOutput, FFolder.File("Later.ADR")); };
  FForm->FileDropped(tsLMC, dropped);
  EXPECT_EQ(FView.Fields[feOutFile], FFolder.File("Out.ADR"));
  EXPECT_EQ(FView.Rows.size(), 3u);
  EXPECT_TRUE(FView.ErrorBoxes.empty());
}

TEST_F(CommandsTest, ABackupFileWithADocumentTypeImportsCompletely) {
  const NarrowString backup = kBackupFile;
  const size_t afterDeclaration = backup.find("?>") + 2;
  FFolder.WriteFile("Mobius.lmc", backup.substr(0, afterDeclaration) +
                                      "<!DOCTYPE Data [<!ATTLIST Folder name CDATA #IMPLIED>]>" +
                                      backup.substr(afterDeclaration));
  FForm->ImportButtonClicked();
  EXPECT_EQ(RowTexts(), (std::vector<NarrowString>{"A/1", "A/2", "/4 [x]"}));
}

TEST_F(CommandsTest, ABackupFileWithoutContactsFoldersGivesAnEmptyListOnPage2) {
  FFolder.WriteFile("Mobius.lmc", "<Data><Folder name='B'><Folder name='3'/></Folder></Data>");
  FForm->ImportButtonClicked();
  EXPECT_TRUE(FView.ErrorBoxes.empty());
  EXPECT_TRUE(FView.Rows.empty());
  EXPECT_EQ(FView.ActivePage, tsSelect);
}

TEST_F(CommandsTest, ExportWritesTheSelectedBackupWhateverRowsAreChecked) {
  FForm->ImportButtonClicked();
  FView.Rows[0].Checked = true;
  FView.Selected = 1;
  FForm->ExportButtonClicked();
  EXPECT_TRUE(FView.ErrorBoxes.empty());
  EXPECT_TRUE(FView.Questions.empty());
  EXPECT_EQ(Written(), kExportOfBackup2);
  EXPECT_EQ(FView.StatusTexts[0], "4");
  EXPECT_EQ(FView.StatusTexts[1], "4 entries written to " + FFolder.File("BUCH.ADR"));
  EXPECT_EQ(FView.ActivePage, tsSelect);
  EXPECT_EQ(FView.ProgressLog.back(), (TFakeMainView::TProgress{100, "3 / 3"}));
  EXPECT_FALSE(FView.ProgressShown);

  // A backup without contacts empties the file (after the question, which names it).
  FView.Selected = 2;
  FForm->ExportButtonClicked();
  EXPECT_EQ(FView.Questions, (std::vector<NarrowString>{"Adressfile exists, overwrite?\n" +
                                                        FFolder.File("BUCH.ADR")}));
  EXPECT_EQ(Written(), "");
  EXPECT_EQ(FView.StatusTexts[1], "0 entries written to " + FFolder.File("BUCH.ADR"));
}

TEST_F(CommandsTest, AnsweringAbbrechenLeavesTheFileAndTheStatus) {
  FForm->ImportButtonClicked();
  FFolder.WriteFile("BUCH.ADR", "kept");
  FView.AnswerOk = false;
  FForm->ExportButtonClicked();
  EXPECT_EQ(FView.Questions.size(), 1u);
  EXPECT_EQ(Written(), "kept");
  EXPECT_EQ(FView.StatusTexts[1], "4");
  FView.AnswerOk = true;
  FView.Selected = 1;
  FForm->ExportButtonClicked();
  EXPECT_EQ(Written(), kExportOfBackup2);
}

TEST_F(CommandsTest, TheCountryCodeIsReadForEachContact) {
  FForm->ImportButtonClicked();
  FView.Selected = 1;
  FView.OnProcessMessages = [this] { FView.CountryCode = 1; };
  FForm->ExportButtonClicked();
  EXPECT_EQ(Written().substr(Written().rfind("4;entry")),
            "4;entry;AT&T;0 555;4;0;;;;0;Birthday: 1.1.;;;\r\n");
}

// Each file the user chose that cannot be what it should be is refused with a message that
// names it, before anything is asked or written; the panels keep nothing of the command.
struct TRefusedFile {
  TFileNameField Field;
  const char* Name; // in the test's folder; "" for an empty field
  const char* Message;
};

class RefusedFileTest : public CommandsTest, public ::testing::WithParamInterface<TRefusedFile> {};

TEST_P(RefusedFileTest, SaysWhatIsWrongWithWhichFile) {
  PrepareExport("old");
  FFolder.WriteFile("Empty.lmc", "");
  ASSERT_TRUE(ForceDirectories(FFolder.File("Folder.lmc")));
  FView.StatusTexts[0] = "stale";
  const TRefusedFile& refused = GetParam();
  const NarrowString name = *refused.Name ? FFolder.File(refused.Name) : NarrowString();
  FView.Fields[refused.Field] = name;
  if (refused.Field == feLMCFile) {
    FForm->ImportButtonClicked();
  } else {
    FForm->ExportButtonClicked();
  }
  NarrowString expected = refused.Message;
  ReplaceAll(expected, "<file>", ExpandFileName(name));
  ReplaceAll(expected, "<folder>", ExtractFileDir(ExpandFileName(name)));
  ASSERT_EQ(FView.ErrorBoxes.size(), 1u);
  EXPECT_EQ(FView.ErrorBoxes[0].Text, expected);
  EXPECT_TRUE(FView.Questions.empty());
  EXPECT_EQ(FView.StatusTexts[0], "");
  EXPECT_EQ(FView.StatusTexts[1], "");
  EXPECT_EQ(Written(), "old");
  EXPECT_EQ(FFolder.ReadFile("Mobius.lmc"), kBackupFile);
}

INSTANTIATE_TEST_SUITE_P(
    Files, RefusedFileTest,
    ::testing::Values(
        TRefusedFile{feLMCFile, "", "No backup file chosen."},
        TRefusedFile{feLMCFile, "Folder.lmc", "<file> is a folder, not a backup file."},
        TRefusedFile{feLMCFile, "Empty.lmc", "<file> is empty."},
        TRefusedFile{feOutFile, "", "No address file chosen."},
        TRefusedFile{feOutFile, "Folder.lmc", "<file> is a folder, not an address file."},
        TRefusedFile{feOutFile, "no/such/folder/BUCH.ADR", "The folder <folder> does not exist."},
        // The loaded backup, however it is spelled.
        TRefusedFile{feOutFile, "Mobius.lmc",
                     "<file> is the backup file being converted; choose another address file."},
        TRefusedFile{feOutFile, "Folder.lmc/../Mobius.lmc",
                     "<file> is the backup file being converted; choose another address file."}));

// The exact name is refused, and so is any other way to the same file.
TEST_F(CommandsTest, TheBackupFileIsNeverWrittenOver) {
  FForm->ImportButtonClicked();
  std::vector<NarrowString> names = {FFolder.File("Mobius.lmc")};
#ifdef _WIN32
  NarrowString upper = FFolder.File("MOBIUS.LMC");
  names.push_back(upper);
#else
  ASSERT_EQ(::symlink(FFolder.File("Mobius.lmc").c_str(), FFolder.File("link.lmc").c_str()), 0);
  ASSERT_EQ(::link(FFolder.File("Mobius.lmc").c_str(), FFolder.File("hard.lmc").c_str()), 0);
  names.push_back(FFolder.File("link.lmc"));
  names.push_back(FFolder.File("hard.lmc"));
#endif
  for (const NarrowString& name : names) {
    FView.Fields[feOutFile] = name;
    FForm->ExportButtonClicked();
  }
  ASSERT_EQ(FView.ErrorBoxes.size(), names.size());
  for (size_t i = 0; i < names.size(); ++i) {
    EXPECT_EQ(FView.ErrorBoxes[i].Text,
              names[i] + " is the backup file being converted; choose another address file.");
  }
  EXPECT_TRUE(FView.Questions.empty());
  EXPECT_EQ(FFolder.ReadFile("Mobius.lmc"), kBackupFile);
}

#ifndef _WIN32
// A name through a link and ".." leads where the system takes it, not where the text seems
// to point: the folder is found, and the backup replaced after it was read is still known.
TEST_F(CommandsTest, NamesThroughLinksAreTakenAsTheSystemTakesThem) {
  ASSERT_TRUE(ForceDirectories(FFolder.File("sub/deep")));
  ASSERT_TRUE(ForceDirectories(FFolder.File("sub/out")));
  ASSERT_EQ(::symlink(FFolder.File("sub/deep").c_str(), FFolder.File("link").c_str()), 0);
  FFolder.WriteFile("sub/Mobius.lmc", kBackupFile);
  FView.Fields[feLMCFile] = FFolder.File("link/../Mobius.lmc");
  FForm->ImportButtonClicked();
  ASSERT_EQ(FView.Rows.size(), 3u);
  FView.Fields[feOutFile] = FFolder.File("link/../out/BUCH.ADR");
  FForm->ExportButtonClicked();
  EXPECT_TRUE(FView.ErrorBoxes.empty());
  EXPECT_TRUE(FileExists(FFolder.File("sub/out/BUCH.ADR")));

  FFolder.WriteFile("new.lmc", kBackupFile);
  ASSERT_EQ(::rename(FFolder.File("new.lmc").c_str(), FFolder.File("sub/Mobius.lmc").c_str()), 0);
  FView.Fields[feOutFile] = FFolder.File("sub/Mobius.lmc");
  FForm->ExportButtonClicked();
  ASSERT_EQ(FView.ErrorBoxes.size(), 1u);
  EXPECT_EQ(FFolder.ReadFile("sub/Mobius.lmc"), kBackupFile);
}

// A file that cannot be replaced is refused before the question is asked.
TEST_F(CommandsTest, AReadOnlyAddressFileIsRefusedBeforeTheQuestion) {
  PrepareExport("kept");
  EXPECT_TRUE(RunWithoutSuperuserRights(FFolder.Path(), [this] {
    ASSERT_EQ(::chmod(FFolder.File("BUCH.ADR").c_str(), 0444), 0);
    FForm->ExportButtonClicked();
    ASSERT_EQ(FView.ErrorBoxes.size(), 1u);
    EXPECT_EQ(FView.ErrorBoxes[0].Text, FFolder.File("BUCH.ADR") + ": Dateizugriff verweigert.");
    EXPECT_TRUE(FView.Questions.empty());
    EXPECT_EQ(Written(), "kept");
  }));
}
#endif

// A stop signal (a shutdown, Ctrl+C in a terminal) while the lines are written ends the
// export as a cancel does, then closes the window.
TEST_F(CommandsTest, AStopSignalDuringAnExportCancelsItAndClosesTheWindow) {
  PrepareExport("old");
  CatchStopSignals();
  int calls = 0;
  FView.OnProcessMessages = [&] {
    if (++calls == 2) {
      std::raise(SIGTERM);
    }
  };
  FForm->ExportButtonClicked();
  std::signal(SIGTERM, SIG_DFL);
  std::signal(SIGINT, SIG_DFL);
  EXPECT_EQ(Written(), "old");
  EXPECT_EQ(FView.StatusTexts[0], kExportCancelled);
  EXPECT_EQ(FView.ClosesPosted, 1);
  EXPECT_EQ(StopSignal(), 0);
}

// Escape, the progress's Cancel button or closing the window while the lines are written:
// the old address file stays byte for byte, and nothing else is left beside it.
TEST_F(CommandsTest, ACancelledExportLeavesTheOldFile) {
  PrepareExport("old");
  const std::vector<NarrowString> files = FFolder.Names();
  int calls = 0;
  FView.OnProcessMessages = [&] {
    if (++calls == 2) {
      FForm->CancelCommand();
    }
  };
  FForm->ExportButtonClicked();
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(Written(), "old");
  EXPECT_EQ(FFolder.Names(), files);
  EXPECT_TRUE(FView.ErrorBoxes.empty());
  EXPECT_EQ(FView.StatusTexts[0], kExportCancelled);
  EXPECT_EQ(FView.StatusTexts[1], "");
  EXPECT_FALSE(FView.ProgressShown);
  EXPECT_EQ(FView.CommandsEnabledLog, (std::vector<bool>{false, true, false, true}));

  // A new file that was not complete is not left either.
  FView.Fields[feOutFile] = FFolder.File("NEW.ADR");
  calls = 0;
  FForm->ExportButtonClicked();
  EXPECT_EQ(FFolder.Names(), files);
  FView.OnProcessMessages = nullptr;
  FForm->ExportButtonClicked();
  EXPECT_EQ(FFolder.ReadFile("NEW.ADR"), kExportOfBackup2);
}

// Closing the window while a command runs cancels it; the window closes when it has ended,
// and only then are the settings saved.
TEST_F(CommandsTest, ClosingTheWindowDuringAnExportCancelsItFirst) {
  PrepareExport("old");
  bool agreed = true;
  FView.OnProcessMessages = [&] {
    if (agreed) {
      agreed = FForm->HandleClose();
    }
  };
  FForm->ExportButtonClicked();
  EXPECT_FALSE(agreed);
  EXPECT_EQ(Written(), "old");
  EXPECT_EQ(FView.ClosesPosted, 1);
  EXPECT_FALSE(FileExists(IniPath()));
  FView.OnProcessMessages = nullptr;
  EXPECT_TRUE(FForm->HandleClose());
  EXPECT_EQ(Setting("OutFileName"), FFolder.File("BUCH.ADR"));
}

#ifndef _WIN32
// A disk that fills while the lines are written (a file-size limit stands for it): the old
// file stays byte for byte, the message names the file, the panels are cleared.
TEST_F(CommandsTest, AFailedExportLeavesTheOldFileAndNamesIt) {
  // Enough contacts that their lines pass the limit.
  FFolder.WriteFile("Mobius.lmc", GeneratedBackup(400000));
  const NarrowString old(70000, 'o');
  PrepareExport(old);
  FView.Selected = 0; // its one backup
  const std::vector<NarrowString> files = FFolder.Names();
  {
    const TFileSizeLimit limit(64 * 1024);
    FForm->ExportButtonClicked();
  }
  ASSERT_EQ(FView.ErrorBoxes.size(), 1u);
  EXPECT_EQ(FView.ErrorBoxes[0].Text, FFolder.File("BUCH.ADR") + ": Zu wenig Speicherplatz.");
  EXPECT_EQ(Written(), old);
  EXPECT_EQ(FFolder.Names(), files);
  EXPECT_EQ(FView.StatusTexts[0], "");
  EXPECT_EQ(FView.StatusTexts[1], "");

  // A device has no old content to keep: it is written as it stands.
  if (FileExists("/dev/full")) {
    FView.Fields[feOutFile] = "/dev/full";
    FForm->ExportButtonClicked();
    ASSERT_EQ(FView.ErrorBoxes.size(), 2u);
    EXPECT_EQ(FView.ErrorBoxes[1].Text, "/dev/full: Zu wenig Speicherplatz.");
  }
}
#endif

// The status panels are set about twenty times a second, whatever the number of contacts,
// and the last line is always shown.
TEST_F(CommandsTest, AnExportShowsItsProgressAtAPaceNotPerContact) {
  FFolder.WriteFile("Mobius.lmc", GeneratedBackup(400000));
  FForm->ImportButtonClicked();
  std::vector<NarrowString> shown;
  FView.OnProcessMessages = [&] { shown.push_back(FView.StatusTexts[0]); };
  FView.ProgressLog.clear();
  // A millisecond passes between two looks at the clock.
  FForm->SetClock([this] { return FNow += std::chrono::milliseconds(1); });
  FForm->ExportButtonClicked();
  const int contacts = std::stoi(FView.StatusTexts[0]);
  ASSERT_GT(contacts, 2000);
  EXPECT_LE(shown.size(), static_cast<size_t>(contacts / 40));
  EXPECT_GE(shown.size(), static_cast<size_t>(contacts / 60));
  EXPECT_EQ(FView.StatusTexts[1], ExportSummary(contacts, FFolder.File("BUCH.ADR")));
  ASSERT_GE(FView.ProgressLog.size(), 2u);
  EXPECT_EQ(FView.ProgressLog[0].Text, "1 / " + std::to_string(contacts));
  EXPECT_EQ(FView.ProgressLog[1].Text, "51 / " + std::to_string(contacts));
}

// Enter runs the page's command; on the list it moves on to the export.
TEST_F(CommandsTest, EnterRunsTheCommandOfThePage) {
  FForm->EnterPressed(tsLMC);
  EXPECT_EQ(FView.Rows.size(), 3u);
  EXPECT_EQ(FView.ActivePage, tsSelect);
  FView.Selected = 1;
  FForm->EnterPressed(tsSelect);
  EXPECT_EQ(FView.ActivePage, tsOutput);
  FForm->EnterPressed(tsOutput);
  EXPECT_EQ(Written(), kExportOfBackup2);
}

// The note under the list: the contacts of the selected backup, or that no backup has any.
TEST_F(CommandsTest, TheListSaysWhatTheBackupsHold) {
  FForm->ImportButtonClicked();
  EXPECT_EQ(FView.ListNote, "This backup holds no contacts.");
  EXPECT_EQ(FView.ColumnsFitted, 1);
  FView.Selected = 1;
  FForm->SelectionChanged();
  EXPECT_EQ(FView.ListNote, "This backup holds 3 contacts.");
  FView.Selected = 0;
  FForm->SelectionChanged();
  EXPECT_EQ(FView.ListNote, "This backup holds 1 contact.");
  FFolder.WriteFile("Mobius.lmc", "<Data><Folder name='B'><Folder name='3'/></Folder></Data>");
  FForm->ImportButtonClicked();
  EXPECT_EQ(FView.ListNote, "No backup in " + FFolder.File("Mobius.lmc") + " holds contacts.");
}

TEST_F(CommandsTest, CommandsStartedWhileOneRunsAreIgnored) {
  FForm->ImportButtonClicked();
  FView.Selected = 1;
  int nested = 0;
  FView.OnProcessMessages = [this, &nested] {
    ++nested;
    FForm->ImportButtonClicked();
    FForm->ExportButtonClicked();
  };
  FForm->ExportButtonClicked();
  EXPECT_EQ(nested, 3) << "one call after each contact when a refresh is always due";
  EXPECT_EQ(Written(), kExportOfBackup2);
  EXPECT_EQ(RowTexts().size(), 3u);
  EXPECT_TRUE(FView.ErrorBoxes.empty());
}

} // namespace
} // namespace velmora::testing
