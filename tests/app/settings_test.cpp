/*
 * Tests that TfrmMain's form storage saves and restores the window's fields, country code,
 * placement and state through an INI file and a test registry, driven by a fake view from
 * AppFixture. Each test prepares the settings with WriteSettings or WriteRegistry, brings the form
 * up with StartUp (or builds a TfrmMain and calls HandleShow), changes the fake view, ends with
 * CloseWindow or DestroyWindow and then reads the file back with SettingsText or Setting. Two
 * kinds of keys live in the one [TfrmMain] section: stored properties named after a control
 * (feLMCFile_Text, seCountryCode_Value) and keys of the restore handler (LMCFileName,
 * CountryCode). The handler's keys are restored after the properties, so they win. Tests that free
 * a form without wanting it saved call SetActive(false) first.
 */
#include <cstdio>
#include <optional>

#include "runtime/files.h"
#include "tests/app/app_fixture.h"

namespace velmora::testing {
namespace {

using SettingsTest = AppFixture;

TEST_F(SettingsTest, NoSettingsAndNoRegistryGiveTheBuiltInDefaults) {
  // Starting from another page proves that StartUp shows the import page again.
  FView.ActivePage = tsOutput; // whatever page was active before
  StartUp();
  EXPECT_EQ(FView.Fields[feLMCFile], "Mobius.lmc");
  EXPECT_EQ(FView.Fields[feOutFile], "BUCH.ADR");
  EXPECT_EQ(FView.CountryCode, 49);
  EXPECT_EQ(FView.ActivePage, tsLMC);
  // Without settings no placement is applied to the view.
  EXPECT_EQ(FView.PlacementsApplied, 0);
  EXPECT_TRUE(FView.ErrorBoxes.empty());
}

// The expected file shows the order of a first save: placement keys, Visible, stored properties,
// then the handler's keys; the stored property line is trimmed on every platform, while the
// handler's line keeps its blanks except on Windows.
TEST_F(SettingsTest, FirstSaveWritesEveryKeyInOrder) {
#ifdef _WIN32
  // The system's profile functions write a value without its surrounding blanks.
  const char* const handlerLine = "LMCFileName=/data/Mobius.lmc\n";
#else
  const char* const handlerLine = "LMCFileName=  /data/Mobius.lmc \n";
#endif
  StartUp();
  FView.Fields[feLMCFile] = "  /data/Mobius.lmc ";
  FView.CountryCode = 43;
  CloseWindow();
  // Each placement key is written twice, once with the screen size in its name and once without;
  // 297,169,689,342 is the fake view's own normal rectangle.
  EXPECT_EQ(SettingsText(), "[TfrmMain]\n"
                            "FormVersion=0\n"
                            "Flags=0\n"
                            "ShowCmd=1\n"
                            "PixelsPerInch=96\n"
                            "MinMaxPos(1024x768)=-1,-1,-1,-1\n"
                            "MinMaxPos=-1,-1,-1,-1\n"
                            "NormPos(1024x768)=297,169,689,342\n"
                            "NormPos=297,169,689,342\n"
                            "Visible=0\n"
                            "seCountryCode_Value=43\n"
                            "feLMCFile_Text=/data/Mobius.lmc\n"
                            "feOutFile_Text=BUCH.ADR\n" +
                                NarrowString(handlerLine) +
                                "OutFileName=BUCH.ADR\n"
                                "CountryCode=43\n");
  EXPECT_TRUE(FView.ErrorBoxes.empty());
}

TEST_F(SettingsTest, DestroyWithoutCloseSavesOnceWithVisibleOne) {
  StartUp();
  // Destroyed while still shown, the window saves once, and Visible is written as 1.
  DestroyWindow();
  EXPECT_EQ(Setting("Visible"), "1");
}

TEST_F(SettingsTest, NothingIsSavedBeforeTheWindowWasShown) {
  // A form that was never shown: neither closing nor destroying it writes a settings file.
  FForm = new TfrmMain(nullptr, FView);
  FForm->HandleClose();
  DestroyWindow();
  EXPECT_FALSE(FileExists(IniPath()));
}

TEST_F(SettingsTest, SavedValuesComeBackOnTheNextRun) {
  StartUp();
  FView.Fields[feLMCFile] = "/home/anna/backup.lmc";
  FView.Fields[feOutFile] = "/home/anna/BUCH.ADR";
  FView.CountryCode = 41;
  FView.CurrentPlacement.NormalPosition = {10, 20, 410, 220};
  CloseWindow();

  TFakeMainView second;
  TfrmMain* form = new TfrmMain(nullptr, second);
  second.Visible = true;
  form->HandleShow();
  EXPECT_EQ(second.Fields[feLMCFile], "/home/anna/backup.lmc");
  EXPECT_EQ(second.Fields[feOutFile], "/home/anna/BUCH.ADR");
  EXPECT_EQ(second.CountryCode, 41);
  EXPECT_EQ(second.CurrentPlacement.NormalPosition, (TRect{10, 20, 410, 220}));
  form->Free();
}

TEST_F(SettingsTest, HandlerValuesWinOverStoredProperties) {
  // Both the text and the integer come from the handler's keys, although the stored properties
  // hold other values.
  WriteSettings("[TfrmMain]\nfeLMCFile_Text=from-property.lmc\nLMCFileName=from-handler.lmc\n"
                "seCountryCode_Value=7\nCountryCode=8\n");
  StartUp();
  EXPECT_EQ(FView.Fields[feLMCFile], "from-handler.lmc");
  EXPECT_EQ(FView.CountryCode, 8);
}

TEST_F(SettingsTest, CountryCodeReadsHexadecimalAndFallsBackTo49) {
  // The prefixes 0x, 0X and $ read hexadecimal, so 31 gives 3 × 16 + 1 = 49; text that is no
  // number, an empty value, a prefix alone, and a number too large for an int all fall back to 49.
  const std::pair<const char*, int> cases[] = {{"0x31", 49}, {"0X31", 49},        {"$31", 49},
                                               {"-5", -5},   {"abc", 49},         {"0x", 49},
                                               {"0xZZ", 49}, {"99999999999", 49}, {"", 49}};
  for (const auto& [text, expected] : cases) {
    WriteSettings("[TfrmMain]\nCountryCode=" + NarrowString(text) + "\n");
    TFakeMainView view;
    TfrmMain* form = new TfrmMain(nullptr, view);
    form->HandleShow();
    EXPECT_EQ(view.CountryCode, expected) << text;
    form->FormStorage1()->SetActive(false); // keep the file for the next case
    form->Free();
  }
}

TEST_F(SettingsTest, UnconvertibleStoredPropertyIsIgnored) {
  // An unreadable stored property is skipped without an error box.
  WriteSettings("[TfrmMain]\nseCountryCode_Value=abc\nfeOutFile_Text=other.adr\n");
  FView.CountryCode = 12;
  StartUp();
  EXPECT_EQ(FView.Fields[feOutFile], "BUCH.ADR"); // the handler's default comes last
  EXPECT_TRUE(FView.ErrorBoxes.empty());
  // Without the handler's keys the stored properties show through.
  FForm->FormStorage1()->OnRestorePlacement = nullptr;
  FView.CountryCode = 12;
  FForm->FormStorage1()->RestoreFormPlacement();
  EXPECT_EQ(FView.CountryCode, 12);
  EXPECT_EQ(FView.Fields[feOutFile], "other.adr");
}

TEST_F(SettingsTest, OlderFormVersionRestoresNothingAndIsRewritten) {
  WriteSettings("[TfrmMain]\nFormVersion=-1\nLMCFileName=x.lmc\nNormPos=1,2,300,400\n");
  // A DWORD here would fail the handler (see RegistryValueOfAnotherTypeFailsTheHandlerOnly), so
  // the missing error box shows that the registry was not read.
  WriteRegistry({{"DefaultStorage", TTestRegistryValue::rvDword, "1"}}); // fails if read
  StartUp();
  EXPECT_EQ(FView.Fields[feLMCFile], "Mobius.lmc");
  EXPECT_EQ(FView.Fields[feOutFile], "BUCH.ADR");
  EXPECT_EQ(FView.CountryCode, 49);
  EXPECT_EQ(FView.PlacementsApplied, 0);
  EXPECT_TRUE(FView.ErrorBoxes.empty());
  CloseWindow();
  // Closing writes the current form version and the defaults over the older file.
  EXPECT_EQ(Setting("FormVersion"), "0");
  EXPECT_EQ(Setting("LMCFileName"), "Mobius.lmc");
}

TEST_F(SettingsTest, QuotedFieldTextRoundTrips) {
  StartUp();
  FView.Fields[feLMCFile] = "\"/home/anna/my backup.lmc\"";
  CloseWindow();
  // The handler's key doubles each quote of the field text, while the stored property keeps the
  // text as it stands; both read back as the single-quoted text.
  EXPECT_NE(SettingsText().find("LMCFileName=\"\"/home/anna/my backup.lmc\"\"\n"),
            NarrowString::npos);
  // The stored property is written as it stands.
  EXPECT_NE(SettingsText().find("feLMCFile_Text=\"/home/anna/my backup.lmc\"\n"),
            NarrowString::npos)
      << SettingsText();
  TFakeMainView second;
  TfrmMain* form = new TfrmMain(nullptr, second);
  form->HandleShow();
  EXPECT_EQ(second.Fields[feLMCFile], "\"/home/anna/my backup.lmc\"");
  form->Free();
}

TEST_F(SettingsTest, QuotedFieldTextsOfOlderFilesReadBackTheSame) {
  // Stored properties used to be written with a further pair of quotes.
  WriteSettings("[TfrmMain]\nfeLMCFile_Text=\"\"/a b.lmc\"\"\nLMCFileName=\"\"/a b.lmc\"\"\n"
                "feOutFile_Text=\"\"/c d.adr\"\"\nOutFileName=\"\"/c d.adr\"\"\n");
  StartUp();
  // The doubled quotes of older files come back as one pair.
  EXPECT_EQ(FView.Fields[feLMCFile], "\"/a b.lmc\"");
  EXPECT_EQ(FView.Fields[feOutFile], "\"/c d.adr\"");
}

TEST_F(SettingsTest, PlacementAtAnotherPixelDensityIsNotApplied) {
  // The stored density differs from the 96 that the save writes, so the stored rectangle is not
  // used and the view keeps its own.
  WriteSettings("[TfrmMain]\nPixelsPerInch=120\nNormPos=10,10,500,300\n");
  StartUp();
  EXPECT_EQ(FView.PlacementsApplied, 0);
  EXPECT_EQ(FView.CurrentPlacement.NormalPosition, (TRect{297, 169, 689, 342}));
}

TEST_F(SettingsTest, PlacementForThisScreenSizeIsPreferred) {
  // The key named after the 1024x768 screen wins over the plain key and the other screen's key;
  // blanks around the numbers are allowed, MinMaxPos gives the minimum point (1, 2) and the
  // maximum point (-4, -5), and Flags is taken over.
  WriteSettings("[TfrmMain]\nPixelsPerInch=96\nFlags=2\nNormPos=10,10,500,300\n"
                "NormPos(1024x768)=20 , 30,520,330\nNormPos(800x600)=1,1,2,2\n"
                "MinMaxPos=9,9,9,9\nMinMaxPos(1024x768)=1,2,-4,-5\n");
  StartUp();
  EXPECT_EQ(FView.CurrentPlacement,
            (TWindowPlacement{2, kShowNormal, {1, 2}, {-4, -5}, {20, 30, 520, 330}}));
}

TEST_F(SettingsTest, PlacementWithMissingWordsKeepsCurrentValues) {
  WriteSettings("[TfrmMain]\nNormPos=50,x\nMinMaxPos=5\n");
  StartUp();
  // "50,x" sets only Left; the words after it keep the view's current values, here 169, 689 and
  // 342.
  EXPECT_EQ(FView.CurrentPlacement.NormalPosition, (TRect{50, 169, 689, 342}));
  // MinMaxPos=5 sets only the minimum's X; the other words keep the current values, 0 here.
  EXPECT_EQ(FView.CurrentPlacement.MinPosition, (TPoint{5, 0}));
  EXPECT_EQ(FView.CurrentPlacement.MaxPosition, (TPoint{0, 0}));
  WriteSettings("[TfrmMain]\nNormPos=900,10,100,300\n"); // left >= right: not applied
  FForm->FormStorage1()->RestoreFormPlacement();
  EXPECT_EQ(FView.CurrentPlacement.NormalPosition.Left, 50);
}

// ShowCmd 1, 9 and unknown values such as 42 give a normal window and 3 a maximized one; 2, 6 and
// 7 minimize, posted for later when the form is the main form or there is none, and at once when
// another form is the main form.
TEST_F(SettingsTest, ShowCommandRestoresTheWindowState) {
  enum TMainForm { mfThis, mfNone, mfOther };
  const struct {
    int ShowCmd;
    TMainForm MainForm;
    TWindowState Expected;
    bool MinimizePosted;
  } cases[] = {
      {1, mfThis, wsNormal, false},
      {9, mfThis, wsNormal, false},
      {3, mfThis, wsMaximized, false},
      {42, mfThis, wsNormal, false},
      // A minimized main window, or any window when there is no main window, opens normal
      // and minimizes once the event loop runs; another window minimizes at once.
      {2, mfThis, wsNormal, true},
      {7, mfThis, wsNormal, true},
      {2, mfNone, wsNormal, true},
      {6, mfNone, wsNormal, true},
      {2, mfOther, wsMinimized, false},
      {3, mfNone, wsMaximized, false},
  };
  // The other form's storage is switched off so it neither reads nor writes the file the cases
  // share.
  TFakeMainView otherView;
  TfrmMain* other = new TfrmMain(nullptr, otherView);
  other->FormStorage1()->SetActive(false);
  for (const auto& c : cases) {
    WriteSettings("[TfrmMain]\nShowCmd=" + std::to_string(c.ShowCmd) + "\n");
    TFakeMainView view;
    // Every view starts maximized, so a normal result shows the state was set.
    view.State = wsMaximized;
    TfrmMain* form = new TfrmMain(nullptr, view);
    Application().SetMainForm(c.MainForm == mfThis    ? form
                              : c.MainForm == mfOther ? other
                                                      : nullptr);
    form->HandleShow();
    EXPECT_EQ(view.State, c.Expected) << c.ShowCmd << " " << c.MainForm;
    EXPECT_EQ(view.MinimizePosted, c.MinimizePosted) << c.ShowCmd << " " << c.MainForm;
    form->FormStorage1()->SetActive(false); // keep the file for the next case
    form->Free();
  }
  other->Free();
}

TEST_F(SettingsTest, MinimizedApplicationSavesShowCommandTwo) {
  StartUp();
  // A minimized window is saved with show command 2.
  FView.State = wsMinimized;
  CloseWindow();
  EXPECT_EQ(Setting("ShowCmd"), "2");
}

TEST_F(SettingsTest, RegistryKeyWithoutValueGivesAnEmptyBackupField) {
  // A registry key without the DefaultStorage value gives an empty backup field instead of the
  // built-in default.
  WriteRegistry({{"Other", TTestRegistryValue::rvString, "x"}});
  StartUp();
  EXPECT_EQ(FView.Fields[feLMCFile], "");
}

TEST_F(SettingsTest, RegistryValueOfAnotherTypeFailsTheHandlerOnly) {
  // The registry is read even though the file holds the backup file name.
  WriteSettings("[TfrmMain]\nfeOutFile_Text=kept.adr\nLMCFileName=stored.lmc\n");
  WriteRegistry({{"DefaultStorage", TTestRegistryValue::rvDword, "1"}});
  StartUp();
  // The message ends in "'", which sorts before ".": no full stop is appended.
  EXPECT_EQ(FView.ErrorBoxes, (std::vector<TFakeMainView::TBox>{
                                  {"Velmora", "Ungültiger Datentyp für 'DefaultStorage'"}}));
  EXPECT_EQ(FView.Fields[feOutFile], "kept.adr");
  EXPECT_TRUE(FForm->FormStorage1()->Restored());
  CloseWindow();
  EXPECT_EQ(Setting("OutFileName"), "kept.adr");
}

TEST_F(SettingsTest, FailedSaveIsReportedAndTheWindowStillCloses) {
  // A file stands where the folder of the settings file would have to be, so every write must
  // fail.
  FFolder.WriteFile("blocker", "a file where a folder would have to be");
  StartUp();
  FForm->FormStorage1()->SetIniFileName(FFolder.File("blocker/velmora.INI"));
  CloseWindow();
  // Closing did not save, so destroying the window tries once more.
  const TFakeMainView::TBox failure{"Velmora", "In " + FFolder.File("blocker/velmora.INI") +
                                                   " kann nicht geschrieben werden."};
  EXPECT_EQ(FView.ErrorBoxes, (std::vector<TFakeMainView::TBox>{failure, failure}));
}

TEST_F(SettingsTest, SettingsFileLiesBesideTheProgramOrInTheUserFolder) {
  TFakeMainView view;
  TfrmMain* form = new TfrmMain(nullptr, view);
  // By default the INI file lies beside the program, named after the executable with its extension
  // replaced.
  EXPECT_EQ(form->FormStorage1()->IniFilePath(), FFolder.File("bin/velmora.INI"));
  Application().SetEnvironment({FFolder.File("bin/velmora.bin"), FFolder.File("config"), ""});
  EXPECT_EQ(form->FormStorage1()->IniFilePath(), FFolder.File("bin/velmora.INI"));
  // The default root moves the file into a folder named after the program inside the user's config
  // folder.
  form->FormStorage1()->SetIniFileRoot(piDefault);
  EXPECT_EQ(form->FormStorage1()->IniFilePath(), FFolder.File("config/velmora/velmora.INI"));
  form->FormStorage1()->SetActive(false);
  form->Free();
}

TEST_F(SettingsTest, UserFolderIsCreatedOnFirstSave) {
  // The executable's folder does not exist, so the save goes to the user's config folder, which
  // the first save creates.
  Application().SetEnvironment(
      {FFolder.File("missing-bin/velmora"), FFolder.File("config"), FFolder.File("none.reg")});
  StartUp();
  CloseWindow();
  EXPECT_EQ(
      TIniFile(FFolder.File("config/velmora/velmora.INI")).ReadString("TfrmMain", "Visible", ""),
      "0");
}

TEST_F(SettingsTest, AccessorsQuoteValuesThatWouldLoseTheirQuotes) {
  StartUp();
  TFormStorage& storage = *FForm->FormStorage1();
  // Values starting or ending with a quote and unquoted ones must all come back unchanged.
  for (const char* value : {"\"quoted\"", "'single'", "\"", "plain", "\"half"}) {
    storage.WriteSettingString("Probe", value);
    EXPECT_EQ(storage.ReadSettingString("Probe", ""), value);
  }
  storage.WriteSettingInteger("Number", -12);
  EXPECT_EQ(storage.ReadSettingInteger("Number", 0), -12);
  // A missing key gives the default passed in.
  EXPECT_EQ(storage.ReadSettingInteger("Missing", 5), 5);
}

TEST_F(SettingsTest, ByteOrderMarkFileKeepsItsOneSection) {
  // A file with a byte-order mark and CRLF line ends.
  WriteSettings("\xEF\xBB\xBF[TfrmMain]\r\nLMCFileName=bom.lmc\r\nCountryCode=41\r\n");
  StartUp();
  EXPECT_EQ(FView.Fields[feLMCFile], "bom.lmc");
  EXPECT_EQ(FView.CountryCode, 41);
  CloseWindow();
  const NarrowString content = SettingsText();
  // The save keeps the mark and the keys already present in their places, ends every line with LF
  // and appends the new keys after them.
  EXPECT_TRUE(content.starts_with(
      "\xEF\xBB\xBF[TfrmMain]\nLMCFileName=bom.lmc\nCountryCode=41\nFormVersion=0\n"))
      << content;
  // Searching from offset 4 skips the first header, so a second [TfrmMain] section would be found
  // here.
  EXPECT_EQ(content.find("[TfrmMain]", 4), NarrowString::npos);
}

// A save reads the file once and writes it once; the result is the file that the fifteen
// writes of the profile functions, one after the other, would leave.
TEST_F(SettingsTest, SaveWritesWhatFifteenSingleWritesWould) {
  // Start files: none, empty, one with a comment, other sections and keys differing in case, one
  // with a byte-order mark, one with a duplicate section written with blanks and another case, and
  // one without a final line end.
  const std::optional<NarrowString> startFiles[] = {
      std::nullopt,
      "",
      "; comment\r\n[Other]\r\nA=1\r\n\r\n[tfrmmain]\r\nshowcmd=3\r\nlmcfilename=old\r\n"
      "Extra=keep\r\n\r\n[Last]\r\nB=2\r\n",
      "\xEF\xBB\xBF[TfrmMain]\nNormPos=1,2,3,4\n",
      "[TfrmMain]\nFlags=5\n[X]\n[ TFRMMAIN ]\nVisible=1\n",
      "[TfrmMain]\nFormVersion=0",
  };
  const std::pair<const char*, const char*> keys[] = {
      {"FormVersion", "0"},
      {"Flags", "0"},
      {"ShowCmd", "1"},
      {"PixelsPerInch", "96"},
      {"MinMaxPos(1024x768)", "-1,-1,-1,-1"},
      {"MinMaxPos", "-1,-1,-1,-1"},
      {"NormPos(1024x768)", "10,20,410,220"},
      {"NormPos", "10,20,410,220"},
      {"Visible", "0"},
      {"seCountryCode_Value", "43"},
      {"feLMCFile_Text", "/data/a.lmc"},
      {"feOutFile_Text", "BUCH.ADR"},
      {"LMCFileName", "/data/a.lmc"},
      {"OutFileName", "BUCH.ADR"},
      {"CountryCode", "43"},
  };
  const auto writeStartFile = [&](const std::optional<NarrowString>& start) {
    // The result of remove is not checked, since the first start has no file to remove.
    std::remove(IniPath().c_str());
    if (start) {
      WriteSettings(*start);
    }
  };
  for (const auto& start : startFiles) {
    writeStartFile(start);
    StartUp();
    FView.Fields[feLMCFile] = "/data/a.lmc";
    FView.Fields[feOutFile] = "BUCH.ADR";
    FView.CountryCode = 43;
    FView.State = wsNormal;
    FView.CurrentPlacement = {0, kShowNormal, {-1, -1}, {-1, -1}, {10, 20, 410, 220}};
    CloseWindow();
    const NarrowString saved = SettingsText();

    // The reference is built from the same start file by one TIniFile write per key, in the order
    // that the save uses.
    writeStartFile(start);
    for (const auto& [key, value] : keys) {
      TIniFile(IniPath()).WriteString("TfrmMain", key, value);
    }
    EXPECT_EQ(saved, SettingsText()) << start.value_or("<no file>");
  }
}

} // namespace
} // namespace velmora::testing
