#pragma once
// The Win32 window, built for real and driven through its window messages, under Wine and
// Xvfb: what its tests share.

#include <windows.h>

#include <commctrl.h>

#include <functional>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "app/application.h"
#include "app/caption_about.h"
#include "app/form_storage.h"
#include "app/main_form.h"
#include "app/win32/control_ids.h"
#include "app/win32/main_window.h"
#include "platform/executable_path.h"
#include "tests/support/temp_folder.h"

namespace velmora::testing {

RECT ChildRect(HWND child);

NarrowString TextOf(HWND window);

// The size of a text in the font of a control: its lines as they are, or broken to fit
// wrapWidth as an edit control breaks them.
SIZE TextSize(HWND control, const NarrowString& text, int wrapWidth = 0);

// What a tool-tip control shows for the tool of window with id.
NarrowString ToolTipText(HWND toolTips, HWND window, UINT_PTR id);

NarrowString ControlToolTip(HWND toolTips, HWND control);

// The text a status bar part shows.
NarrowString PartText(HWND status, int part);

RECT PartRect(HWND status, int part);

// The text control of a message or question dialog.
HWND DialogTextControl(HWND dialog);

bool QuitPosted();

// Gives window the size whose client area is width x height.
void SetClientSize(HWND window, int width, int height);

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

} // namespace velmora::testing
