/*
 * A test double for TMainWindowView that needs no screen. Setters store their values in public
 * fields, and calls the logic makes are appended to logs (menu entries, boxes, questions, busy,
 * enabled and progress states) for tests to inspect. Queries return fields that a test can set in
 * advance, such as AnswerOk, CountryCode or ScreenMetrics. OnProcessMessages and
 * OnSetCommandsEnabled let a test run its own code at those points.
 */
#pragma once
// A main window without a screen: keeps what the logic sets and records what it asks.

#include <functional>
#include <vector>

#include "app/main_view.h"

namespace velmora::testing {

class TFakeMainView : public TMainWindowView {
public:
  // A list row as appended. Checked is set only by CheckSelectAndShowRow.
  struct TRow {
    NarrowString Caption;
    NarrowString SubItem;
    TRowData Data = nullptr;
    bool Checked = false;
  };

  // TFormWindow
  void SetCaption(const NarrowString& caption) override { Caption = caption; }
  TWindowPlacement Placement() const override { return CurrentPlacement; }
  // As the interface says: everything but the show command.
  void SetPlacement(const TWindowPlacement& placement) override {
    // ShowCmd is kept from the current placement, so applying a saved placement never changes how
    // the window is shown.
    const int showCmd = CurrentPlacement.ShowCmd;
    CurrentPlacement = placement;
    CurrentPlacement.ShowCmd = showCmd;
    ++PlacementsApplied;
  }
  bool IsVisible() const override { return Visible; }
  TWindowState WindowState() const override { return State; }
  void SetWindowState(TWindowState state) override { State = state; }
  void PostApplicationMinimize() override { MinimizePosted = true; }
  // Derived from State, not from MinimizePosted, so posting a minimize alone does not make this
  // true.
  bool IsApplicationMinimized() const override { return State == wsMinimized; }
  TScreenMetrics Screen() const override { return ScreenMetrics; }
  // A separator is recorded as command id 0 with caption "-".
  void AppendSystemMenuSeparator() override { SystemMenu.push_back({0, "-"}); }
  void AppendSystemMenuItem(int commandId, const NarrowString& caption) override {
    SystemMenu.push_back({commandId, caption});
  }
  void ShowAboutBox(const NarrowString& applicationName, const NarrowString& text) override {
    AboutBoxes.push_back({applicationName, text});
  }
  void ShowErrorBox(const NarrowString& title, const NarrowString& message) override {
    ErrorBoxes.push_back({title, message});
  }
  void ProcessMessages() override {
    // Without a hook this does nothing. A test can set one to act in the middle of a long-running
    // operation.
    if (OnProcessMessages) {
      OnProcessMessages();
    }
  }

  // TMainWindowView
  void SetActivePage(TMainPage page) override { ActivePage = page; }
  void ClearRows() override { Rows.clear(); }
  int AppendRow(const NarrowString& caption, const NarrowString& subItem, TRowData data) override {
    Rows.push_back({caption, subItem, data, false});
    // Returns the new row's zero-based index, the value later passed to CheckSelectAndShowRow and
    // RowData.
    return static_cast<int>(Rows.size()) - 1;
  }
  void CheckSelectAndShowRow(int row) override {
    // at() throws for an index that is not a row, so a bad index fails the test instead of being
    // ignored.
    Rows.at(static_cast<size_t>(row)).Checked = true;
    Selected = row;
  }
  int SelectedRow() const override { return Selected; }
  TRowData RowData(int row) const override { return Rows.at(static_cast<size_t>(row)).Data; }
  // panel indexes a two-element array, so it must be 0 or 1; the same holds for the field index in
  // the file-name accessors.
  void SetStatusText(int panel, const NarrowString& text) override { StatusTexts[panel] = text; }
  NarrowString FileNameText(TFileNameField field) const override { return Fields[field]; }
  void SetFileNameText(TFileNameField field, const NarrowString& text) override {
    Fields[field] = text;
  }
  // The text is always the decimal form of the stored value, so the two queries cannot disagree.
  NarrowString CountryCodeText() const override { return std::to_string(CountryCode); }
  int CountryCodeValue() const override { return CountryCode; }
  void SetCountryCodeValue(int value) override { CountryCode = value; }
  bool AskQuestion(const NarrowString& text) override {
    Questions.push_back(text);
    return AnswerOk;
  }
  void SetBusy(bool busy) override { BusyLog.push_back(busy); }
  void SetCommandsEnabled(bool enabled) override {
    CommandsEnabledLog.push_back(enabled);
    // The state is logged before the hook runs, so the hook already sees it in CommandsEnabledLog.
    if (OnSetCommandsEnabled) {
      OnSetCommandsEnabled(enabled);
    }
  }
  void ShowProgress(int percent, const NarrowString& text) override {
    ProgressLog.push_back({percent, text});
    ProgressShown = true;
  }
  void HideProgress() override { ProgressShown = false; }
  void SetListNote(const NarrowString& text) override { ListNote = text; }
  void FitListColumns() override { ++ColumnsFitted; }
  void PostClose() override { ++ClosesPosted; }

  // The layout's initial values.
  NarrowString Caption;
  // Index order follows TFileNameField; these are the default input and output names.
  NarrowString Fields[2] = {"Mobius.lmc", "BUCH.ADR"};
  int CountryCode = 49;
  TMainPage ActivePage = tsOutput;
  std::vector<TRow> Rows;
  int Selected = kNoRow;
  NarrowString StatusTexts[2];

  // Starts in normal show state at the given window rectangle; tests can overwrite it before the
  // logic reads it.
  TWindowPlacement CurrentPlacement{0, kShowNormal, {-1, -1}, {-1, -1}, {297, 169, 689, 342}};
  int PlacementsApplied = 0;
  bool Visible = false;
  TWindowState State = wsNormal;
  bool MinimizePosted = false;
  TScreenMetrics ScreenMetrics{1024, 768, 96};

  struct TMenuEntry {
    int CommandId;
    NarrowString Caption;
    bool operator==(const TMenuEntry&) const = default;
  };
  struct TBox {
    NarrowString Title;
    NarrowString Text;
    bool operator==(const TBox&) const = default;
  };
  std::vector<TMenuEntry> SystemMenu;
  std::vector<TBox> AboutBoxes;
  std::vector<TBox> ErrorBoxes;
  std::vector<NarrowString> Questions;
  bool AnswerOk = true;
  std::vector<bool> CommandsEnabledLog;
  std::vector<bool> BusyLog;
  struct TProgress {
    int Percent;
    NarrowString Text;
    bool operator==(const TProgress&) const = default;
  };
  std::vector<TProgress> ProgressLog;
  bool ProgressShown = false;
  NarrowString ListNote;
  int ColumnsFitted = 0;
  int ClosesPosted = 0;
  std::function<void()> OnProcessMessages;
  std::function<void(bool)> OnSetCommandsEnabled;
};

} // namespace velmora::testing
