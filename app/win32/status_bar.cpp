/*
 * Runs a status bar of two text panels and, while a command runs, a third panel holding a progress
 * text, a progress bar and a Cancel button. The panel texts are kept whole in FTexts and shown cut
 * to their panel's width with a trailing ellipsis; when a text is cut, the panel's tool tip
 * carries it whole. ApplyParts computes the panel edges from the stored width and progress state;
 * Layout, ShowProgress and HideProgress change that state and then call it. It places the progress
 * controls and cuts both texts again. The Cancel button is a child of the bar, and the bar passes
 * its commands on to its own parent.
 */
#include "app/win32/status_bar.h"

#include <commctrl.h>

#include <algorithm>
#include <cstring>

#include "app/win32/control_ids.h"
#include "app/win32/tool_tips.h"

namespace velmora {

namespace {

// What a panel needs beside its text: its borders and the margin before the text.
constexpr int kTextPadding = 8;
// The size grip at the right end, which the last panel's text leaves free.
constexpr int kGripWidth = 16;
// Example: a 98-pixel progress text makes the third panel 98 + 80 + 4 + 50 + 4 + 16 = 252 pixels
// wide.
constexpr int kProgressBarWidth = 80;
constexpr int kCancelWidth = 50;
constexpr int kGap = 4;
constexpr const char* kEllipsis = "…";

// A device context of a window with a font selected, for measuring texts.
class TFontContext {
public:
  // The font is selected at once; the destructor selects the old font back before releasing the
  // context, in that order.
  TFontContext(HWND window, HFONT font)
      : FWindow(window), FDC(::GetDC(window)), FOldFont(::SelectObject(FDC, font)) {}
  TFontContext(const TFontContext&) = delete;
  TFontContext& operator=(const TFontContext&) = delete;
  ~TFontContext() {
    ::SelectObject(FDC, FOldFont);
    ::ReleaseDC(FWindow, FDC);
  }
  HDC Handle() const { return FDC; }

private:
  HWND FWindow;
  HDC FDC;
  HGDIOBJ FOldFont;
};

// The Cancel button reports to the bar; the window handles it.
LRESULT CALLBACK ForwardCommands(HWND bar, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                 DWORD_PTR) {
  if (message == WM_COMMAND) {
    // The Cancel button is a child of the bar, so its WM_COMMAND arrives here and is sent on to
    // the bar's parent; every other message goes to the bar as usual.
    return ::SendMessageA(::GetParent(bar), message, wParam, lParam);
  }
  return ::DefSubclassProc(bar, message, wParam, lParam);
}

// text as it fits into room pixels of dc's font: whole, or its start and "…".
NarrowString ElidedText(HDC dc, const NarrowString& text, int room) {
  SIZE size = {};
  ::GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &size);
  if (size.cx <= room) {
    return text;
  }
  SIZE ellipsis = {};
  ::GetTextExtentPoint32A(dc, kEllipsis, static_cast<int>(std::strlen(kEllipsis)), &ellipsis);
  // Example: a room of 100 and a 10-pixel ellipsis keep the characters that fit in 90 pixels; when
  // the room is no wider than the ellipsis, the extent is 0, no character fits and only the
  // ellipsis is left.
  int fit = 0;
  ::GetTextExtentExPointA(dc, text.c_str(), static_cast<int>(text.size()),
                          std::max(0, room - static_cast<int>(ellipsis.cx)), &fit, nullptr, &size);
  return text.substr(0, static_cast<size_t>(std::max(0, fit))) + kEllipsis;
}

} // namespace

TWin32StatusBar::TWin32StatusBar(HWND parent, int id, HFONT font, HWND toolTips)
    : FFont(font), FToolTips(toolTips) {
  // CCS_NORESIZE and CCS_NOPARENTALIGN leave the bar's place and size to Layout; WS_CLIPCHILDREN
  // keeps the bar's painting off the progress bar and Cancel button.
  const auto instance = reinterpret_cast<HINSTANCE>(::GetWindowLongPtrA(parent, GWLP_HINSTANCE));
  // A control parent, so that Tab reaches the Cancel button while it is shown.
  FBar = ::CreateWindowExA(
      WS_EX_CONTROLPARENT, STATUSCLASSNAMEA, "",
      WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | SBARS_SIZEGRIP | CCS_NORESIZE | CCS_NOPARENTALIGN,
      0, 0, 0, 0, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
  ::SendMessageA(FBar, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  ::SetWindowSubclass(FBar, ForwardCommands, 0, 0);
  for (UINT panel = 0; panel < 2; ++panel) {
    AddAreaToolTip(toolTips, FBar, panel);
  }
  CreateProgressControls(toolTips);
  ApplyParts();
}

void TWin32StatusBar::CreateProgressControls(HWND toolTips) {
  const auto instance = reinterpret_cast<HINSTANCE>(::GetWindowLongPtrA(FBar, GWLP_HINSTANCE));
  // Both controls start hidden, as children of the bar; the range 0 to 100 matches the clamp in
  // ShowProgress.
  FProgress = ::CreateWindowExA(0, PROGRESS_CLASSA, "", WS_CHILD | PBS_SMOOTH, 0, 0, 0, 0, FBar,
                                reinterpret_cast<HMENU>(idProgress), instance, nullptr);
  ::SendMessageA(FProgress, PBM_SETRANGE32, 0, 100);
  FCancel = ::CreateWindowExA(0, "BUTTON", "Cancel", WS_CHILD | WS_TABSTOP | BS_PUSHBUTTON, 0, 0, 0,
                              0, FBar, reinterpret_cast<HMENU>(idCancel), instance, nullptr);
  ::SendMessageA(FCancel, WM_SETFONT, reinterpret_cast<WPARAM>(FFont), FALSE);
  AddControlToolTip(toolTips, FCancel, "Cancel the running command (Escape)");
}

void TWin32StatusBar::Layout(int top, int width) {
  ::MoveWindow(FBar, 0, top, width, kHeight, TRUE);
  // The width is stored before ApplyParts, which computes every edge from it.
  FWidth = width;
  ApplyParts();
}

void TWin32StatusBar::SetText(int panel, const NarrowString& text) {
  // Other panel numbers are ignored; panel 2 holds the progress text.
  if (panel == 0 || panel == 1) {
    FTexts[panel] = text;
    ShowPanelText(panel);
  }
}

void TWin32StatusBar::ShowProgress(int percent, const NarrowString& text) {
  ::SendMessageA(FProgress, PBM_SETPOS, static_cast<WPARAM>(std::clamp(percent, 0, 100)), 0);
  FProgressText = text;
  const int textWidth = TextWidth(text) + kTextPadding;
  // The parts are computed again only when the progress first appears or its text needs more room.
  // The text's width only grows while the progress is shown, so shorter texts do not shift the
  // bar. Example: widths of 98, 70 and then 128 lay out at 98, keep 98, then lay out at 128.
  // Otherwise only part 2's text is replaced.
  if (!FProgressShown || textWidth > FProgressTextWidth) {
    FProgressShown = true;
    FProgressTextWidth = std::max(FProgressTextWidth, textWidth);
    ApplyParts();
  } else {
    ::SendMessageA(FBar, SB_SETTEXTA, 2 | SBT_NOTABPARSING, reinterpret_cast<LPARAM>(text.c_str()));
  }
}

void TWin32StatusBar::HideProgress() {
  if (!FProgressShown) {
    return;
  }
  FProgressShown = false;
  // The width is reset so that the next ShowProgress measures afresh.
  FProgressTextWidth = 0;
  ::ShowWindow(FProgress, SW_HIDE);
  ::ShowWindow(FCancel, SW_HIDE);
  ApplyParts();
}

void TWin32StatusBar::ApplyParts() {
  const int progressWidth =
      FProgressTextWidth + kProgressBarWidth + kGap + kCancelWidth + kGap + kGripWidth;
  // Edges given in full rather than "to the end": the bar computes its parts anew only when
  // they change.
  int edges[3] = {kPanel0Width, std::max(kPanel0Width, FWidth), std::max(kPanel0Width, FWidth)};
  // Panel 1 gives up progressWidth at the right, but never ends before panel 0. Example: a width
  // of 600 and a progressWidth of 252 end panel 1 at 348, and panel 2 runs to 600.
  if (FProgressShown) {
    edges[1] = std::max(kPanel0Width, FWidth - progressWidth);
  }
  ::SendMessageA(FBar, SB_SETPARTS, FProgressShown ? 3 : 2, reinterpret_cast<LPARAM>(edges));
  if (FProgressShown) {
    ::SendMessageA(FBar, SB_SETTEXTA, 2 | SBT_NOTABPARSING,
                   reinterpret_cast<LPARAM>(FProgressText.c_str()));
    PlaceProgressControls(edges[1]);
  }
  // Both texts are cut again, since the widths of their parts may have changed.
  ShowPanelText(0);
  ShowPanelText(1);
}

void TWin32StatusBar::PlaceProgressControls(int left) {
  // Example: a left edge of 348 and a 98-pixel text put the bar at 446 to 526 and Cancel at 530 to
  // 580, leaving the gap and the 16-pixel grip up to 600; both are shown without taking the focus.
  const int barLeft = left + FProgressTextWidth;
  ::MoveWindow(FProgress, barLeft, 3, kProgressBarWidth, kHeight - 5, TRUE);
  ::MoveWindow(FCancel, barLeft + kProgressBarWidth + kGap, 1, kCancelWidth, kHeight - 2, TRUE);
  ::ShowWindow(FProgress, SW_SHOWNOACTIVATE);
  ::ShowWindow(FCancel, SW_SHOWNOACTIVATE);
}

void TWin32StatusBar::ShowPanelText(int panel) {
  RECT part = {};
  ::SendMessageA(FBar, SB_GETRECT, static_cast<WPARAM>(panel), reinterpret_cast<LPARAM>(&part));
  // Only the rightmost panel leaves room for the size grip, which is panel 1 when no progress is
  // shown. Example: a 200-pixel last panel leaves 200 - 8 - 16 = 176 pixels for text.
  const bool last = panel == 1 && !FProgressShown;
  const int room = part.right - part.left - kTextPadding - (last ? kGripWidth : 0);
  // The temporary font context lasts until the end of this statement, so its device context stays
  // valid throughout ElidedText.
  const NarrowString shown = ElidedText(TFontContext(FBar, FFont).Handle(), FTexts[panel], room);
  ::SendMessageA(FBar, SB_SETTEXTA, static_cast<WPARAM>(panel) | SBT_NOTABPARSING,
                 reinterpret_cast<LPARAM>(shown.c_str()));
  // The tool tip gets the whole text only when the panel shows it cut, and an empty text
  // otherwise.
  SetAreaToolTip(FToolTips, FBar, static_cast<UINT>(panel), part,
                 shown == FTexts[panel] ? NarrowString() : FTexts[panel]);
}

int TWin32StatusBar::TextWidth(const NarrowString& text) const {
  // The text is measured in the bar's own font, the one its panels draw with.
  const TFontContext context(FBar, FFont);
  SIZE size = {};
  ::GetTextExtentPoint32A(context.Handle(), text.c_str(), static_cast<int>(text.size()), &size);
  return size.cx;
}

} // namespace velmora
