/*
 * Builds one tool-tip control for a window and registers tools with it. A control tool is keyed by
 * the control's own handle and follows that control. An area tool is keyed by a window and an id,
 * and its rectangle and text are set later. Every call fills a version-2 TTTOOLINFOA through
 * ToolInfo and sends it to the tool-tip control as a message.
 */
#include "app/win32/tool_tips.h"

#include <commctrl.h>

namespace velmora {

namespace {

// Long texts wrap rather than run off the screen.
constexpr int kMaxTipWidth = 600;

// The classic controls (the program has no manifest for version 6) take the version 2
// structure only.
TTTOOLINFOA ToolInfo(HWND window, UINT_PTR id, UINT flags) {
  TTTOOLINFOA tool = {};
  tool.cbSize = TTTOOLINFOA_V2_SIZE;
  tool.uFlags = flags;
  tool.hwnd = window;
  tool.uId = id;
  return tool;
}

} // namespace

HWND CreateToolTips(HWND owner) {
  // TTS_ALWAYSTIP shows tips even while the owner is inactive, and TTS_NOPREFIX keeps any "&" in a
  // text as it is.
  const HWND toolTips = ::CreateWindowExA(
      WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
      CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, owner, nullptr,
      reinterpret_cast<HINSTANCE>(::GetWindowLongPtrA(owner, GWLP_HINSTANCE)), nullptr);
  ::SendMessageA(toolTips, TTM_SETMAXTIPWIDTH, 0, kMaxTipWidth);
  return toolTips;
}

void AddControlToolTip(HWND toolTips, HWND control, const NarrowString& text) {
  // TTF_IDISHWND makes uId the control's handle, so the tool covers the whole control and hwnd
  // must be its parent. TTF_SUBCLASS lets the tool-tip control watch the mouse itself, so no
  // caller has to relay mouse messages.
  TTTOOLINFOA tool = ToolInfo(::GetParent(control), reinterpret_cast<UINT_PTR>(control),
                              TTF_IDISHWND | TTF_SUBCLASS);
  // The cast only satisfies the non-const field; the text is read and copied on TTM_ADDTOOLA.
  tool.lpszText = const_cast<char*>(text.c_str());
  ::SendMessageA(toolTips, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
}

void AddAreaToolTip(HWND toolTips, HWND window, UINT id) {
  // The pair of window and id is the tool's key, so SetAreaToolTip must be given the same pair.
  // The rectangle stays empty until then.
  TTTOOLINFOA tool = ToolInfo(window, id, TTF_SUBCLASS);
  tool.lpszText = const_cast<char*>("");
  ::SendMessageA(toolTips, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
}

void SetAreaToolTip(HWND toolTips, HWND window, UINT id, const RECT& area,
                    const NarrowString& text) {
  TTTOOLINFOA tool = ToolInfo(window, id, 0);
  // The area is in window's client coordinates.
  tool.rect = area;
  ::SendMessageA(toolTips, TTM_NEWTOOLRECTA, 0, reinterpret_cast<LPARAM>(&tool));
  tool.lpszText = const_cast<char*>(text.c_str());
  ::SendMessageA(toolTips, TTM_UPDATETIPTEXTA, 0, reinterpret_cast<LPARAM>(&tool));
}

} // namespace velmora
