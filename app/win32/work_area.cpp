/*
 * Fits a window's rectangle into a monitor's work area, one axis at a time. The window is moved or
 * shrunk only when it does not already lie inside.
 */
#include "app/win32/work_area.h"

#include <algorithm>

namespace velmora {

namespace {

// The start and length of a span moved into [first, last), shortened where it is longer.
void SpanInside(LONG& start, LONG& end, LONG first, LONG last) {
  // For example, a window spanning 100..900 in an area of 0..600 gets length 600 and start
  // clamp(100, 0, 0) = 0, so it becomes 0..600. A window spanning 700..900 in 0..1000 keeps
  // 700..900.
  const LONG length = std::min(end - start, last - first);
  start = std::clamp(start, first, last - length);
  end = start + length;
}

} // namespace

RECT RectInsideArea(const RECT& window, const RECT& area) {
  RECT inside = window;
  SpanInside(inside.left, inside.right, area.left, area.right);
  SpanInside(inside.top, inside.bottom, area.top, area.bottom);
  return inside;
}

void KeepOnWorkArea(HWND window) {
  MONITORINFO monitor = {};
  monitor.cbSize = sizeof monitor;
  // If the monitor's data cannot be read, the window stays where it is.
  if (!::GetMonitorInfoA(::MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor)) {
    return;
  }
  RECT rect = {};
  ::GetWindowRect(window, &rect);
  const RECT inside = RectInsideArea(rect, monitor.rcWork);
  // The window is repositioned only on a change, so a window that already fits is never moved or
  // resized.
  if (!::EqualRect(&inside, &rect)) {
    ::SetWindowPos(window, nullptr, inside.left, inside.top, inside.right - inside.left,
                   inside.bottom - inside.top, SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

} // namespace velmora
