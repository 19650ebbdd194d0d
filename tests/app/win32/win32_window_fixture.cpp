#include "tests/app/win32/win32_window_fixture.h"

namespace velmora::testing {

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
SIZE TextSize(HWND control, const NarrowString& text, int wrapWidth) {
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

} // namespace velmora::testing
