#pragma once
// Keeping a window wholly on the work area of its monitor (the screen without the task bar).

#include <windows.h>

namespace velmora {

// window moved, and where it is larger than area made smaller, so that it lies inside area;
// a window that lies inside already stays as it is.
RECT RectInsideArea(const RECT& window, const RECT& area);

// Moves window onto the work area of the monitor nearest to it.
void KeepOnWorkArea(HWND window);

} // namespace velmora
