#pragma once
// The main window's status bar: panel 0 of a fixed width and panel 1 with the rest, each
// showing its text cut to fit with "…" and the whole text as its tool tip; while a command
// runs, its progress and a Cancel button at the right.

#include <windows.h>

#include "runtime/strings.h"

namespace velmora {

class TWin32StatusBar {
public:
  static constexpr int kHeight = 19;
  static constexpr int kPanel0Width = 150;

  TWin32StatusBar(HWND parent, int id, HFONT font, HWND toolTips);
  TWin32StatusBar(const TWin32StatusBar&) = delete;
  TWin32StatusBar& operator=(const TWin32StatusBar&) = delete;

  HWND Handle() const { return FBar; }
  // Puts the bar at top, as wide as the window.
  void Layout(int top, int width);

  // The whole text of panel 0 or 1, which the panel may show shortened.
  const NarrowString& Text(int panel) const { return FTexts[panel]; }
  void SetText(int panel, const NarrowString& text);

  void ShowProgress(int percent, const NarrowString& text);
  void HideProgress();

private:
  void CreateProgressControls(HWND toolTips);
  void ApplyParts();
  void PlaceProgressControls(int left);
  void ShowPanelText(int panel);
  int TextWidth(const NarrowString& text) const;

  HWND FBar;
  HFONT FFont;
  HWND FToolTips;
  HWND FProgress = nullptr;
  HWND FCancel = nullptr;
  int FWidth = 0;
  NarrowString FTexts[2];
  bool FProgressShown = false;
  NarrowString FProgressText;
  // The room of the progress text: it grows with the text while the progress is shown, so
  // that the bar does not move back and forth with each number.
  int FProgressTextWidth = 0;
};

} // namespace velmora
