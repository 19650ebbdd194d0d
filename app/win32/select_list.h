#pragma once
// The device list of page 2: a row's check mark follows the selection (what is checked is
// what is exported), and a note line under the list says what it holds.

#include <windows.h>

#include <commctrl.h>

#include "app/main_view.h"

namespace velmora {

class TWin32SelectList {
public:
  TWin32SelectList(HWND page, HFONT font);
  TWin32SelectList(const TWin32SelectList&) = delete;
  TWin32SelectList& operator=(const TWin32SelectList&) = delete;

  HWND Handle() const { return FList; }
  // Fills the page with the list and, when it has a text, the note under it.
  void Layout(int width, int height);

  void Clear();
  int Append(const NarrowString& caption, const NarrowString& subItem, TRowData data);
  void CheckSelectAndShow(int row);
  int SelectedRow() const;
  TRowData RowData(int row) const;
  void SetNote(const NarrowString& text);
  // "Device" as wide as its longest name within limits, "Date" the rest.
  void FitColumns();

  // An LVN_ITEMCHANGED of the list; true when the selection changed.
  bool ItemChanged(const NMLISTVIEW& change);

private:
  void CreateList(HWND page, HFONT font);
  void CreateNote(HWND page, HFONT font);
  // Checks the selected row and unchecks the others.
  void CheckSelectedRow();
  // The user checked or unchecked row: checking selects it, unchecking unselects it.
  void RowCheckChanged(int row, bool checked);
  bool IsChecked(int row) const;

  HWND FList = nullptr;
  HWND FNote = nullptr;
  int FNoteHeight = 0;
  int FWidth = 0;
  int FHeight = 0;
  // While the list sets check marks itself, their notifications are its own.
  bool FSettingChecks = false;
};

} // namespace velmora
