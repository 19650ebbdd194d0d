/*
 * Wraps a report-style list view with check boxes, and a hidden static note under it, and keeps
 * the check marks equal to the selection, so that only the selected row is checked. ItemChanged
 * takes the list's change notifications. A check the user sets or clears moves the selection
 * through RowCheckChanged, and a change of selection runs CheckSelectedRow, which sets each row's
 * mark from the selection. It does so under FSettingChecks, so that its own changes are not read
 * as the user's. Layout sizes the list and note from the size it is given and keeps that size, so
 * SetNote can lay them out again when the note appears or hides.
 */
#include "app/win32/select_list.h"

#include <algorithm>

#include "app/win32/control_ids.h"

namespace velmora {

namespace {

// The device column is never narrower than at the start, nor wider than this share of the
// list, so that the date stays in sight.
constexpr int kDeviceColumnWidth = 100;
// Example: a list 400 pixels wide lets the device column grow to at most 260 pixels; at 153 pixels
// or less the share falls under 100, and the 100-pixel floor wins.
constexpr int kDeviceColumnMaxPercent = 65;
// The note's margins: beside its text, and above and below it.
constexpr int kNoteMargin = 4;
constexpr int kNoteSpacing = 2;
// The state images of the check boxes.
constexpr UINT kUnchecked = 1;
// Indexes of the list view's check-box state images, turned into state bits by
// INDEXTOSTATEIMAGEMASK; index 0 means no state image at all.
constexpr UINT kChecked = 2;

} // namespace

TWin32SelectList::TWin32SelectList(HWND page, HFONT font) {
  CreateList(page, font);
  CreateNote(page, font);
}

void TWin32SelectList::CreateList(HWND page, HFONT font) {
  // Its window text is its name for screen readers.
  FList = ::CreateWindowExA(
      WS_EX_CLIENTEDGE, WC_LISTVIEWA, "Backups",
      WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS, 0, 0, 0,
      0, page, reinterpret_cast<HMENU>(idSelectList),
      reinterpret_cast<HINSTANCE>(::GetWindowLongPtrA(page, GWLP_HINSTANCE)), nullptr);
  ::SendMessageA(FList, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  ::SendMessageA(FList, LVM_SETEXTENDEDLISTVIEWSTYLE, 0,
                 LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT | LVS_EX_LABELTIP | LVS_EX_INFOTIP);
  // Both columns start kDeviceColumnWidth wide; FitColumns sets the real widths once Layout gives
  // the list a size.
  const char* const captions[2] = {"Device", "Date"};
  for (int i = 0; i < 2; ++i) {
    LVCOLUMNA column = {};
    column.mask = LVCF_TEXT | LVCF_WIDTH;
    column.pszText = const_cast<char*>(captions[i]);
    column.cx = kDeviceColumnWidth;
    ::SendMessageA(FList, LVM_INSERTCOLUMNA, static_cast<WPARAM>(i),
                   reinterpret_cast<LPARAM>(&column));
  }
}

void TWin32SelectList::CreateNote(HWND page, HFONT font) {
  // Created without WS_VISIBLE, so the note stays hidden and takes no room until SetNote gives it
  // a text.
  FNote = ::CreateWindowExA(0, "STATIC", "", WS_CHILD | SS_LEFT | SS_NOPREFIX | SS_ENDELLIPSIS, 0,
                            0, 0, 0, page, reinterpret_cast<HMENU>(idListNote),
                            reinterpret_cast<HINSTANCE>(::GetWindowLongPtrA(page, GWLP_HINSTANCE)),
                            nullptr);
  ::SendMessageA(FNote, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  // The note's height is the font's line height, measured once through a device context with the
  // font selected; the old font is selected back before the context is released.
  TEXTMETRICA metrics = {};
  const HDC dc = ::GetDC(FNote);
  const HGDIOBJ oldFont = ::SelectObject(dc, font);
  ::GetTextMetricsA(dc, &metrics);
  ::SelectObject(dc, oldFont);
  ::ReleaseDC(FNote, dc);
  FNoteHeight = static_cast<int>(metrics.tmHeight);
}

void TWin32SelectList::Layout(int width, int height) {
  // The size is kept so that SetNote can lay the page out again by itself.
  FWidth = width;
  FHeight = height;
  int listHeight = height;
  if (::GetWindowLongA(FNote, GWL_STYLE) & WS_VISIBLE) {
    // Example: a height of 300 and a 16-pixel note give the list 300 - 16 - 4 = 280 pixels, and
    // the note sits at 282 with 2 pixels under it; max keeps both sizes from going negative on a
    // tiny page.
    listHeight = std::max(0, height - FNoteHeight - 2 * kNoteSpacing);
    ::MoveWindow(FNote, kNoteMargin, listHeight + kNoteSpacing,
                 std::max(0, width - 2 * kNoteMargin), FNoteHeight, TRUE);
  }
  ::MoveWindow(FList, 0, 0, width, listHeight, TRUE);
  // Columns are fitted after the move, since FitColumns reads the list's new client width.
  FitColumns();
}

void TWin32SelectList::Clear() {
  ::SendMessageA(FList, LVM_DELETEALLITEMS, 0, 0);
}

int TWin32SelectList::Append(const NarrowString& caption, const NarrowString& subItem,
                             TRowData data) {
  LVITEMA item = {};
  item.mask = LVIF_TEXT | LVIF_PARAM;
  // Inserting at the current count appends the row; the sub-item text is set on the index the
  // insertion returned, which is also the result.
  item.iItem = ListView_GetItemCount(FList);
  item.pszText = const_cast<char*>(caption.c_str());
  item.lParam = reinterpret_cast<LPARAM>(data);
  const int row =
      static_cast<int>(::SendMessageA(FList, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item)));
  LVITEMA sub = {};
  sub.iSubItem = 1;
  sub.pszText = const_cast<char*>(subItem.c_str());
  ::SendMessageA(FList, LVM_SETITEMTEXTA, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&sub));
  return row;
}

void TWin32SelectList::CheckSelectAndShow(int row) {
  // With LVS_SINGLESEL, selecting row drops any other selection; the checks then follow, and FALSE
  // asks for the row to be wholly in sight.
  ListView_SetItemState(FList, row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  CheckSelectedRow();
  ListView_EnsureVisible(FList, row, FALSE);
}

int TWin32SelectList::SelectedRow() const {
  const int row = ListView_GetNextItem(FList, -1, LVNI_SELECTED);
  return row < 0 ? kNoRow : row;
}

TRowData TWin32SelectList::RowData(int row) const {
  LVITEMA item = {};
  item.mask = LVIF_PARAM;
  item.iItem = row;
  // For a row that does not exist LVM_GETITEM fails, and nullptr is returned as no data.
  if (!::SendMessageA(FList, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item))) {
    return nullptr;
  }
  return reinterpret_cast<TRowData>(item.lParam);
}

void TWin32SelectList::SetNote(const NarrowString& text) {
  ::SetWindowTextA(FNote, text.c_str());
  ::ShowWindow(FNote, text.empty() ? SW_HIDE : SW_SHOWNOACTIVATE);
  // Showing or hiding the note changes the list's height, so the last size is laid out again.
  Layout(FWidth, FHeight);
}

void TWin32SelectList::FitColumns() {
  RECT client = {};
  ::GetClientRect(FList, &client);
  // Autosizing first measures the longest name; the width is then clamped between
  // kDeviceColumnWidth and kDeviceColumnMaxPercent of the client width. Example: a 400-pixel
  // client and a 320-pixel name give 260; a 60-pixel name gives 100.
  ListView_SetColumnWidth(FList, 0, LVSCW_AUTOSIZE);
  const int most = client.right * kDeviceColumnMaxPercent / 100;
  ListView_SetColumnWidth(
      FList, 0, std::max(kDeviceColumnWidth, std::min(ListView_GetColumnWidth(FList, 0), most)));
  // For the last column, LVSCW_AUTOSIZE_USEHEADER fills the width that is left.
  ListView_SetColumnWidth(FList, 1, LVSCW_AUTOSIZE_USEHEADER);
}

bool TWin32SelectList::ItemChanged(const NMLISTVIEW& change) {
  // Only state changes can touch the check mark or the selection.
  if (!(change.uChanged & LVIF_STATE)) {
    return false;
  }
  // changed holds the bits that differ between the old and the new state.
  const UINT changed = change.uNewState ^ change.uOldState;
  // A row gets its first state image (unchecked) when it is added: that is no user's doing.
  if (!FSettingChecks && change.iItem >= 0 && (changed & LVIS_STATEIMAGEMASK) &&
      (change.uOldState & LVIS_STATEIMAGEMASK) != 0) {
    // Checks that the list sets itself, under FSettingChecks, are skipped here, so they are not
    // taken for the user's.
    RowCheckChanged(change.iItem,
                    (change.uNewState & LVIS_STATEIMAGEMASK) == INDEXTOSTATEIMAGEMASK(kChecked));
  }
  if (!(changed & LVIS_SELECTED)) {
    return false;
  }
  // A selection change, by the user or by RowCheckChanged, makes the checks follow it.
  CheckSelectedRow();
  return true;
}

void TWin32SelectList::RowCheckChanged(int row, bool checked) {
  // Checking a row selects it, which in a single-selection list deselects the row selected before.
  // Unchecking the selected row clears the selection of all rows (-1), so afterwards no row stays
  // checked.
  if (checked) {
    ListView_SetItemState(FList, row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  } else if (ListView_GetItemState(FList, row, LVIS_SELECTED) & LVIS_SELECTED) {
    ListView_SetItemState(FList, -1, 0, LVIS_SELECTED);
  }
  CheckSelectedRow();
}

void TWin32SelectList::CheckSelectedRow() {
  const int selected = SelectedRow();
  // The previous flag is restored rather than cleared, so a call nested inside another setting of
  // checks leaves it set.
  const bool setting = FSettingChecks;
  FSettingChecks = true;
  for (int row = 0, count = ListView_GetItemCount(FList); row < count; ++row) {
    // Only rows whose mark differs are set, so notifications come only from rows that change.
    // Example: with row 2 selected, row 2 gets kChecked, a row checked before gets kUnchecked, and
    // the rest are left alone.
    if (IsChecked(row) != (row == selected)) {
      ListView_SetItemState(FList, row,
                            INDEXTOSTATEIMAGEMASK(row == selected ? kChecked : kUnchecked),
                            LVIS_STATEIMAGEMASK);
    }
  }
  FSettingChecks = setting;
}

bool TWin32SelectList::IsChecked(int row) const {
  return (ListView_GetItemState(FList, row, LVIS_STATEIMAGEMASK) & LVIS_STATEIMAGEMASK) ==
         INDEXTOSTATEIMAGEMASK(kChecked);
}

} // namespace velmora
