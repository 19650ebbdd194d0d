#include "app/win32/dialogs.h"

#include <commdlg.h>

#include <algorithm>
#include <vector>

#include "runtime/files.h"

namespace velmora {

namespace {

constexpr int kTextId = 100;
constexpr int kIconId = 101;

// A dialog template in memory: the header, then its items, each aligned to a DWORD.
class TDialogTemplate {
public:
  TDialogTemplate(const char* title, short width, short height) {
    DLGTEMPLATE header = {};
    header.style = DS_MODALFRAME | DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU;
    header.cx = width;
    header.cy = height;
    Append(&header, sizeof header);
    Word(0); // no menu
    Word(0); // the standard dialog class
    Text(title);
    Word(8); // the font, in points
    Text("MS Sans Serif");
  }

  void Item(DWORD style, short x, short y, short width, short height, WORD id, WORD atom,
            const char* text) {
    Align();
    DLGITEMTEMPLATE item = {};
    item.style = style | WS_CHILD | WS_VISIBLE;
    item.x = x;
    item.y = y;
    item.cx = width;
    item.cy = height;
    item.id = id;
    Append(&item, sizeof item);
    Word(0xFFFF);
    Word(atom);
    Text(text);
    Word(0); // no creation data
    reinterpret_cast<DLGTEMPLATE*>(FBytes.data())->cdit++;
  }

  const DLGTEMPLATE* Get() const { return reinterpret_cast<const DLGTEMPLATE*>(FBytes.data()); }

private:
  void Append(const void* data, size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    FBytes.insert(FBytes.end(), bytes, bytes + size);
  }
  void Word(WORD value) { Append(&value, sizeof value); }
  void Text(const char* text) {
    const WideString wide = NarrowToWide(text);
    Append(wide.data(), wide.size() * sizeof(char16_t));
    Word(0);
  }
  void Align() {
    while (FBytes.size() % 4 != 0) {
      FBytes.push_back(0);
    }
  }

  std::vector<unsigned char> FBytes;
};

struct TQuestion {
  const NarrowString* Text;
};

// How the text control draws: lines broken at blanks, and a word (a path) wider than the
// line broken where it must.
constexpr UINT kTextFormat = DT_LEFT | DT_EXPANDTABS | DT_WORDBREAK | DT_NOPREFIX | DT_EDITCONTROL;

// The text's size in pixels in the font of label, its lines at most maxWidth wide.
SIZE TextSize(HWND label, const NarrowString& text, int maxWidth) {
  const HDC dc = ::GetDC(label);
  const HGDIOBJ old =
      ::SelectObject(dc, reinterpret_cast<HFONT>(::SendMessageA(label, WM_GETFONT, 0, 0)));
  RECT bounds = {0, 0, maxWidth, 0};
  ::DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &bounds, kTextFormat | DT_CALCRECT);
  ::SelectObject(dc, old);
  ::ReleaseDC(label, dc);
  return SIZE{bounds.right, bounds.bottom};
}

// Gives dialog the client size and centres it on work.
void SizeAndCentre(HWND dialog, int clientWidth, int clientHeight, const RECT& work) {
  RECT frame = {0, 0, clientWidth, clientHeight};
  ::AdjustWindowRectEx(&frame, static_cast<DWORD>(::GetWindowLongA(dialog, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(::GetWindowLongA(dialog, GWL_EXSTYLE)));
  const int width = frame.right - frame.left;
  const int height = frame.bottom - frame.top;
  ::SetWindowPos(dialog, nullptr, work.left + std::max(0L, (work.right - work.left - width) / 2),
                 work.top + std::max(0L, (work.bottom - work.top - height) / 2), width, height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

// Sizes the text control to the whole text (as wide as its longest line, up to most of the
// screen), the dialog around it, and centres the dialog on the screen of its owner.
void LayOutQuestion(HWND dialog, const NarrowString& text) {
  RECT units = {8, 14, 50, 6}; // margin, button height and width, gap between the buttons
  ::MapDialogRect(dialog, &units);
  const int margin = units.left;
  const int buttonHeight = units.top;
  const int buttonWidth = units.right;
  const int gap = units.bottom;
  const int iconSize = ::GetSystemMetrics(SM_CXICON);
  MONITORINFO monitor = {};
  monitor.cbSize = sizeof monitor;
  const HWND owner = ::GetWindow(dialog, GW_OWNER);
  ::GetMonitorInfoA(::MonitorFromWindow(owner ? owner : dialog, MONITOR_DEFAULTTONEAREST),
                    &monitor);
  const RECT& work = monitor.rcWork;
  const int mostWidth = (work.right - work.left) * 9 / 10 - iconSize - 3 * margin;
  const HWND label = ::GetDlgItem(dialog, kTextId);
  const SIZE textSize = TextSize(label, text, std::max(mostWidth, buttonWidth));
  // A pixel to spare, so that rounding never breaks a line that fits.
  const int textWidth = static_cast<int>(textSize.cx) + 2;
  const int textHeight = std::max(static_cast<int>(textSize.cy), iconSize);
  const int clientWidth =
      std::max(3 * margin + iconSize + textWidth, 2 * margin + 2 * buttonWidth + gap);
  const int buttonsTop = 2 * margin + textHeight;
  const int clientHeight = buttonsTop + buttonHeight + margin;

  ::MoveWindow(::GetDlgItem(dialog, kIconId), margin, margin, iconSize, iconSize, FALSE);
  ::MoveWindow(label, 2 * margin + iconSize, margin, textWidth, textHeight, FALSE);
  const int buttonsLeft = (clientWidth - 2 * buttonWidth - gap) / 2;
  ::MoveWindow(::GetDlgItem(dialog, IDOK), buttonsLeft, buttonsTop, buttonWidth, buttonHeight,
               FALSE);
  ::MoveWindow(::GetDlgItem(dialog, IDCANCEL), buttonsLeft + buttonWidth + gap, buttonsTop,
               buttonWidth, buttonHeight, FALSE);
  SizeAndCentre(dialog, clientWidth, clientHeight, work);
}

INT_PTR CALLBACK QuestionProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
  case WM_INITDIALOG: {
    const auto* question = reinterpret_cast<const TQuestion*>(lParam);
    ::SetDlgItemTextA(dialog, kTextId, question->Text->c_str());
    ::SendDlgItemMessageA(dialog, kIconId, STM_SETICON,
                          reinterpret_cast<WPARAM>(::LoadIconA(nullptr, IDI_WARNING)), 0);
    LayOutQuestion(dialog, *question->Text);
    ::MessageBeep(MB_ICONWARNING);
    return TRUE;
  }
  case WM_COMMAND:
    if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
      ::EndDialog(dialog, LOWORD(wParam));
      return TRUE;
    }
    break;
  default:
    break;
  }
  return FALSE;
}

NarrowString DialogFilter(std::string_view filter) {
  // The dialog takes the pairs separated by NULs and ended by two.
  NarrowString result(filter);
  std::replace(result.begin(), result.end(), '|', '\0');
  result.append(2, '\0');
  return result;
}

} // namespace

bool AskOkCancel(HWND owner, const NarrowString& title, const NarrowString& text) {
  // The sizes are placeholders: the dialog lays itself out around its text.
  TDialogTemplate dialog(title.c_str(), 200, 60);
  dialog.Item(SS_ICON, 8, 8, 21, 20, kIconId, 0x0082, "");
  dialog.Item(SS_LEFT | SS_NOPREFIX | SS_EDITCONTROL, 38, 8, 150, 20, kTextId, 0x0082, "");
  dialog.Item(BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, 40, 36, 50, 14, IDOK, 0x0080, "OK");
  dialog.Item(BS_PUSHBUTTON | WS_TABSTOP, 96, 36, 50, 14, IDCANCEL, 0x0080, "Abbrechen");
  TQuestion question{&text};
  return ::DialogBoxIndirectParamA(::GetModuleHandleA(nullptr), dialog.Get(), owner, QuestionProc,
                                   reinterpret_cast<LPARAM>(&question)) == IDOK;
}

bool BrowseForExistingFile(HWND owner, std::string_view filter, NarrowString& path) {
  const NarrowString filters = DialogFilter(filter);
  const NarrowString folder = ExtractFileDir(path);
  std::vector<char> file(32768, '\0');
  const NarrowString name = ExtractFileName(path);
  std::copy_n(name.begin(), std::min(name.size(), file.size() - 1), file.begin());
  OPENFILENAMEA dialog = {};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = owner;
  dialog.lpstrFilter = filters.c_str();
  dialog.nFilterIndex = 1;
  dialog.lpstrFile = file.data();
  dialog.nMaxFile = static_cast<DWORD>(file.size());
  dialog.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
  dialog.Flags = OFN_HIDEREADONLY | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_EXPLORER;
  if (!::GetOpenFileNameA(&dialog)) {
    return false;
  }
  path = file.data();
  return true;
}

} // namespace velmora
