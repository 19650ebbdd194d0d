#pragma once
// The main window in Win32: the view that TfrmMain drives, with the controls of the
// layout at their designed geometry, growing with the window.

#include <windows.h>

#include <commctrl.h>
#include <shellapi.h>

#include <memory>
#include <vector>

#include "app/main_view.h"

namespace velmora {

class TfrmMain;
class TWin32SelectList;
class TWin32StatusBar;

class TWin32MainWindow : public TMainWindowView {
public:
  // Creates the window, hidden, with all its controls.
  explicit TWin32MainWindow(HINSTANCE instance);
  TWin32MainWindow(const TWin32MainWindow&) = delete;
  TWin32MainWindow& operator=(const TWin32MainWindow&) = delete;
  ~TWin32MainWindow() override;

  HWND Handle() const { return FWindow; }
  // The tool-tip control of the buttons and the status panels.
  HWND ToolTips() const { return FToolTips; }
  // The whole text of status panel 0 or 1, which the panel may show shortened.
  const NarrowString& StatusText(int panel) const;
  // The form whose handlers the window's events run.
  void SetForm(TfrmMain* form) { FForm = form; }

  // The first showing: the form restores its settings, then the window appears in the
  // state they chose, wholly on the screen.
  void Show();
  // Runs the message loop until the window is asked to close; returns the exit code. The
  // window goes with this object, after the form.
  int RunMessageLoop();

  // TFormWindow
  void SetCaption(const NarrowString& caption) override;
  TWindowPlacement Placement() const override;
  void SetPlacement(const TWindowPlacement& placement) override;
  bool IsVisible() const override;
  TWindowState WindowState() const override;
  void SetWindowState(TWindowState state) override;
  void PostApplicationMinimize() override;
  bool IsApplicationMinimized() const override;
  TScreenMetrics Screen() const override;
  void AppendSystemMenuSeparator() override;
  void AppendSystemMenuItem(int commandId, const NarrowString& caption) override;
  void ShowAboutBox(const NarrowString& applicationName, const NarrowString& text) override;
  void ShowErrorBox(const NarrowString& title, const NarrowString& message) override;
  void ProcessMessages() override;

  // TMainWindowView
  void SetActivePage(TMainPage page) override;
  void ClearRows() override;
  int AppendRow(const NarrowString& caption, const NarrowString& subItem, TRowData data) override;
  void CheckSelectAndShowRow(int row) override;
  int SelectedRow() const override;
  TRowData RowData(int row) const override;
  void SetStatusText(int panel, const NarrowString& text) override;
  NarrowString FileNameText(TFileNameField field) const override;
  void SetFileNameText(TFileNameField field, const NarrowString& text) override;
  NarrowString CountryCodeText() const override;
  int CountryCodeValue() const override;
  void SetCountryCodeValue(int value) override;
  bool AskQuestion(const NarrowString& text) override;
  void SetCommandsEnabled(bool enabled) override;
  void SetBusy(bool busy) override;
  void ShowProgress(int percent, const NarrowString& text) override;
  void HideProgress() override;
  void SetListNote(const NarrowString& text) override;
  void FitListColumns() override;
  void PostClose() override;

private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK PageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void HandleCommand(int id, int code);
  void HandleNotify(const NMHDR& header);
  void HandleActivate(bool active);
  void HandleClose();
  // A file dropped on the window goes to the form with the page shown.
  void HandleDroppedFiles(HDROP drop);
  // A message of the loop: the window's own keys first, then the dialog keys (Tab, Enter,
  // Escape, the labels' Alt keys), then the window the message is for.
  void DispatchLoopMessage(MSG& message);
  // Alt+1 to Alt+3 show a page, Alt+I and Alt+E run the command of a shown button; true when
  // the message was one of them.
  bool HandleShortcut(const MSG& message);
  // Enter: a focused button is pressed, otherwise the page's command runs.
  void PressEnter();
  // The command of a button when it is shown and enabled; false otherwise.
  bool PressIfShown(int id);

  void CreateControls();
  HWND CreatePage(int id);
  void CreateImportPage();
  void CreateSelectPage();
  void CreateOutputPage();
  void CreateFileNameField(HWND page, int labelId, const char* caption, int editId,
                           const char* text, const char* browseName);
  // A push button that shows an icon; its name is its window text, and it has a tool tip.
  void CreateIconButton(HWND page, int id, const char* name, HICON icon, const NarrowString& tip);
  void Layout();
  void LayoutFileRow(HWND page, int width, int editId, int commandId);
  void ShowPage(int index);
  TMainPage CurrentPage() const;
  // Focus to the first control of page that Tab reaches.
  void FocusFirstControl(HWND page);
  void FocusControl(HWND control);
  // Focus back to the control that had it (before a command, or before the window was left).
  void RestoreFocus();
  void Browse(TFileNameField field);
  HWND Control(int id) const;

  HINSTANCE FInstance;
  HWND FWindow = nullptr;
  HWND FPanel = nullptr;
  HWND FPages = nullptr;
  HWND FPage[3] = {nullptr, nullptr, nullptr};
  HWND FToolTips = nullptr;
  std::unique_ptr<TWin32StatusBar> FStatusBar;
  std::unique_ptr<TWin32SelectList> FSelectList;
  HFONT FFont = nullptr;
  // The pictures of the import, export and browse buttons.
  std::vector<HICON> FIcons;
  HWND FLastFocus = nullptr;
  TfrmMain* FForm = nullptr;
  bool FShown = false;
  bool FBusy = false;
  // The state to show the window in while it is still hidden.
  int FShowCommand = SW_SHOWNORMAL;
  mutable int FCountryCode = 49; // the last valid value of the field
  std::vector<int> FSystemCommands;
};

} // namespace velmora
