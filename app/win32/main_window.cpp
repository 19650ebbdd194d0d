/*
 * Builds and runs the program's main window with the Win32 API and hands its events to a form
 * object. The constructor registers a window class and a page class, creates the window with this
 * object as its creation parameter, then builds the panel, the tab control, three pages with their
 * controls, and the status bar. WindowProc finds the object again for each message, and
 * HandleMessage routes commands, notifications, keys, dropped files and closing to FForm. Pages
 * forward WM_COMMAND and WM_NOTIFY to the top window, so one handler serves every control. The
 * remaining methods read and set the fields, list, status bar, placement and state, delegating to
 * the select list and status bar objects.
 */
#include "app/win32/main_window.h"

#include <shellapi.h>

#include <algorithm>
#include <climits>

#include "app/main_form.h"
#include "app/win32/control_ids.h"
#include "app/win32/dialogs.h"
#include "app/win32/icons.h"
#include "app/win32/select_list.h"
#include "app/win32/status_bar.h"
#include "app/win32/tool_tips.h"
#include "app/win32/work_area.h"
#include "runtime/numbers.h"

namespace velmora {

namespace {

// The class of the panel and of the three pages: a plain window whose procedure is PageProc.
constexpr const char* kPageClass = "TVelmoraPage";
// The client size as designed; the constructor grows it to the frame size for the window style.
constexpr int kClientWidth = 392;
constexpr int kClientHeight = 173;
// The margins beside a tab's caption (the control's defaults are 6 and 3).
constexpr int kTabPadding = 4;
constexpr int kTabVerticalPadding = 3;
// WS_CLIPCHILDREN keeps the window's background painting out of its children.
constexpr DWORD kWindowStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;

// The row of a file-name field as designed: the field from the left edge of the labels'
// column to its browse button, then the page's command button at the right margin.
constexpr int kFieldLeft = 120;
constexpr int kFieldTop = 12;
constexpr int kFieldHeight = 21;
// The field never gets narrower than this, so the command button's left edge is never less than
// 120 + 40 + 21 + 7 = 188.
constexpr int kFieldMinWidth = 40;
constexpr int kBrowseWidth = 21;
constexpr int kCommandTop = 11;
constexpr int kCommandWidth = 23;
constexpr int kCommandHeight = 22;
constexpr int kCommandGap = 7;
constexpr int kRightMargin = 7;
// The country code's field with its arrows, right-aligned under the file-name field.
constexpr int kCountryCodeTop = 40;
constexpr int kCountryCodeWidth = 57;
// The context bit of a key message: Alt is down.
constexpr LPARAM kAltDown = LPARAM{1} << 29;

// The pictures of the buttons, in FIcons.
constexpr size_t kImportIcon = 0;
constexpr size_t kExportIcon = 1;
constexpr size_t kBrowseIcon = 2;

// The tab at index i shows FPage[i], and CurrentPage casts the tab index to TMainPage, so these
// follow the order of the pages.
const char* const kPageCaptions[3] = {"1 - Import from Mobius", "2 - Select Contacts",
                                      "3 - Export to Phoner"};

// Null until WM_NCCREATE stores the object and again after the destructor clears it; WindowProc
// then falls back to the default procedure.
TWin32MainWindow* WindowOf(HWND window) {
  return reinterpret_cast<TWin32MainWindow*>(::GetWindowLongPtrA(window, GWLP_USERDATA));
}

// Registers the common-control classes that CreateControls needs: tabs, list view, status and
// progress bars, tooltips and the up-down arrows.
void InitCommonControlClasses() {
  INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_TAB_CLASSES | ICC_LISTVIEW_CLASSES |
                                                        ICC_BAR_CLASSES | ICC_UPDOWN_CLASS |
                                                        ICC_PROGRESS_CLASS};
  ::InitCommonControlsEx(&controls);
}

// Sizes a label to its caption in its font, as labels size themselves; the accelerator's
// "&" takes no room.
void FitLabelToCaption(HWND label) {
  // A caption longer than 127 characters would be cut; the captions given here are far shorter.
  char caption[128] = {};
  ::GetWindowTextA(label, caption, sizeof caption);
  NarrowString shown;
  for (const char* c = caption; *c; ++c) {
    // A lone '&' is dropped and '&&' shows as one: the first '&' of the pair is followed by '&'
    // and kept, the second is followed by something else and dropped.
    if (*c != '&' || c[1] == '&') {
      shown += *c;
    }
  }
  const HDC dc = ::GetDC(label);
  const HGDIOBJ old =
      ::SelectObject(dc, reinterpret_cast<HFONT>(::SendMessageA(label, WM_GETFONT, 0, 0)));
  SIZE size;
  ::GetTextExtentPoint32A(dc, shown.c_str(), static_cast<int>(shown.size()), &size);
  ::SelectObject(dc, old);
  ::ReleaseDC(label, dc);
  ::SetWindowPos(label, nullptr, 0, 0, size.cx, size.cy,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// GetWindowTextLengthA may overstate the length, so the text is cut to what GetWindowTextA
// actually copied.
NarrowString WindowText(HWND window) {
  const int length = ::GetWindowTextLengthA(window);
  NarrowString text(static_cast<size_t>(length) + 1, '\0');
  text.resize(static_cast<size_t>(::GetWindowTextA(window, text.data(), length + 1)));
  return text;
}

// A control that Tab stops at and that can take the focus now.
bool CanTakeFocus(HWND control) {
  return control && ::IsWindowVisible(control) && ::IsWindowEnabled(control);
}

// The key of an Alt+key message, upper case; 0 for any other message. Virtual-key codes of
// digits and letters are their upper-case characters.
char AltKey(const MSG& message) {
  // WM_SYSKEYDOWN also comes for F10 without Alt; the context bit filters it out.
  if (message.message == WM_SYSKEYDOWN && (message.lParam & kAltDown)) {
    return static_cast<char>(message.wParam);
  }
  // A key-down that HandleShortcut takes is never translated, so it brings no WM_SYSCHAR after it;
  // lower-case characters are raised to match the key codes.
  if (message.message == WM_SYSCHAR) {
    const char key = static_cast<char>(message.wParam);
    return key >= 'a' && key <= 'z' ? static_cast<char>(key - 'a' + 'A') : key;
  }
  return 0;
}

} // namespace

// The classes are registered before CreateWindowExA uses them, and CreateControls runs only after
// WindowProc has set FWindow during creation.
TWin32MainWindow::TWin32MainWindow(HINSTANCE instance) : FInstance(instance) {
  InitCommonControlClasses();
  WNDCLASSEXA windowClass = {};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = WindowProc;
  windowClass.hInstance = instance;
  windowClass.hCursor = ::LoadCursorA(nullptr, IDC_ARROW);
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  // These icons belong to the class, not to FIcons, so the destructor does not destroy them.
  windowClass.hIcon = CreateApplicationIcon(32);
  windowClass.hIconSm = CreateApplicationIcon(16);
  windowClass.lpszClassName = kMainWindowClass;
  ::RegisterClassExA(&windowClass);
  // The page class copies the window class but gets its own procedure and no icon.
  WNDCLASSEXA pageClass = windowClass;
  pageClass.lpfnWndProc = PageProc;
  pageClass.hIcon = nullptr;
  pageClass.hIconSm = nullptr;
  pageClass.lpszClassName = kPageClass;
  ::RegisterClassExA(&pageClass);

  RECT frame = {0, 0, kClientWidth, kClientHeight};
  ::AdjustWindowRectEx(&frame, kWindowStyle, FALSE, 0);
  // The frame rectangle is grown from the client size, so the client area comes out at 392 x 173;
  // this is passed so that WindowProc can bind the object while the window is created.
  FWindow =
      ::CreateWindowExA(0, kMainWindowClass, "", kWindowStyle, 297, 169, frame.right - frame.left,
                        frame.bottom - frame.top, nullptr, nullptr, instance, this);
  CreateControls();
}

// User data is cleared first, so messages sent during DestroyWindow go to DefWindowProcA and not
// to this object being destroyed; the font is deleted only after the controls using it are gone.
TWin32MainWindow::~TWin32MainWindow() {
  if (FWindow) {
    ::SetWindowLongPtrA(FWindow, GWLP_USERDATA, 0);
    ::DestroyWindow(FWindow);
  }
  ::DeleteObject(FFont);
  for (const HICON icon : FIcons) {
    ::DestroyIcon(icon);
  }
}

// Panel 0 maps to 0 and every other value to 1.
const NarrowString& TWin32MainWindow::StatusText(int panel) const {
  return FStatusBar->Text(panel == 0 ? 0 : 1);
}

LRESULT CALLBACK TWin32MainWindow::WindowProc(HWND window, UINT message, WPARAM wParam,
                                              LPARAM lParam) {
  // WM_NCCREATE is the first message that reads the creation parameter; any message before it goes
  // to DefWindowProcA.
  if (message == WM_NCCREATE) {
    auto* self =
        static_cast<TWin32MainWindow*>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams);
    self->FWindow = window;
    ::SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  if (TWin32MainWindow* self = WindowOf(window)) {
    return self->HandleMessage(message, wParam, lParam);
  }
  return ::DefWindowProcA(window, message, wParam, lParam);
}

LRESULT CALLBACK TWin32MainWindow::PageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  // The controls report to their page (and the page control to its panel); the main
  // window handles them all.
  if (message == WM_COMMAND || message == WM_NOTIFY) {
    // GA_ROOT gives the main window from the panel and from each page alike, however deep the
    // nesting.
    return ::SendMessageA(::GetAncestor(page, GA_ROOT), message, wParam, lParam);
  }
  return ::DefWindowProcA(page, message, wParam, lParam);
}

LRESULT TWin32MainWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
  case WM_COMMAND:
    HandleCommand(LOWORD(wParam), HIWORD(wParam));
    return 0;
  case WM_NOTIFY:
    HandleNotify(*reinterpret_cast<const NMHDR*>(lParam));
    return 0;
  case WM_SIZE:
    Layout();
    return 0;
  case WM_ACTIVATE:
    // A window that is not a dialog gives the focus to itself; the control that had it
    // should have it back.
    if (!HIWORD(wParam)) {
      HandleActivate(LOWORD(wParam) != WA_INACTIVE);
      return 0;
    }
    break;
  case WM_SETCURSOR:
    // Only over the client area, so the frame keeps its sizing cursors while busy.
    if (FBusy && LOWORD(lParam) == HTCLIENT) {
      ::SetCursor(::LoadCursorA(nullptr, IDC_WAIT));
      return TRUE;
    }
    break;
  case WM_DROPFILES:
    HandleDroppedFiles(reinterpret_cast<HDROP>(wParam));
    return 0;
  case WM_SYSCOMMAND:
    // The commands of entries added to the system menu come as they were given.
    for (const int command : FSystemCommands) {
      // A command matches only exactly as given to AppendSystemMenuItem; all other system
      // commands, SC_MINIMIZE among them, go to the default.
      if (static_cast<int>(wParam) == command) {
        if (FForm) {
          FForm->HandleSystemCommand(command);
        }
        return 0;
      }
    }
    break;
  case WM_NEXTDLGCTL:
    // The dialog keys move the focus with it, as in a dialog: a label's Alt key gives the
    // focus to the label, then on to the control after it.
    FocusControl(LOWORD(lParam) ? reinterpret_cast<HWND>(wParam)
                                : ::GetNextDlgTabItem(FWindow, ::GetFocus(), wParam != 0));
    return 0;
  case WM_CLOSE:
    // Not passed on: the default would destroy the window, which the destructor does instead.
    HandleClose();
    return 0;
  case WM_NCDESTROY:
    // The destructor sees null here and skips DestroyWindow.
    FWindow = nullptr;
    break;
  default:
    break;
  }
  return ::DefWindowProcA(FWindow, message, wParam, lParam);
}

void TWin32MainWindow::HandleClose() {
  // While a command runs the form says no: it cancels the command and closes the window
  // when the command has ended.
  if (FForm && !FForm->HandleClose()) {
    return;
  }
  // The loop ends; the window goes after the form, whose destruction may still save.
  ::ShowWindow(FWindow, SW_HIDE);
  ::PostQuitMessage(0);
}

// The focus is recorded on deactivation, while it is still inside the window, and given back on
// activation.
void TWin32MainWindow::HandleActivate(bool active) {
  if (!active) {
    const HWND focus = ::GetFocus();
    if (focus && ::IsChild(FWindow, focus)) {
      FLastFocus = focus;
    }
    return;
  }
  RestoreFocus();
}

void TWin32MainWindow::HandleCommand(int id, int code) {
  switch (id) {
  case idImport:
    if (FForm) {
      FForm->ImportButtonClicked();
    }
    break;
  case idExport:
    if (FForm) {
      FForm->ExportButtonClicked();
    }
    break;
  case idLMCFileBrowse:
    Browse(feLMCFile);
    break;
  case idOutFileBrowse:
    Browse(feOutFile);
    break;
  case IDOK:
    // Enter, as the dialog keys of the window's message loop report it.
    PressEnter();
    break;
  case IDCANCEL: // Escape
  case idCancel:
    if (FForm) {
      FForm->CancelCommand();
    }
    break;
  case idCountryCode:
    if (code == EN_CHANGE) {
      // Each edit refreshes FCountryCode when the text reads as a number, so the arrows count on
      // from the last valid entry.
      CountryCodeValue(); // keeps the last valid value
    }
    break;
  default:
    break;
  }
}

// A focused push button is pressed as if clicked; anywhere else Enter goes to the form together
// with the page shown.
void TWin32MainWindow::PressEnter() {
  const HWND focus = ::GetFocus();
  if (focus && ::IsChild(FWindow, focus) &&
      (::SendMessageA(focus, WM_GETDLGCODE, 0, 0) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON))) {
    HandleCommand(::GetDlgCtrlID(focus), BN_CLICKED);
  } else if (FForm) {
    FForm->EnterPressed(CurrentPage());
  }
}

void TWin32MainWindow::HandleNotify(const NMHDR& header) {
  if (header.idFrom == idPages && header.code == TCN_SELCHANGE) {
    ShowPage(static_cast<int>(::SendMessageA(FPages, TCM_GETCURSEL, 0, 0)));
  } else if (header.idFrom == idSelectList && header.code == LVN_ITEMCHANGED && FSelectList) {
    if (FSelectList->ItemChanged(reinterpret_cast<const NMLISTVIEW&>(header)) && FForm) {
      FForm->SelectionChanged();
    }
  } else if (header.idFrom == idCountryCodeSpin && header.code == UDN_DELTAPOS) {
    const auto& change = reinterpret_cast<const NMUPDOWN&>(header);
    // Summed in long long, so INT_MAX + 1 is seen and ignored instead of wrapping to INT_MIN.
    const long long value = static_cast<long long>(CountryCodeValue()) + change.iDelta;
    if (value >= INT_MIN && value <= INT_MAX) {
      SetCountryCodeValue(static_cast<int>(value));
    }
  }
}

void TWin32MainWindow::HandleDroppedFiles(HDROP drop) {
  // One file at a time: several dropped together are left alone.
  NarrowString path;
  // The index 0xFFFFFFFF asks for the number of files; the next call with no buffer gives the
  // path's length without its terminator, hence the + 1 on copying.
  if (::DragQueryFileA(drop, 0xFFFFFFFF, nullptr, 0) == 1) {
    path.resize(::DragQueryFileA(drop, 0, nullptr, 0));
    ::DragQueryFileA(drop, 0, path.data(), static_cast<UINT>(path.size() + 1));
  }
  ::DragFinish(drop);
  if (!path.empty() && FForm) {
    FForm->FileDropped(CurrentPage(), path);
  }
}

void TWin32MainWindow::DispatchLoopMessage(MSG& message) {
  if (HandleShortcut(message)) {
    return;
  }
  if (FWindow && ::IsDialogMessageA(FWindow, &message)) {
    return;
  }
  ::TranslateMessage(&message);
  ::DispatchMessageA(&message);
}

bool TWin32MainWindow::HandleShortcut(const MSG& message) {
  const char key = AltKey(message);
  // Keys meant for windows other than this one and its children pass on.
  if (!key || !FWindow || (message.hwnd != FWindow && !::IsChild(FWindow, message.hwnd))) {
    return false;
  }
  switch (key) {
  case '1':
  case '2':
  case '3':
    // The digit becomes a page index by subtraction: Alt+2 gives 1, the second tab.
    SetActivePage(static_cast<TMainPage>(key - '1'));
    FocusFirstControl(FPage[key - '1']);
    return true;
  case 'I':
    return PressIfShown(idImport);
  case 'E':
    return PressIfShown(idExport);
  default:
    return false;
  }
}

// A button on a hidden page, or disabled while a command runs, is not pressed, and the key passes
// on to the dialog handling.
bool TWin32MainWindow::PressIfShown(int id) {
  if (!CanTakeFocus(Control(id))) {
    return false;
  }
  HandleCommand(id, BN_CLICKED);
  return true;
}

void TWin32MainWindow::CreateControls() {
  const HDC screen = ::GetDC(nullptr);
  const int pixelsPerInch = ::GetDeviceCaps(screen, LOGPIXELSY);
  ::ReleaseDC(nullptr, screen);
  // The negative height asks for an 8-point character height: at 96 pixels per inch that is
  // -MulDiv(8, 96, 72) = -11 pixels.
  FFont = ::CreateFontA(-::MulDiv(8, pixelsPerInch, 72), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                        DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                        DEFAULT_PITCH | FF_DONTCARE, "MS Sans Serif");
  // The tooltips exist before the buttons that register with them.
  FToolTips = CreateToolTips(FWindow);
  FIcons = {CreateImportIcon(), CreateExportIcon(), CreateBrowseIcon()};
  // pmMain: a panel with a lowered bevel, filled by the page control.
  FPanel = ::CreateWindowExA(WS_EX_STATICEDGE | WS_EX_CONTROLPARENT, kPageClass, "",
                             WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, kClientWidth,
                             kClientHeight - TWin32StatusBar::kHeight, FWindow,
                             reinterpret_cast<HMENU>(idPanel), FInstance, nullptr);
  // Layout resizes it to fill the panel.
  FPages =
      ::CreateWindowExA(WS_EX_CONTROLPARENT, WC_TABCONTROLA, "",
                        WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | WS_TABSTOP, 0,
                        0, 390, 152, FPanel, reinterpret_cast<HMENU>(idPages), FInstance, nullptr);
  ::SendMessageA(FPages, WM_SETFONT, reinterpret_cast<WPARAM>(FFont), FALSE);
  // The default margins beside a caption make the three tabs wider than the window at
  // 96 dpi, and the control would scroll them.
  ::SendMessageA(FPages, TCM_SETPADDING, 0, MAKELPARAM(kTabPadding, kTabVerticalPadding));
  for (int i = 0; i < 3; ++i) {
    TCITEMA item = {};
    item.mask = TCIF_TEXT;
    item.pszText = const_cast<char*>(kPageCaptions[i]);
    ::SendMessageA(FPages, TCM_INSERTITEMA, static_cast<WPARAM>(i),
                   reinterpret_cast<LPARAM>(&item));
  }
  CreateImportPage();
  CreateSelectPage();
  CreateOutputPage();
  FStatusBar = std::make_unique<TWin32StatusBar>(FWindow, idStatus, FFont, FToolTips);
  ::DragAcceptFiles(FWindow, TRUE);
  // Layout can run now that the status bar exists; ShowPage(0) then makes the first page visible,
  // since pages are created hidden.
  Layout();
  ShowPage(0);
}

HWND TWin32MainWindow::CreatePage(int id) {
  // Pages are children of the tab control and start hidden; Layout sizes them to its display area.
  return ::CreateWindowExA(WS_EX_CONTROLPARENT, kPageClass, "", WS_CHILD | WS_CLIPCHILDREN, 0, 0,
                           382, 124, FPages, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                           FInstance, nullptr);
}

// The controls are made in the order that Tab visits them.
void TWin32MainWindow::CreateFileNameField(HWND page, int labelId, const char* caption, int editId,
                                           const char* text, const char* browseName) {
  // The label comes before its field, so that its accelerator focuses the field.
  const HWND label =
      ::CreateWindowExA(0, "STATIC", caption, WS_CHILD | WS_VISIBLE | SS_LEFT, 8, 16, 0, 0, page,
                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(labelId)), FInstance, nullptr);
  // Created with width 0; LayoutFileRow gives it its width.
  const HWND edit = ::CreateWindowExA(
      WS_EX_CLIENTEDGE, "EDIT", text, WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL,
      kFieldLeft, kFieldTop, 0, kFieldHeight, page,
      reinterpret_cast<HMENU>(static_cast<INT_PTR>(editId)), FInstance, nullptr);
  for (HWND control : {label, edit}) {
    ::SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(FFont), FALSE);
  }
  FitLabelToCaption(label);
  // The browse button takes the id after the field's, on which LayoutFileRow and the commands
  // idLMCFileBrowse and idOutFileBrowse rely.
  CreateIconButton(page, editId + 1, browseName, FIcons[kBrowseIcon],
                   NarrowString(browseName) + "…");
}

void TWin32MainWindow::CreateIconButton(HWND page, int id, const char* name, HICON icon,
                                        const NarrowString& tip) {
  // The name is the button's window text, which keeps its '&' accelerator though only the icon is
  // drawn.
  const HWND button = ::CreateWindowExA(
      0, "BUTTON", name, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON | BS_ICON, 0, 0, 0, 0,
      page, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), FInstance, nullptr);
  ::SendMessageA(button, WM_SETFONT, reinterpret_cast<WPARAM>(FFont), FALSE);
  ::SendMessageA(button, BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(icon));
  AddControlToolTip(FToolTips, button, tip);
}

void TWin32MainWindow::CreateImportPage() {
  FPage[tsLMC] = CreatePage(idPageLMC);
  CreateFileNameField(FPage[tsLMC], idLabel1, "&Mobius Backup-File:", idLMCFile, "Mobius.lmc",
                      "Choose the Mobius backup file");
  CreateIconButton(FPage[tsLMC], idImport, "&Import", FIcons[kImportIcon],
                   "Import the backup file (Enter, Alt+I)");
}

void TWin32MainWindow::CreateSelectPage() {
  FPage[tsSelect] = CreatePage(idPageSelect);
  // The list object builds its own controls on this page.
  FSelectList = std::make_unique<TWin32SelectList>(FPage[tsSelect], FFont);
}

void TWin32MainWindow::CreateOutputPage() {
  const HWND page = FPage[tsOutput] = CreatePage(idPageOutput);
  CreateFileNameField(page, idLabel2, "&Phoner Adress File:", idOutFile, "BUCH.ADR",
                      "Choose the Phoner address file");
  CreateIconButton(page, idExport, "&Export", FIcons[kExportIcon],
                   "Export the selected backup (Enter, Alt+E)");
  const HWND label =
      ::CreateWindowExA(0, "STATIC", "&Country Code:", WS_CHILD | WS_VISIBLE, 8, 44, 0, 0, page,
                        reinterpret_cast<HMENU>(idLabel3), FInstance, nullptr);
  // Created at x 0; LayoutFileRow moves it under this page's browse button.
  const HWND edit =
      ::CreateWindowExA(WS_EX_CLIENTEDGE, "EDIT", "49",
                        WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_RIGHT | ES_AUTOHSCROLL, 0,
                        kCountryCodeTop, kCountryCodeWidth, kFieldHeight, page,
                        reinterpret_cast<HMENU>(idCountryCode), FInstance, nullptr);
  for (HWND control : {label, edit}) {
    ::SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(FFont), FALSE);
  }
  FitLabelToCaption(label);
  // The arrows change the value by 1 without limits; the window does the arithmetic.
  ::CreateWindowExA(0, UPDOWN_CLASSA, "",
                    WS_CHILD | WS_VISIBLE | UDS_ALIGNRIGHT | UDS_ARROWKEYS | UDS_NOTHOUSANDS, 0, 0,
                    0, 0, page, reinterpret_cast<HMENU>(idCountryCodeSpin), FInstance, nullptr);
  ::SendMessageA(Control(idCountryCodeSpin), UDM_SETRANGE32, static_cast<WPARAM>(INT_MIN), INT_MAX);
}

void TWin32MainWindow::Layout() {
  // Null until CreateControls has made the status bar; WM_SIZE sent while the window is created
  // lands here.
  if (!FStatusBar) {
    return;
  }
  RECT client;
  ::GetClientRect(FWindow, &client);
  // A minimized window has no client area to lay out.
  if (client.right <= 0 || client.bottom <= 0) {
    return;
  }
  const int width = client.right;
  // The status bar takes kHeight at the bottom, and the panel the rest.
  const int height = std::max(0, static_cast<int>(client.bottom) - TWin32StatusBar::kHeight);
  FStatusBar->Layout(height, width);
  ::MoveWindow(FPanel, 0, 0, width, height, TRUE);
  RECT inside;
  ::GetClientRect(FPanel, &inside);
  ::MoveWindow(FPages, 0, 0, inside.right, inside.bottom, TRUE);
  // TCM_ADJUSTRECT with FALSE shrinks the rectangle to the display area below the tabs, where the
  // pages go.
  RECT display = {0, 0, inside.right, inside.bottom};
  ::SendMessageA(FPages, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&display));
  const int pageWidth = std::max(0, static_cast<int>(display.right - display.left));
  const int pageHeight = std::max(0, static_cast<int>(display.bottom - display.top));
  // Hidden pages are sized too, so a page shown later already fits.
  for (HWND page : FPage) {
    ::MoveWindow(page, display.left, display.top, pageWidth, pageHeight, TRUE);
  }
  LayoutFileRow(FPage[tsLMC], pageWidth, idLMCFile, idImport);
  LayoutFileRow(FPage[tsOutput], pageWidth, idOutFile, idExport);
  FSelectList->Layout(pageWidth, pageHeight);
}

void TWin32MainWindow::LayoutFileRow(HWND page, int width, int editId, int commandId) {
  // With a page 382 wide the button goes to 382 - 7 - 23 = 352, the browse button to 324 and the
  // field spans 120 to 324; on a page narrower than about 218 the button stays at 188 and runs
  // past the right edge.
  const int commandLeft = std::max(kFieldLeft + kFieldMinWidth + kBrowseWidth + kCommandGap,
                                   width - kRightMargin - kCommandWidth);
  const int browseLeft = commandLeft - kCommandGap - kBrowseWidth;
  ::MoveWindow(::GetDlgItem(page, commandId), commandLeft, kCommandTop, kCommandWidth,
               kCommandHeight, TRUE);
  ::MoveWindow(::GetDlgItem(page, editId + 1), browseLeft, kFieldTop, kBrowseWidth, kFieldHeight,
               TRUE);
  ::MoveWindow(::GetDlgItem(page, editId), kFieldLeft, kFieldTop, browseLeft - kFieldLeft,
               kFieldHeight, TRUE);
  // Only the output page has this field; on the import page GetDlgItem gives null and this is
  // skipped.
  if (const HWND countryCode = ::GetDlgItem(page, idCountryCode)) {
    // The field takes its whole width again; its arrows then take their part of it.
    ::MoveWindow(countryCode, browseLeft + kBrowseWidth - kCountryCodeWidth, kCountryCodeTop,
                 kCountryCodeWidth, kFieldHeight, TRUE);
    ::SendMessageA(::GetDlgItem(page, idCountryCodeSpin), UDM_SETBUDDY,
                   reinterpret_cast<WPARAM>(countryCode), 0);
  }
}

void TWin32MainWindow::ShowPage(int index) {
  // A hidden page keeps no focus: it goes to the page shown.
  const HWND focus = ::GetFocus();
  // Only a focus inside the tab control but not on the target page moves; focus elsewhere, such as
  // on the status bar, stays.
  const bool focusLeavesPage = focus && ::IsChild(FPages, focus) && !::IsChild(FPage[index], focus);
  for (int i = 0; i < 3; ++i) {
    ::ShowWindow(FPage[i], i == index ? SW_SHOW : SW_HIDE);
  }
  if (focusLeavesPage) {
    FocusFirstControl(FPage[index]);
  }
}

TMainPage TWin32MainWindow::CurrentPage() const {
  // The tab selection is the page index, as SetActivePage and the tab's own clicks keep them in
  // step.
  return static_cast<TMainPage>(::SendMessageA(FPages, TCM_GETCURSEL, 0, 0));
}

void TWin32MainWindow::FocusFirstControl(HWND page) {
  // Walks the children in z-order, the order Tab follows, and focuses the first visible, enabled
  // tab stop; a page without one leaves the focus where it is.
  for (HWND control = ::GetWindow(page, GW_CHILD); control;
       control = ::GetWindow(control, GW_HWNDNEXT)) {
    if ((::GetWindowLongA(control, GWL_STYLE) & WS_TABSTOP) && CanTakeFocus(control)) {
      FocusControl(control);
      return;
    }
  }
}

void TWin32MainWindow::FocusControl(HWND control) {
  // Handles outside this window are ignored, a stale one as well as one from another window.
  if (!control || !::IsChild(FWindow, control)) {
    return;
  }
  ::SetFocus(control);
  // A field reached with the keyboard has its text selected, as in a dialog.
  if (::SendMessageA(control, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) {
    ::SendMessageA(control, EM_SETSEL, 0, -1);
  }
}

void TWin32MainWindow::RestoreFocus() {
  // FLastFocus may since have been hidden, disabled or destroyed; then the first control of the
  // page shown gets the focus.
  if (CanTakeFocus(FLastFocus) && ::IsChild(FWindow, FLastFocus)) {
    ::SetFocus(FLastFocus);
  } else {
    FocusFirstControl(FPage[CurrentPage()]);
  }
}

void TWin32MainWindow::Browse(TFileNameField field) {
  // The field may hold a quoted name: it is unquoted for the dialog and quoted again for the
  // field; on cancel the field stays as it was.
  NarrowString path = UnquotedFileName(FileNameText(field));
  if (BrowseForExistingFile(FWindow, field == feLMCFile ? kLMCFileFilter : kOutFileFilter, path)) {
    SetFileNameText(field, QuotedFileNameForField(path));
  }
}

HWND TWin32MainWindow::Control(int id) const {
  // Searches the pages in order and returns the first match, so ids must differ across pages; null
  // when no page has it.
  for (HWND page : FPage) {
    if (const HWND control = page ? ::GetDlgItem(page, id) : nullptr) {
      return control;
    }
  }
  return nullptr;
}

void TWin32MainWindow::Show() {
  // Only the first call runs HandleShow and then the work-area check, so a place the form sets
  // there is checked too; later calls just show the window.
  if (!FShown) {
    FShown = true;
    if (FForm) {
      FForm->HandleShow();
    }
    // The designed or the restored place may lie off a small or highly scaled screen.
    KeepOnWorkArea(FWindow);
  }
  ::ShowWindow(FWindow, FShowCommand);
  ::UpdateWindow(FWindow);
}

int TWin32MainWindow::RunMessageLoop() {
  MSG message;
  // GetMessageA returns 0 on WM_QUIT and -1 on failure, both of which end the loop; the quit
  // message's wParam is the exit code.
  while (::GetMessageA(&message, nullptr, 0, 0) > 0) {
    DispatchLoopMessage(message);
  }
  return static_cast<int>(message.wParam);
}

void TWin32MainWindow::SetCaption(const NarrowString& caption) {
  ::SetWindowTextA(FWindow, caption.c_str());
}

TWindowPlacement TWin32MainWindow::Placement() const {
  WINDOWPLACEMENT system = {};
  system.length = sizeof system;
  ::GetWindowPlacement(FWindow, &system);
  // Copied field by field into the program's own type, so callers need no Windows types.
  TWindowPlacement placement;
  placement.Flags = system.flags;
  placement.ShowCmd = static_cast<int>(system.showCmd);
  placement.MinPosition = {system.ptMinPosition.x, system.ptMinPosition.y};
  placement.MaxPosition = {system.ptMaxPosition.x, system.ptMaxPosition.y};
  const RECT& r = system.rcNormalPosition;
  placement.NormalPosition = {r.left, r.top, r.right, r.bottom};
  return placement;
}

void TWin32MainWindow::SetPlacement(const TWindowPlacement& placement) {
  WINDOWPLACEMENT system = {};
  system.length = sizeof system;
  ::GetWindowPlacement(FWindow, &system);
  // The state stays: a hidden window stays hidden.
  if (!::IsWindowVisible(FWindow)) {
    system.showCmd = SW_HIDE;
  }
  // Flags and all three positions come from the caller; only the show command stays from the
  // current placement.
  system.flags = placement.Flags;
  system.ptMinPosition = {placement.MinPosition.X, placement.MinPosition.Y};
  system.ptMaxPosition = {placement.MaxPosition.X, placement.MaxPosition.Y};
  const TRect& r = placement.NormalPosition;
  system.rcNormalPosition = {r.Left, r.Top, r.Right, r.Bottom};
  ::SetWindowPlacement(FWindow, &system);
}

bool TWin32MainWindow::IsVisible() const {
  return ::IsWindowVisible(FWindow) != FALSE;
}

TWindowState TWin32MainWindow::WindowState() const {
  // While hidden, the state that Show will use from FShowCommand is reported.
  if (!IsVisible()) {
    return FShowCommand == SW_SHOWMAXIMIZED   ? wsMaximized
           : FShowCommand == SW_SHOWMINIMIZED ? wsMinimized
                                              : wsNormal;
  }
  if (::IsIconic(FWindow)) {
    return wsMinimized;
  }
  return ::IsZoomed(FWindow) ? wsMaximized : wsNormal;
}

void TWin32MainWindow::SetWindowState(TWindowState state) {
  const int command = state == wsMaximized   ? SW_SHOWMAXIMIZED
                      : state == wsMinimized ? SW_SHOWMINIMIZED
                                             : SW_SHOWNORMAL;
  // A hidden window only records the command, so showing it is left to Show.
  if (IsVisible()) {
    ::ShowWindow(FWindow, command);
  } else {
    FShowCommand = command; // Show uses it
  }
}

// Posted, not sent, so the minimize runs from the loop after the current message.
void TWin32MainWindow::PostApplicationMinimize() {
  ::PostMessageA(FWindow, WM_SYSCOMMAND, SC_MINIMIZE, 0);
}

bool TWin32MainWindow::IsApplicationMinimized() const {
  return ::IsIconic(FWindow) != FALSE;
}

// Metrics of the primary screen, with pixels per inch read from the screen's device context.
TScreenMetrics TWin32MainWindow::Screen() const {
  TScreenMetrics metrics;
  metrics.Width = ::GetSystemMetrics(SM_CXSCREEN);
  metrics.Height = ::GetSystemMetrics(SM_CYSCREEN);
  const HDC screen = ::GetDC(nullptr);
  metrics.PixelsPerInch = ::GetDeviceCaps(screen, LOGPIXELSY);
  ::ReleaseDC(nullptr, screen);
  return metrics;
}

void TWin32MainWindow::AppendSystemMenuSeparator() {
  ::AppendMenuA(::GetSystemMenu(FWindow, FALSE), MF_SEPARATOR, 0, nullptr);
}

void TWin32MainWindow::AppendSystemMenuItem(int commandId, const NarrowString& caption) {
  ::AppendMenuA(::GetSystemMenu(FWindow, FALSE), MF_STRING, static_cast<UINT_PTR>(commandId),
                caption.c_str());
  // Recorded so that HandleMessage can tell this command from the system's own and pass it to the
  // form.
  FSystemCommands.push_back(commandId);
}

// The about box shows the window class's large icon.
void TWin32MainWindow::ShowAboutBox(const NarrowString& applicationName, const NarrowString& text) {
  ::ShellAboutA(FWindow, applicationName.c_str(), text.c_str(),
                reinterpret_cast<HICON>(::GetClassLongPtrA(FWindow, GCLP_HICON)));
}

void TWin32MainWindow::ShowErrorBox(const NarrowString& title, const NarrowString& message) {
  ::MessageBoxA(FWindow, message.c_str(), title.c_str(), MB_OK | MB_ICONSTOP);
}

// Drains the pending messages during a long command, with the same shortcut and dialog handling as
// the main loop.
void TWin32MainWindow::ProcessMessages() {
  MSG message;
  while (::PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      // The loop that runs the program ends on it.
      ::PostQuitMessage(static_cast<int>(message.wParam));
      return;
    }
    DispatchLoopMessage(message);
  }
}

void TWin32MainWindow::SetActivePage(TMainPage page) {
  ::SendMessageA(FPages, TCM_SETCURSEL, page, 0);
  // TCM_SETCURSEL sends no TCN_SELCHANGE, so the page is shown here directly.
  ShowPage(page);
}

void TWin32MainWindow::ClearRows() {
  FSelectList->Clear();
}

int TWin32MainWindow::AppendRow(const NarrowString& caption, const NarrowString& subItem,
                                TRowData data) {
  return FSelectList->Append(caption, subItem, data);
}

void TWin32MainWindow::CheckSelectAndShowRow(int row) {
  FSelectList->CheckSelectAndShow(row);
}

int TWin32MainWindow::SelectedRow() const {
  return FSelectList->SelectedRow();
}

TRowData TWin32MainWindow::RowData(int row) const {
  return FSelectList->RowData(row);
}

void TWin32MainWindow::SetStatusText(int panel, const NarrowString& text) {
  FStatusBar->SetText(panel, text);
}

NarrowString TWin32MainWindow::FileNameText(TFileNameField field) const {
  return WindowText(Control(field == feLMCFile ? idLMCFile : idOutFile));
}

void TWin32MainWindow::SetFileNameText(TFileNameField field, const NarrowString& text) {
  ::SetWindowTextA(Control(field == feLMCFile ? idLMCFile : idOutFile), text.c_str());
}

NarrowString TWin32MainWindow::CountryCodeText() const {
  return WindowText(Control(idCountryCode));
}

int TWin32MainWindow::CountryCodeValue() const {
  // Text that does not read as a whole number after trimming is ignored: after "49" and then "4x"
  // this still returns 49.
  if (const auto value = TryStrToInt(Trim(CountryCodeText()))) {
    FCountryCode = *value;
  }
  return FCountryCode;
}

void TWin32MainWindow::SetCountryCodeValue(int value) {
  FCountryCode = value;
  ::SetWindowTextA(Control(idCountryCode), IntToStr(value).c_str());
}

bool TWin32MainWindow::AskQuestion(const NarrowString& text) {
  return AskOkCancel(FWindow, "Warnung", text);
}

void TWin32MainWindow::SetBusy(bool busy) {
  // The cursor changes at once; WM_SETCURSOR keeps the wait cursor over the client area while
  // FBusy holds.
  FBusy = busy;
  ::SetCursor(::LoadCursorA(nullptr, busy ? IDC_WAIT : IDC_ARROW));
}

void TWin32MainWindow::SetCommandsEnabled(bool enabled) {
  // A disabled button loses the focus; it comes back when the command has ended.
  const HWND focus = ::GetFocus();
  if (!enabled && focus && ::IsChild(FWindow, focus)) {
    FLastFocus = focus;
  }
  ::EnableWindow(Control(idImport), enabled);
  ::EnableWindow(Control(idExport), enabled);
  const HWND now = ::GetFocus();
  // Only when the window is active and the focus went nowhere useful, to nothing, to the window
  // itself or to the status bar; a focus the user has placed elsewhere stays.
  if (enabled && ::GetActiveWindow() == FWindow &&
      (!now || now == FWindow || now == FStatusBar->Handle())) {
    RestoreFocus();
  }
}

void TWin32MainWindow::ShowProgress(int percent, const NarrowString& text) {
  FStatusBar->ShowProgress(percent, text);
}

void TWin32MainWindow::HideProgress() {
  FStatusBar->HideProgress();
}

void TWin32MainWindow::SetListNote(const NarrowString& text) {
  FSelectList->SetNote(text);
}

void TWin32MainWindow::FitListColumns() {
  FSelectList->FitColumns();
}

// Posted, so closing runs later from the loop through HandleClose and the form's consent.
void TWin32MainWindow::PostClose() {
  ::PostMessageA(FWindow, WM_CLOSE, 0, 0);
}

} // namespace velmora
