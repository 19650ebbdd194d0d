#include "tests/app/win32/win32_window_fixture.h"

#include "platform/ini_file.h"

// The Win32 window's controls, their layout at any size, and what the view operations do
// to them.

namespace velmora::testing {
namespace {

TEST_F(Win32WindowTest, ControlsHaveTheDesignedLayout) {
  RECT client;
  ::GetClientRect(Main(), &client);
  EXPECT_EQ(client.right, 392);
  EXPECT_EQ(client.bottom, 173);
  ASSERT_EQ(::SendMessageA(Pages(), TCM_GETITEMCOUNT, 0, 0), 3);
  const char* const tabs[3] = {"1 - Import from Mobius", "2 - Select Contacts",
                               "3 - Export to Phoner"};
  for (int i = 0; i < 3; ++i) {
    char text[64] = {};
    TCITEMA item = {};
    item.mask = TCIF_TEXT;
    item.pszText = text;
    item.cchTextMax = sizeof text;
    ::SendMessageA(Pages(), TCM_GETITEMA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
    EXPECT_STREQ(text, tabs[i]);
  }
  // The three tabs fit side by side: the control needs no scroll arrows.
  RECT lastTab = {};
  ::SendMessageA(Pages(), TCM_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&lastTab));
  RECT pagesClient;
  ::GetClientRect(Pages(), &pagesClient);
  EXPECT_LE(lastTab.right, pagesClient.right);
  const HWND tabArrows = ::FindWindowExA(Pages(), nullptr, UPDOWN_CLASSA, nullptr);
  EXPECT_TRUE(!tabArrows || !::IsWindowVisible(tabArrows));
  EXPECT_EQ(::SendMessageA(Pages(), TCM_GETCURSEL, 0, 0), 0);
  EXPECT_TRUE(::IsWindowVisible(Page(idPageLMC)));

  // Labels take the size of their caption in the font the system gives.
  const struct {
    int Page;
    int Id;
    POINT TopLeft;
    const char* Text;
  } labels[] = {{idPageLMC, idLabel1, {8, 16}, "&Mobius Backup-File:"},
                {idPageOutput, idLabel2, {8, 16}, "&Phoner Adress File:"},
                {idPageOutput, idLabel3, {8, 44}, "&Country Code:"}};
  for (const auto& c : labels) {
    const HWND label = Control(c.Page, c.Id);
    const RECT r = ChildRect(label);
    EXPECT_EQ(r.left, c.TopLeft.x) << c.Text;
    EXPECT_EQ(r.top, c.TopLeft.y) << c.Text;
    EXPECT_GT(r.right - r.left, 40) << c.Text;
    EXPECT_EQ(TextOf(label), c.Text);
  }
  EXPECT_EQ(TextOf(Control(idPageLMC, idLMCFile)), "Mobius.lmc");
  EXPECT_EQ(TextOf(Control(idPageOutput, idOutFile)), "BUCH.ADR");
  EXPECT_TRUE(::GetWindowLongA(Control(idPageOutput, idCountryCode), GWL_STYLE) & ES_RIGHT);
  const HWND list = List();
  const LONG style = ::GetWindowLongA(list, GWL_STYLE);
  EXPECT_EQ(style & LVS_TYPEMASK, LVS_REPORT);
  EXPECT_TRUE(style & LVS_SINGLESEL);
  EXPECT_TRUE(style & LVS_SHOWSELALWAYS);
  const DWORD extended = ListView_GetExtendedListViewStyle(list);
  EXPECT_TRUE(extended & LVS_EX_CHECKBOXES);
  EXPECT_TRUE(extended & LVS_EX_FULLROWSELECT);

  // At the designed size and larger, the file-name fields stretch: their browse buttons and
  // the command buttons keep their margins at the right, the country code stays under the
  // field's end, the list fills its page and status panel 1 takes the rest of the bar.
  for (const POINT size : {POINT{392, 173}, POINT{640, 300}}) {
    SetClientSize(Main(), size.x, size.y);
    RECT client;
    ::GetClientRect(Main(), &client);
    ASSERT_EQ(client.right, size.x);
    ASSERT_EQ(client.bottom, size.y);
    RECT page;
    ::GetClientRect(Page(idPageLMC), &page);
    const LONG w = page.right;
    if (size.x == 392) {
      EXPECT_EQ(w, 382);
    }
    const struct {
      int Page;
      int Id;
      RECT Geometry;
    } controls[] = {
        {idPageLMC, idLMCFile, {120, 12, w - 58, 33}},
        {idPageLMC, idLMCFileBrowse, {w - 58, 12, w - 37, 33}},
        {idPageLMC, idImport, {w - 30, 11, w - 7, 33}},
        {idPageOutput, idOutFile, {120, 12, w - 58, 33}},
        {idPageOutput, idOutFileBrowse, {w - 58, 12, w - 37, 33}},
        {idPageOutput, idExport, {w - 30, 11, w - 7, 33}},
    };
    for (const auto& c : controls) {
      const RECT r = ChildRect(Control(c.Page, c.Id));
      EXPECT_EQ(
          (std::vector<LONG>{r.left, r.top, r.right, r.bottom}),
          (std::vector<LONG>{c.Geometry.left, c.Geometry.top, c.Geometry.right, c.Geometry.bottom}))
          << c.Id << " at " << size.x;
    }
    // The spin field and its arrows share the designed 57 pixels.
    const RECT spin = ChildRect(Control(idPageOutput, idCountryCode));
    const RECT arrows = ChildRect(Control(idPageOutput, idCountryCodeSpin));
    EXPECT_EQ(spin.left, w - 37 - 57) << size.x;
    EXPECT_EQ(spin.top, 40);
    EXPECT_GT(arrows.left, spin.left);
    EXPECT_LE(arrows.right, w - 37);
    EXPECT_GE(arrows.right, w - 39);

    EXPECT_EQ(ChildRect(list).right, w);
    EXPECT_EQ(ChildRect(list).bottom, page.bottom);
    RECT listClient;
    ::GetClientRect(list, &listClient);
    EXPECT_EQ(ListView_GetColumnWidth(list, 0), 100);
    EXPECT_EQ(ListView_GetColumnWidth(list, 0) + ListView_GetColumnWidth(list, 1),
              listClient.right);

    int edges[4] = {};
    ASSERT_EQ(::SendMessageA(Status(), SB_GETPARTS, 4, reinterpret_cast<LPARAM>(edges)), 2);
    EXPECT_EQ(edges[0], 150);
    EXPECT_GE(PartRect(Status(), 1).left, PartRect(Status(), 0).right);
    EXPECT_EQ(PartRect(Status(), 1).right, size.x);
    EXPECT_EQ(ChildRect(Status()).bottom - ChildRect(Status()).top, 19);
    EXPECT_EQ(ChildRect(Status()).bottom, size.y);
  }
}

// Every button is a push button that Tab reaches, named by its window text for screen
// readers even where it shows only a picture, with a tool tip that names its keys.
TEST_F(Win32WindowTest, ButtonsHaveNamesAndToolTips) {
  const HWND cancel = ::GetDlgItem(Status(), idCancel);
  const struct {
    HWND Button;
    const char* Name;
    const char* Tip;
  } buttons[] = {
      {Control(idPageLMC, idLMCFileBrowse), "Choose the Mobius backup file",
       "Choose the Mobius backup file…"},
      {Control(idPageLMC, idImport), "&Import", "Import the backup file (Enter, Alt+I)"},
      {Control(idPageOutput, idOutFileBrowse), "Choose the Phoner address file",
       "Choose the Phoner address file…"},
      {Control(idPageOutput, idExport), "&Export", "Export the selected backup (Enter, Alt+E)"},
      {cancel, "Cancel", "Cancel the running command (Escape)"},
  };
  for (const auto& b : buttons) {
    ASSERT_NE(b.Button, nullptr) << b.Name;
    const LONG style = ::GetWindowLongA(b.Button, GWL_STYLE);
    EXPECT_EQ(style & BS_TYPEMASK, BS_PUSHBUTTON) << b.Name;
    EXPECT_TRUE(style & WS_TABSTOP) << b.Name;
    EXPECT_EQ(TextOf(b.Button), b.Name);
    EXPECT_EQ(ControlToolTip(FWindow->ToolTips(), b.Button), b.Tip);
    if (b.Button != cancel) {
      EXPECT_TRUE(style & BS_ICON) << b.Name;
      EXPECT_NE(::SendMessageA(b.Button, BM_GETIMAGE, IMAGE_ICON, 0), 0) << b.Name;
    }
  }
  // Cancel is there only while a command runs.
  EXPECT_FALSE(::IsWindowVisible(cancel));
}

TEST_F(Win32WindowTest, CaptionAndAboutEntryOfTheSystemMenu) {
  EXPECT_EQ(TextOf(Main()), "Velmora v0.2.1.19");
  const HMENU menu = ::GetSystemMenu(Main(), FALSE);
  const int count = ::GetMenuItemCount(menu);
  ASSERT_GE(count, 2);
  char text[64] = {};
  ::GetMenuStringA(menu, kAboutCommandId, text, sizeof text, MF_BYCOMMAND);
  EXPECT_STREQ(text, "&Info über System...");
  EXPECT_EQ(::GetMenuItemID(menu, count - 1), static_cast<UINT>(kAboutCommandId));
  EXPECT_TRUE(::GetMenuState(menu, static_cast<UINT>(count - 2), MF_BYPOSITION) & MF_SEPARATOR);

  // Choosing the entry opens the About box over the window.
  NarrowString aboutTitle;
  {
    TModalDialogAction close([&](HWND about) {
      aboutTitle = TextOf(about);
      ::EndDialog(about, IDOK);
    });
    ::SendMessageA(Main(), WM_SYSCOMMAND, kAboutCommandId, 0);
  }
  EXPECT_NE(aboutTitle.find("System"), NarrowString::npos) << aboutTitle;
}

// The question of an overwrite names the file on a line of its own: the box shows both lines
// whole, the path unbroken where the screen is wide enough, and broken where it is not.
TEST_F(Win32WindowTest, QuestionBoxShowsItsLinesWholeWithItsOwnGermanButtons) {
  RECT screen;
  ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &screen, 0);
  for (const int folders : {3, 8}) {
    NarrowString path = "C:\\";
    for (int i = 0; i < folders; ++i) {
      path += "Ein ziemlich langer Ordnername\\";
    }
    const NarrowString question = "Adressfile exists, overwrite?\n" + path + "BUCH.ADR";
    const bool chooseOk = folders == 3;
    NarrowString title;
    NarrowString buttons;
    NarrowString text;
    SIZE needed = {};
    bool unbroken = false;
    RECT label = {};
    RECT okButton = {};
    RECT window = {};
    TModalDialogAction answer([&](HWND dialog) {
      title = TextOf(dialog);
      const HWND ok = ::GetDlgItem(dialog, IDOK);
      buttons = TextOf(ok) + "|" + TextOf(::GetDlgItem(dialog, IDCANCEL));
      const HWND control = DialogTextControl(dialog);
      text = TextOf(control);
      label = ChildRect(control);
      unbroken = TextSize(control, text).cx <= label.right - label.left;
      needed = TextSize(control, text, label.right - label.left);
      okButton = ChildRect(ok);
      ::GetWindowRect(dialog, &window);
      ::SendMessageA(::GetDlgItem(dialog, chooseOk ? IDOK : IDCANCEL), BM_CLICK, 0, 0);
    });
    EXPECT_EQ(FWindow->AskQuestion(question), chooseOk);
    EXPECT_EQ(title, "Warnung");
    EXPECT_EQ(buttons, "OK|Abbrechen");
    EXPECT_EQ(text, question);
    // Two lines, or more where the path is wider than the screen; all of them above the
    // buttons, and the box on the screen.
    EXPECT_EQ(unbroken, folders == 3);
    EXPECT_LE(needed.cy, label.bottom - label.top) << folders;
    EXPECT_LE(label.bottom, okButton.top);
    EXPECT_GE(window.left, screen.left);
    EXPECT_LE(window.right, screen.right);
    EXPECT_GE(window.top, screen.top);
    EXPECT_LE(window.bottom, screen.bottom);
  }
}

TEST_F(Win32WindowTest, RowsFieldsAndPagesThroughTheView) {
  int data[2];
  FWindow->ClearRows();
  EXPECT_EQ(FWindow->SelectedRow(), kNoRow);
  EXPECT_EQ(FWindow->AppendRow("Phone A", "2024-01-02", &data[0]), 0);
  EXPECT_EQ(FWindow->AppendRow("Phone B", "2024-03-04", &data[1]), 1);
  FWindow->CheckSelectAndShowRow(1);
  const HWND list = Control(idPageSelect, idSelectList);
  EXPECT_TRUE(ListView_GetCheckState(list, 1));
  EXPECT_FALSE(ListView_GetCheckState(list, 0));
  EXPECT_EQ(FWindow->SelectedRow(), 1);
  EXPECT_EQ(FWindow->RowData(1), &data[1]);
  char subItem[32] = {};
  ListView_GetItemText(list, 1, 1, subItem, sizeof subItem);
  EXPECT_STREQ(subItem, "2024-03-04");

  FWindow->SetActivePage(tsSelect);
  EXPECT_EQ(::SendMessageA(Pages(), TCM_GETCURSEL, 0, 0), 1);
  EXPECT_TRUE(::IsWindowVisible(Page(idPageSelect)));
  EXPECT_FALSE(::IsWindowVisible(Page(idPageLMC)));

  // The note under the list; the device column fits the longest name, within limits.
  FWindow->SetListNote("This backup holds 3 contacts.");
  const HWND note = Control(idPageSelect, idListNote);
  EXPECT_TRUE(::IsWindowVisible(note));
  EXPECT_EQ(TextOf(note), "This backup holds 3 contacts.");
  EXPECT_LE(ChildRect(list).bottom, ChildRect(note).top);
  FWindow->SetListNote("");
  EXPECT_FALSE(::IsWindowVisible(note));
  RECT listClient;
  ::GetClientRect(list, &listClient);
  EXPECT_EQ(ChildRect(list).bottom,
            ChildRect(Page(idPageSelect)).bottom - ChildRect(Page(idPageSelect)).top);
  FWindow->FitListColumns();
  EXPECT_EQ(ListView_GetColumnWidth(list, 0), 100);
  FWindow->AppendRow(NarrowString(80, 'W'), "2024-05-06", &data[0]);
  FWindow->FitListColumns();
  EXPECT_GT(ListView_GetColumnWidth(list, 0), 100);
  EXPECT_LE(ListView_GetColumnWidth(list, 0), listClient.right * 65 / 100);
  EXPECT_EQ(ListView_GetColumnWidth(list, 0) + ListView_GetColumnWidth(list, 1), listClient.right);

  FWindow->SetFileNameText(feOutFile, "\"C:\\a b\\BUCH.ADR\"");
  EXPECT_EQ(TextOf(Control(idPageOutput, idOutFile)), "\"C:\\a b\\BUCH.ADR\"");
  EXPECT_EQ(FWindow->FileNameText(feOutFile), "\"C:\\a b\\BUCH.ADR\"");

  // The spin field: its value is the last valid integer; the arrows step by one.
  const HWND spin = Control(idPageOutput, idCountryCode);
  ::SetWindowTextA(spin, "41");
  EXPECT_EQ(FWindow->CountryCodeValue(), 41);
  ::SetWindowTextA(spin, "4x");
  EXPECT_EQ(FWindow->CountryCodeValue(), 41);
  EXPECT_EQ(FWindow->CountryCodeText(), "4x");
  FWindow->SetCountryCodeValue(-7);
  NMUPDOWN change = {};
  change.hdr.hwndFrom = Control(idPageOutput, idCountryCodeSpin);
  change.hdr.idFrom = idCountryCodeSpin;
  change.hdr.code = UDN_DELTAPOS;
  change.iDelta = 1;
  ::SendMessageA(Main(), WM_NOTIFY, idCountryCodeSpin, reinterpret_cast<LPARAM>(&change));
  EXPECT_EQ(FWindow->CountryCodeValue(), -6);
  EXPECT_EQ(TextOf(spin), "-6");

  FWindow->SetCommandsEnabled(false);
  EXPECT_FALSE(::IsWindowEnabled(Control(idPageLMC, idImport)));
  EXPECT_FALSE(::IsWindowEnabled(Control(idPageOutput, idExport)));
  FWindow->SetCommandsEnabled(true);
  EXPECT_TRUE(::IsWindowEnabled(Control(idPageLMC, idImport)));
  EXPECT_TRUE(::IsWindowEnabled(Control(idPageOutput, idExport)));
}

// A text wider than its panel ends in "…" and is whole in the panel's tool tip and in the
// window's own record; the panels never paint over each other, at any width. While a
// command runs, its progress and Cancel take the right end of the bar.
TEST_F(Win32WindowTest, StatusPanelsElideLongTextsAndMakeRoomForTheProgress) {
  const NarrowString longText = "Anna Maria Beispiel-Mustermann (Work): 0 30 1234 5678 9012 3456";
  const auto checkPanels = [&](const char* when) {
    for (int panel = 0; panel < 2; ++panel) {
      const NarrowString shown = PartText(Status(), panel);
      const RECT part = PartRect(Status(), panel);
      EXPECT_EQ(FWindow->StatusText(panel), longText) << when;
      EXPECT_LE(TextSize(Status(), shown).cx, part.right - part.left) << when;
      const bool cut = shown != longText;
      if (cut) {
        EXPECT_EQ(shown.substr(shown.size() - 1), "…") << when;
        EXPECT_EQ(longText.substr(0, shown.size() - 1), shown.substr(0, shown.size() - 1));
      }
      EXPECT_EQ(ToolTipText(FWindow->ToolTips(), Status(), panel), cut ? longText : "") << when;
    }
    EXPECT_LE(PartRect(Status(), 0).right, PartRect(Status(), 1).left) << when;
  };
  FWindow->SetStatusText(0, longText);
  FWindow->SetStatusText(1, longText);
  checkPanels("at the designed width");
  EXPECT_NE(PartText(Status(), 1), longText);
  // The panels shorten their texts again when the window's width changes.
  SetClientSize(Main(), 900, 173);
  checkPanels("wide");
  EXPECT_EQ(PartText(Status(), 1), longText);

  FWindow->ShowProgress(37, "120 / 4500");
  const HWND progress = ::GetDlgItem(Status(), idProgress);
  const HWND cancel = ::GetDlgItem(Status(), idCancel);
  EXPECT_TRUE(::IsWindowVisible(progress));
  EXPECT_TRUE(::IsWindowVisible(cancel));
  EXPECT_EQ(::SendMessageA(progress, PBM_GETPOS, 0, 0), 37);
  EXPECT_EQ(PartText(Status(), 2), "120 / 4500");
  const RECT progressArea = PartRect(Status(), 2);
  EXPECT_LE(PartRect(Status(), 1).right, progressArea.left);
  EXPECT_GE(ChildRect(progress).left, progressArea.left + TextSize(Status(), "120 / 4500").cx);
  EXPECT_LE(ChildRect(progress).right, ChildRect(cancel).left);
  EXPECT_LE(ChildRect(cancel).right, 900);
  SetClientSize(Main(), 392, 173);
  checkPanels("beside the progress");
  FWindow->HideProgress();
  EXPECT_FALSE(::IsWindowVisible(progress));
  EXPECT_FALSE(::IsWindowVisible(cancel));
  EXPECT_EQ(::SendMessageA(Status(), SB_GETPARTS, 0, 0), 2);

  FWindow->SetStatusText(0, "81");
  EXPECT_EQ(PartText(Status(), 0), "81");
  EXPECT_EQ(ToolTipText(FWindow->ToolTips(), Status(), 0), "");
}

TEST_F(Win32WindowTest, PlacementAndSettingsGoThroughTheSystem) {
  // No settings: the designed position.
  TWindowPlacement placement = FWindow->Placement();
  EXPECT_EQ(placement.NormalPosition.Left, 297);
  EXPECT_EQ(placement.NormalPosition.Top, 169);
  EXPECT_EQ(placement.ShowCmd, kShowNormal);
  EXPECT_EQ(FWindow->FileNameText(feLMCFile), "Mobius.lmc");
  EXPECT_EQ(FWindow->CountryCodeValue(), 49);

  placement.NormalPosition = {100, 120, 600, 400};
  FWindow->SetPlacement(placement);
  EXPECT_EQ(FWindow->Placement().NormalPosition, (TRect{100, 120, 600, 400}));
  FWindow->SetWindowState(wsMaximized);
  EXPECT_EQ(FWindow->WindowState(), wsMaximized);
  FWindow->SetWindowState(wsNormal);

  FWindow->SetFileNameText(feLMCFile, "C:\\data\\Mobius.lmc");
  ::SendMessageA(Main(), WM_CLOSE, 0, 0);
  TIniFile settings(FFolder.File("velmora.INI"));
  EXPECT_EQ(settings.ReadString("TfrmMain", "NormPos", ""), "100,120,600,400");
  EXPECT_EQ(settings.ReadString("TfrmMain", "ShowCmd", ""), "1");
  EXPECT_EQ(settings.ReadString("TfrmMain", "Visible", ""), "0");
  EXPECT_EQ(settings.ReadString("TfrmMain", "LMCFileName", ""), "C:\\data\\Mobius.lmc");
}

// At its first showing the window lies wholly on the work area: moved there, and made
// smaller only where it is larger; a place that fits stays as it is.
TEST(Win32FirstStart, TheWindowLiesOnTheWorkArea) {
  RECT area;
  ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
  const LONG areaWidth = area.right - area.left;
  const struct {
    RECT Placed;
    RECT Shown;
  } cases[] = {
      {{100, 120, 600, 400}, {100, 120, 600, 400}},
      {{area.right - 100, area.bottom - 50, area.right + 300, area.bottom + 150},
       {area.right - 400, area.bottom - 200, area.right, area.bottom}},
      {{area.left - 50, area.top - 40, area.left + 350, area.top + 160},
       {area.left, area.top, area.left + 400, area.top + 200}},
      {{area.left + 10, area.top + 10, area.right + 500, area.top + 300},
       {area.left, area.top + 10, area.left + areaWidth, area.top + 300}},
  };
  for (const auto& c : cases) {
    TWin32MainWindow window(::GetModuleHandleA(nullptr));
    const RECT& p = c.Placed;
    ::SetWindowPos(window.Handle(), nullptr, p.left, p.top, p.right - p.left, p.bottom - p.top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
    window.Show();
    RECT shown;
    ::GetWindowRect(window.Handle(), &shown);
    EXPECT_EQ((std::vector<LONG>{shown.left, shown.top, shown.right, shown.bottom}),
              (std::vector<LONG>{c.Shown.left, c.Shown.top, c.Shown.right, c.Shown.bottom}))
        << p.left << "," << p.top << "," << p.right << "," << p.bottom;
  }
}

} // namespace
} // namespace velmora::testing
