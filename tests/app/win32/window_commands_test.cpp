#include "tests/app/win32/win32_window_fixture.h"

#include <shlobj.h>

#include <cstring>

#include "runtime/files.h"
#include "tests/support/generated_backup.h"

// The commands as a user runs them in the Win32 window: keyboard, drops, cancel, close.

namespace velmora::testing {
namespace {

// What the shell hands a window when files are dropped on it.
HDROP DroppedFiles(const std::vector<NarrowString>& paths) {
  NarrowString names;
  for (const NarrowString& path : paths) {
    names += path;
    names += '\0';
  }
  names += '\0';
  const HGLOBAL memory = ::GlobalAlloc(GHND, sizeof(DROPFILES) + names.size());
  auto* header = static_cast<DROPFILES*>(::GlobalLock(memory));
  header->pFiles = sizeof(DROPFILES);
  std::memcpy(reinterpret_cast<char*>(header) + sizeof(DROPFILES), names.data(), names.size());
  ::GlobalUnlock(memory);
  return static_cast<HDROP>(memory);
}

TEST_F(Win32WindowTest, AFileDroppedOnThePagesIsImportedOrBecomesTheAddressFile) {
  FFolder.WriteFile("My Backup.lmc", "<Data><Folder name='A'><Folder name='1'>"
                                     "<Folder name='Contacts'/></Folder></Folder></Data>");
  const NarrowString backup = FFolder.File("My Backup.lmc");
  const HWND list = Control(idPageSelect, idSelectList);
  FWindow->SetActivePage(tsLMC);
  ::SendMessageA(Main(), WM_DROPFILES, reinterpret_cast<WPARAM>(DroppedFiles({backup, backup})), 0);
  EXPECT_EQ(ListView_GetItemCount(list), 0);
  ::SendMessageA(Main(), WM_DROPFILES, reinterpret_cast<WPARAM>(DroppedFiles({backup})), 0);
  EXPECT_EQ(FWindow->FileNameText(feLMCFile), "\"" + backup + "\"");
  EXPECT_EQ(ListView_GetItemCount(list), 1);
  EXPECT_EQ(::SendMessageA(Pages(), TCM_GETCURSEL, 0, 0), 1);

  FWindow->SetActivePage(tsOutput);
  const NarrowString addressFile = FFolder.File("BUCH.ADR");
  ::SendMessageA(Main(), WM_DROPFILES, reinterpret_cast<WPARAM>(DroppedFiles({addressFile})), 0);
  EXPECT_EQ(FWindow->FileNameText(feOutFile), addressFile);
  EXPECT_FALSE(FileExists(addressFile));
  EXPECT_TRUE(::GetWindowLongA(Main(), GWL_EXSTYLE) & WS_EX_ACCEPTFILES);
}

// The error box of a failed import says where the file is broken.
TEST_F(Win32WindowTest, AFailedImportSaysWhereTheFileIsBroken) {
  FFolder.WriteFile("Mobius.lmc", "not XML at all");
  FWindow->SetFileNameText(feLMCFile, FFolder.File("Mobius.lmc"));
  NarrowString text;
  TModalDialogAction answer([&](HWND box) {
    text = TextOf(::GetDlgItem(box, 0xFFFF)); // the message box's text
    ::SendMessageA(::GetDlgItem(box, IDOK), BM_CLICK, 0, 0);
  });
  FForm->ImportButtonClicked();
  EXPECT_EQ(text, "Parser error.\nZeile 1, Spalte 1: 'not XML at all' outside the root element.");
}

// Escape pressed while a large backup is read ends the import: no rows, no message.
TEST_F(Win32WindowTest, EscapeEndsAnImportWhileTheFileIsRead) {
  FFolder.WriteFile("Mobius.lmc", GeneratedBackup(400000));
  FWindow->SetFileNameText(feLMCFile, FFolder.File("Mobius.lmc"));
  ::PostMessageA(Main(), WM_KEYDOWN, VK_ESCAPE, 0);
  FForm->ImportButtonClicked();
  EXPECT_EQ(ListView_GetItemCount(Control(idPageSelect, idSelectList)), 0);
  char status[64] = {};
  ::SendMessageA(::GetDlgItem(Main(), idStatus), SB_GETTEXTA, 0, reinterpret_cast<LPARAM>(status));
  EXPECT_STREQ(status, kImportCancelled);

  // Without Escape the same file imports whole.
  FForm->ImportButtonClicked();
  EXPECT_EQ(ListView_GetItemCount(Control(idPageSelect, idSelectList)), 1);
}

// The whole conversion with the keyboard alone: Tab reaches every control in page order,
// Enter runs the page's command or presses the focused button, Alt and a number shows a
// page, Alt and a command's letter runs it.
TEST_F(Win32WindowTest, AConversionWithTheKeyboardOnly) {
  FWindow->SetFileNameText(feLMCFile, ExpandFileName(VELMORA_SAMPLE_BACKUP));
  EXPECT_EQ(TabOrder(idPageLMC, idLMCFile, 3),
            (std::vector<int>{idLMCFile, idLMCFileBrowse, idImport}));

  ::SetFocus(Control(idPageLMC, idLMCFile));
  Key(WM_KEYDOWN, VK_RETURN);
  EXPECT_EQ(CurrentPage(), tsSelect);
  EXPECT_EQ(ListView_GetItemCount(List()), 6);
  EXPECT_EQ(::GetFocus(), List());
  Key(WM_KEYDOWN, VK_RETURN);
  EXPECT_EQ(CurrentPage(), tsOutput);
  EXPECT_EQ(::GetDlgCtrlID(::GetFocus()), idOutFile);
  EXPECT_EQ(TabOrder(idPageOutput, idOutFile, 4),
            (std::vector<int>{idOutFile, idOutFileBrowse, idExport, idCountryCode}));
  // The labels' Alt keys focus their fields.
  Key(WM_SYSCHAR, 'c', LPARAM{1} << 29);
  EXPECT_EQ(::GetDlgCtrlID(::GetFocus()), idCountryCode);

  AltKey('2');
  EXPECT_EQ(CurrentPage(), tsSelect);
  AltKey('1');
  EXPECT_EQ(CurrentPage(), tsLMC);
  EXPECT_EQ(::GetDlgCtrlID(::GetFocus()), idLMCFile);
  // Enter on a button presses it: the browse button opens the file dialog, nothing imports.
  ::SetFocus(Control(idPageLMC, idLMCFileBrowse));
  bool browsed = false;
  {
    TModalDialogAction close([&](HWND dialog) {
      browsed = true;
      ::PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    Key(WM_KEYDOWN, VK_RETURN);
  }
  EXPECT_TRUE(browsed);
  EXPECT_EQ(CurrentPage(), tsLMC);

  AltKey('3');
  const NarrowString addressFile = FFolder.File("BUCH.ADR");
  FWindow->SetFileNameText(feOutFile, addressFile);
  ::SetFocus(Control(idPageOutput, idCountryCode));
  Key(WM_KEYDOWN, VK_RETURN);
  const NarrowString expected = ReadWholeFile(TestDataFile("convert/Mobius.adr"));
  EXPECT_EQ(FFolder.ReadFile("BUCH.ADR"), expected);
  EXPECT_EQ(FWindow->StatusText(0), "81");

  // Alt+E asks before it writes over the file, naming it on a line of its own.
  FFolder.WriteFile("BUCH.ADR", "old");
  NarrowString question;
  {
    TModalDialogAction answer([&](HWND dialog) {
      question = TextOf(DialogTextControl(dialog));
      ::SendMessageA(::GetDlgItem(dialog, IDCANCEL), BM_CLICK, 0, 0);
    });
    AltKey('E');
  }
  EXPECT_EQ(question, "Adressfile exists, overwrite?\n" + addressFile);
  EXPECT_EQ(FFolder.ReadFile("BUCH.ADR"), "old");
  // Alt+I works where its button is shown.
  AltKey('I');
  EXPECT_EQ(CurrentPage(), tsOutput);
  AltKey('1');
  AltKey('I');
  EXPECT_EQ(CurrentPage(), tsSelect);
}

// Selecting a row checks it and unchecks the one before; checking a row selects it;
// unchecking the selected row leaves none selected. The note says what the selected backup
// holds.
TEST_F(Win32WindowTest, TheCheckMarkFollowsTheSelection) {
  FWindow->SetFileNameText(feLMCFile, ExpandFileName(VELMORA_SAMPLE_BACKUP));
  FForm->ImportButtonClicked();
  const HWND list = List();
  ASSERT_EQ(ListView_GetItemCount(list), 6);
  const auto checked = [list] {
    std::vector<int> rows;
    for (int row = 0; row < ListView_GetItemCount(list); ++row) {
      if (ListView_GetCheckState(list, row)) {
        rows.push_back(row);
      }
    }
    return rows;
  };
  const HWND note = Control(idPageSelect, idListNote);
  EXPECT_EQ(checked(), std::vector<int>{5});
  EXPECT_EQ(TextOf(note), "This backup holds 40 contacts.");

  // Every backup of the sample holds 40 contacts: the note comes and goes with the selection.
  ListView_SetCheckState(list, 5, FALSE);
  EXPECT_EQ(FWindow->SelectedRow(), kNoRow);
  EXPECT_EQ(checked(), std::vector<int>{});
  EXPECT_FALSE(::IsWindowVisible(note));
  ListView_SetItemState(list, 1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  EXPECT_EQ(FWindow->SelectedRow(), 1);
  EXPECT_EQ(checked(), std::vector<int>{1});
  EXPECT_TRUE(::IsWindowVisible(note));
  EXPECT_EQ(TextOf(note), "This backup holds 40 contacts.");
  ListView_SetCheckState(list, 4, TRUE);
  EXPECT_EQ(FWindow->SelectedRow(), 4);
  EXPECT_EQ(checked(), std::vector<int>{4});
}

// The progress's Cancel button ends an export; closing the window during one ends it too,
// and the window closes when it has. Either way the old address file stays as it was.
TEST_F(Win32WindowTest, CancelAndCloseDuringAnExport) {
  FFolder.WriteFile("Mobius.lmc", GeneratedBackup(3'000'000));
  FWindow->SetFileNameText(feLMCFile, FFolder.File("Mobius.lmc"));
  FForm->ImportButtonClicked();
  ASSERT_EQ(ListView_GetItemCount(List()), 1);
  FWindow->SetFileNameText(feOutFile, FFolder.File("BUCH.ADR"));
  FWindow->SetActivePage(tsOutput);
  FFolder.WriteFile("BUCH.ADR", "old");
  const HWND cancel = ::GetDlgItem(Status(), idCancel);
  bool clicked = false;
  {
    TWhenShown click(cancel, [&] {
      clicked = true;
      ::SendMessageA(cancel, BM_CLICK, 0, 0);
    });
    TModalDialogAction answer(
        [](HWND dialog) { ::SendMessageA(::GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0); });
    FForm->ExportButtonClicked();
  }
  EXPECT_TRUE(clicked);
  EXPECT_FALSE(::IsWindowVisible(cancel));
  EXPECT_EQ(FWindow->StatusText(0), kExportCancelled);
  EXPECT_EQ(FFolder.ReadFile("BUCH.ADR"), "old");
  EXPECT_EQ(FFolder.Names(), (std::vector<NarrowString>{"BUCH.ADR", "Mobius.lmc"}));

  bool stayedOpen = false;
  {
    TWhenShown close(cancel, [&] {
      ::SendMessageA(Main(), WM_CLOSE, 0, 0);
      stayedOpen = ::IsWindowVisible(Main()) && !QuitPosted();
    });
    TModalDialogAction answer(
        [](HWND dialog) { ::SendMessageA(::GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0); });
    FForm->ExportButtonClicked();
  }
  EXPECT_TRUE(stayedOpen);
  EXPECT_EQ(FFolder.ReadFile("BUCH.ADR"), "old");
  // The close comes once the command has ended; it saves the settings.
  EXPECT_FALSE(FForm->CommandRunning());
  FWindow->ProcessMessages();
  EXPECT_FALSE(::IsWindowVisible(Main()));
  EXPECT_TRUE(QuitPosted());
  EXPECT_NE(FFolder.ReadFile("velmora.INI").find("OutFileName="), NarrowString::npos);
}

} // namespace
} // namespace velmora::testing
