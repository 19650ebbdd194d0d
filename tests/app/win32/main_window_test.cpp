#include "app/win32/main_window.h"

#include <commctrl.h>
#include <shlobj.h>

#include <cstring>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "app/application.h"
#include "app/caption_about.h"
#include "app/form_storage.h"
#include "app/main_form.h"
#include "app/win32/control_ids.h"
#include "platform/executable_path.h"
#include "platform/ini_file.h"
#include "runtime/files.h"
#include "tests/support/temp_folder.h"

// The Win32 window, built for real and driven through its window messages; under Wine and
// Xvfb.

namespace velmora::testing {
namespace {

RECT ChildRect(HWND child) {
  RECT rect;
  ::GetWindowRect(child, &rect);
  ::MapWindowPoints(nullptr, ::GetParent(child), reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

NarrowString TextOf(HWND window) {
  char text[1024] = {};
  ::GetWindowTextA(window, text, sizeof text);
  return text;
}

// The size of a text in the font of a control: its lines as they are, or broken to fit
// wrapWidth as an edit control breaks them.
SIZE TextSize(HWND control, const NarrowString& text, int wrapWidth = 0) {
  const HDC dc = ::GetDC(control);
  const HGDIOBJ oldFont =
      ::SelectObject(dc, reinterpret_cast<HFONT>(::SendMessageA(control, WM_GETFONT, 0, 0)));
  RECT bounds = {0, 0, wrapWidth, 0};
  ::DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &bounds,
              DT_CALCRECT | DT_NOPREFIX | DT_EXPANDTABS |
                  (wrapWidth > 0 ? DT_WORDBREAK | DT_EDITCONTROL : 0));
  ::SelectObject(dc, oldFont);
  ::ReleaseDC(control, dc);
  return SIZE{bounds.right, bounds.bottom};
}

// What a tool-tip control shows for the tool of window with id.
NarrowString ToolTipText(HWND toolTips, HWND window, UINT_PTR id) {
  char text[1024] = {};
  TTTOOLINFOA tool = {};
  tool.cbSize = TTTOOLINFOA_V2_SIZE;
  tool.hwnd = window;
  tool.uId = id;
  tool.lpszText = text;
  ::SendMessageA(toolTips, TTM_GETTEXTA, sizeof text, reinterpret_cast<LPARAM>(&tool));
  return text;
}

NarrowString ControlToolTip(HWND toolTips, HWND control) {
  return ToolTipText(toolTips, ::GetParent(control), reinterpret_cast<UINT_PTR>(control));
}

// The text a status bar part shows.
NarrowString PartText(HWND status, int part) {
  char text[1024] = {};
  ::SendMessageA(status, SB_GETTEXTA, static_cast<WPARAM>(part), reinterpret_cast<LPARAM>(text));
  return text;
}

RECT PartRect(HWND status, int part) {
  RECT rect = {};
  ::SendMessageA(status, SB_GETRECT, static_cast<WPARAM>(part), reinterpret_cast<LPARAM>(&rect));
  return rect;
}

// The text control of a message or question dialog.
HWND DialogTextControl(HWND dialog) {
  for (HWND child = ::GetWindow(dialog, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    char name[16] = {};
    ::GetClassNameA(child, name, sizeof name);
    if (NarrowString(name) == "Static" && ::GetWindowTextLengthA(child) > 0) {
      return child;
    }
  }
  return nullptr;
}

bool QuitPosted() {
  MSG message;
  return ::PeekMessageA(&message, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE) != FALSE;
}

// Gives window the size whose client area is width x height.
void SetClientSize(HWND window, int width, int height) {
  RECT frame = {0, 0, width, height};
  ::AdjustWindowRectEx(&frame, static_cast<DWORD>(::GetWindowLongA(window, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(::GetWindowLongA(window, GWL_EXSTYLE)));
  ::SetWindowPos(window, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Runs action on the modal dialog that the call opens, from inside its message loop; a
// dialog that is still open after 10 s is ended, so that a failing test cannot hang.
class TModalDialogAction {
public:
  explicit TModalDialogAction(std::function<void(HWND)> action) {
    Current() = std::move(action);
    Ticks() = 0;
    FTimer = ::SetTimer(nullptr, 0, 50, &TModalDialogAction::Tick);
  }
  ~TModalDialogAction() {
    ::KillTimer(nullptr, FTimer);
    Current() = nullptr;
  }

private:
  static std::function<void(HWND)>& Current() {
    static std::function<void(HWND)> action;
    return action;
  }
  static int& Ticks() {
    static int ticks = 0;
    return ticks;
  }
  // A visible dialog of this thread.
  static HWND OpenDialog() {
    HWND found = nullptr;
    ::EnumThreadWindows(
        ::GetCurrentThreadId(),
        [](HWND window, LPARAM result) -> BOOL {
          char name[16] = {};
          ::GetClassNameA(window, name, sizeof name);
          if (::IsWindowVisible(window) && NarrowString(name) == "#32770") {
            *reinterpret_cast<HWND*>(result) = window;
            return FALSE;
          }
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
  }
  static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
    const HWND dialog = OpenDialog();
    if (!dialog) {
      return;
    }
    if (Current()) {
      auto action = std::move(Current());
      Current() = nullptr;
      action(dialog);
    } else if (++Ticks() > 200) {
      ADD_FAILURE() << "a dialog stayed open";
      ::EndDialog(dialog, IDCANCEL);
    }
  }
  UINT_PTR FTimer;
};

// Runs action once, from a timer of the thread, as soon as control is visible: from inside
// whatever runs the thread's messages then.
class TWhenShown {
public:
  TWhenShown(HWND control, std::function<void()> action) {
    Control() = control;
    Action() = std::move(action);
    FTimer = ::SetTimer(nullptr, 0, 10, &TWhenShown::Tick);
  }
  ~TWhenShown() {
    ::KillTimer(nullptr, FTimer);
    Action() = nullptr;
  }

private:
  static HWND& Control() {
    static HWND control = nullptr;
    return control;
  }
  static std::function<void()>& Action() {
    static std::function<void()> action;
    return action;
  }
  static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
    if (Action() && ::IsWindowVisible(Control())) {
      auto action = std::move(Action());
      Action() = nullptr;
      action();
    }
  }
  UINT_PTR FTimer;
};

class Win32WindowTest : public ::testing::Test {
protected:
  void SetUp() override {
    Application().SetTitle("Velmora");
    // The test program carries the version record; the settings go to the test's folder.
    Application().SetEnvironment({ExecutablePath(), FFolder.Path(), ""});
    FWindow = std::make_unique<TWin32MainWindow>(::GetModuleHandleA(nullptr));
    ASSERT_NE(FWindow->Handle(), nullptr) << "no window: is there a display?";
    FForm = new TfrmMain(nullptr, *FWindow);
    FForm->FormStorage1()->SetIniFileName(FFolder.File("velmora.INI"));
    FWindow->SetForm(FForm);
    Application().SetMainForm(FForm);
    ApplyCaptionAndAbout();
    FWindow->Show();
    FWindow->ProcessMessages();
  }
  void TearDown() override {
    if (FForm) {
      FForm->Free();
    }
    FWindow.reset();
    // A close leaves the quit for the loop that no test runs.
    MSG quit;
    while (::PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
  }

  HWND Main() const { return FWindow->Handle(); }
  HWND Pages() const { return ::GetDlgItem(::GetDlgItem(Main(), idPanel), idPages); }
  HWND Page(int id) const { return ::GetDlgItem(Pages(), id); }
  HWND Control(int page, int id) const { return ::GetDlgItem(Page(page), id); }
  HWND Status() const { return ::GetDlgItem(Main(), idStatus); }
  HWND List() const { return Control(idPageSelect, idSelectList); }
  int CurrentPage() const { return static_cast<int>(::SendMessageA(Pages(), TCM_GETCURSEL, 0, 0)); }

  // A key as typing sends it to the focused control, through the window's message loop.
  void Key(UINT message, WPARAM key, LPARAM flags = 0) {
    const HWND focus = ::GetFocus();
    ::PostMessageA(focus ? focus : Main(), message, key, flags);
    FWindow->ProcessMessages();
  }
  void AltKey(char key) { Key(WM_SYSKEYDOWN, static_cast<WPARAM>(key), LPARAM{1} << 29); }
  // The controls that Tab visits, from first on.
  std::vector<int> TabOrder(int page, int first, int count) {
    ::SetFocus(Control(page, first));
    std::vector<int> order;
    for (int i = 0; i < count; ++i) {
      order.push_back(::GetDlgCtrlID(::GetFocus()));
      Key(WM_KEYDOWN, VK_TAB);
    }
    return order;
  }

  TTempFolder FFolder;
  std::unique_ptr<TWin32MainWindow> FWindow;
  TfrmMain* FForm = nullptr;
};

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
  NarrowString contacts;
  while (contacts.size() < 400000) {
    contacts += "<Contact><Name>N</Name><Number>1</Number></Contact>";
  }
  FFolder.WriteFile("Mobius.lmc", "<Data><Folder name='A'><Folder name='1'><Folder "
                                  "name='Contacts'>" +
                                      contacts + "</Folder></Folder></Folder></Data>");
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

// A backup large enough that its export takes many rounds of events.
NarrowString LargeBackup() {
  NarrowString contacts;
  for (int i = 0; contacts.size() < 3'000'000; ++i) {
    contacts += "<Contact><Name>N" + std::to_string(i) +
                "</Name><Text>a note</Text><Number type='Work'>+49 30 " + std::to_string(i) +
                "</Number></Contact>";
  }
  return "<Data><Folder name='A'><Folder name='1'><Folder name='Contacts'>" + contacts +
         "</Folder></Folder></Folder></Data>";
}

// The progress's Cancel button ends an export; closing the window during one ends it too,
// and the window closes when it has. Either way the old address file stays as it was.
TEST_F(Win32WindowTest, CancelAndCloseDuringAnExport) {
  FFolder.WriteFile("Mobius.lmc", LargeBackup());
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

// The program itself, driven from outside through window messages as a user's clicks would
// drive it: import a sample backup, export the selected backup, close.
class TRunningProgram {
public:
  TRunningProgram(const NarrowString& program, const NarrowString& folder) {
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    NarrowString commandLine = "\"" + program + "\"";
    if (!::CreateProcessA(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                          folder.c_str(), &startup, &FProcess)) {
      ADD_FAILURE() << "cannot start " << program;
      return;
    }
    ::WaitForInputIdle(FProcess.hProcess, 30000);
    WaitFor([this] { return (FWindow = FindWindowOfProcess()) != nullptr; });
  }
  ~TRunningProgram() {
    if (FProcess.hProcess) {
      if (::WaitForSingleObject(FProcess.hProcess, 0) == WAIT_TIMEOUT) {
        ::TerminateProcess(FProcess.hProcess, 1);
      }
      ::CloseHandle(FProcess.hThread);
      ::CloseHandle(FProcess.hProcess);
    }
  }

  HWND Window() const { return FWindow; }
  HWND Control(int page, int id) const {
    return ::GetDlgItem(::GetDlgItem(::GetDlgItem(::GetDlgItem(FWindow, idPanel), idPages), page),
                        id);
  }
  void SetText(int page, int id, const NarrowString& text) const {
    ::SendMessageA(Control(page, id), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
  }
  void Click(int command) const { ::PostMessageA(FWindow, WM_COMMAND, command, 0); }
  bool Close() const {
    ::PostMessageA(FWindow, WM_CLOSE, 0, 0);
    return ::WaitForSingleObject(FProcess.hProcess, 30000) == WAIT_OBJECT_0;
  }
  // Waits up to 30 s for done to hold.
  static bool WaitFor(const std::function<bool()>& done) {
    for (int i = 0; i < 300; ++i) {
      if (done()) {
        return true;
      }
      ::Sleep(100);
    }
    return false;
  }

private:
  HWND FindWindowOfProcess() const {
    for (HWND window = ::FindWindowExA(nullptr, nullptr, kMainWindowClass, nullptr); window;
         window = ::FindWindowExA(nullptr, window, kMainWindowClass, nullptr)) {
      DWORD process = 0;
      ::GetWindowThreadProcessId(window, &process);
      if (process == FProcess.dwProcessId) {
        return window;
      }
    }
    return nullptr;
  }

  PROCESS_INFORMATION FProcess = {};
  HWND FWindow = nullptr;
};

// Runs a console program to its end; its exit code, or -1.
int RunProgram(const NarrowString& commandLine) {
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  NarrowString line = commandLine;
  if (!::CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
    return -1;
  }
  ::WaitForSingleObject(process.hProcess, 120000);
  DWORD exitCode = 1;
  ::GetExitCodeProcess(process.hProcess, &exitCode);
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  return static_cast<int>(exitCode);
}

TEST(Win32Program, ImportsASampleBackupAndExportsItAsTheCommandLineDoes) {
  if (NarrowString(VELMORA_CONVERT_PROGRAM).empty()) {
    GTEST_SKIP() << "velmora-convert is not built: the conversion comes with the document service";
  }
  TTempFolder folder;
  const NarrowString program = folder.File("velmora.exe"); // its settings go beside it
  ASSERT_TRUE(::CopyFileA(VELMORA_PROGRAM, program.c_str(), FALSE));
  const NarrowString sample = ExpandFileName(VELMORA_SAMPLE_BACKUP);
  ASSERT_TRUE(FileExists(sample)) << sample;

  TRunningProgram velmora(program, folder.Path());
  ASSERT_NE(velmora.Window(), nullptr);
  velmora.SetText(idPageLMC, idLMCFile, sample);
  velmora.Click(idImport);
  const HWND list = velmora.Control(idPageSelect, idSelectList);
  const HWND pages = ::GetParent(velmora.Control(idPageSelect, idSelectList));
  ASSERT_TRUE(TRunningProgram::WaitFor([&] {
    return ::SendMessageA(list, LVM_GETITEMCOUNT, 0, 0) > 0 &&
           ::SendMessageA(::GetParent(pages), TCM_GETCURSEL, 0, 0) == tsSelect;
  })) << "the import listed no backup";

  const NarrowString exported = folder.File("BUCH.ADR");
  velmora.SetText(idPageOutput, idOutFile, exported);
  velmora.Click(idExport);
  // The export has ended when the buttons are enabled again after it.
  const HWND exportButton = velmora.Control(idPageOutput, idExport);
  ASSERT_TRUE(TRunningProgram::WaitFor(
      [&] { return FileExists(exported) && ::IsWindowEnabled(exportButton); }));
  ASSERT_TRUE(velmora.Close());

  const NarrowString expected = folder.File("expected.ADR");
  ASSERT_EQ(RunProgram("\"" + NarrowString(VELMORA_CONVERT_PROGRAM) + "\" -o \"" + expected +
                       "\" \"" + sample + "\""),
            0);
  const NarrowString written = ReadWholeFile(exported);
  EXPECT_FALSE(written.empty());
  EXPECT_EQ(written, ReadWholeFile(expected));
  EXPECT_EQ(TIniFile(folder.File("velmora.INI")).ReadString("TfrmMain", "LMCFileName", ""), sample);
}

} // namespace
} // namespace velmora::testing
