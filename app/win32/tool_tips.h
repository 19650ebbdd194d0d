#pragma once
// The window's tool tips: one tool-tip control for all of them, with a tool for each button
// and one for each area (a status panel) whose text may change.

#include <windows.h>

#include "runtime/strings.h"

namespace velmora {

// A tool-tip control for the controls of owner.
HWND CreateToolTips(HWND owner);

// Shows text while the mouse rests on control.
void AddControlToolTip(HWND toolTips, HWND control, const NarrowString& text);

// A tool for the area of window known by id, without text until SetAreaToolTip gives one.
void AddAreaToolTip(HWND toolTips, HWND window, UINT id);
// The area and its text; an empty text shows no tip.
void SetAreaToolTip(HWND toolTips, HWND window, UINT id, const RECT& area,
                    const NarrowString& text);

} // namespace velmora
