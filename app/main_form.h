#pragma once
// The main window's logic: three pages (import, select, export), the settings it keeps and
// the two commands. It talks to the window only through TMainWindowView.

#include "app/conversion_commands.h"
#include "app/custom_form.h"
#include "app/main_view.h"
#include "app/refresh_pacer.h"

namespace velmora {

class TDomDocumentXPath;
class TFormStorage;
class TvxDomImplementation;

class TfrmMain : public TCustomForm {
public:
  // Creates the form with its settings component and runs FormCreate.
  TfrmMain(TComponent* owner, TMainWindowView& view);

  const char* ClassName() const override { return "TfrmMain"; }
  TMainWindowView& View() const { return FView; }
  TFormStorage* FormStorage1() const { return FFormStorage1; }
  // The document service, from FormCreate to FormDestroy, and the backup document of the
  // last import (the service's), or none.
  TvxDomImplementation* DomImpl() const { return FDomImpl.get(); }
  TDomDocumentXPath* Document() const { return FLoaded.Document; }

  // The command buttons: each runs its command inside the error guard, with both buttons
  // disabled meanwhile; a click while a command runs is ignored.
  void ImportButtonClicked() noexcept;
  void ExportButtonClicked() noexcept;
  bool CommandRunning() const { return FCommandRunning; }
  // Enter: runs the command of the import and the export page; on the list page it moves on
  // to the export page.
  void EnterPressed(TMainPage page) noexcept;
  // A file dropped on the window: on the import page it is imported, on the export page it
  // becomes the address file unless it is XML or the loaded backup (which is said); on the
  // other page, or while a command runs, nothing happens.
  void FileDropped(TMainPage page, const NarrowString& path) noexcept;
  // Escape or the progress's Cancel button: a running import ends after the buffer it reads,
  // a running export after the contact it writes (the old address file stays as it was);
  // otherwise nothing happens.
  void CancelCommand() noexcept;
  // The list's selection changed: the note under the list says how many contacts the
  // selected backup holds.
  void SelectionChanged() noexcept;
  // The clock that paces the status panels and the events of a running command (tests set
  // their own).
  void SetClock(TRefreshPacer::TClock clock) { FClock = std::move(clock); }

  // Handlers.
  void FormCreate();
  void FormDestroy();
  void FormStorage1RestorePlacement();
  void FormStorage1SavePlacement();
  // Lists the backups with contacts of the backup file as rows, selects the last one and
  // shows page 2.
  void btnImportClick();
  // Writes the contacts of the selected row's backup into the address file.
  void btnExportClick();

  // The backup file name the phone manager uses by default, from its registry settings;
  // "Mobius.lmc" when it has none.
  NarrowString ReadMobiusDefaultStorage();

  std::optional<TStoredProperty> FindStoredProperty(std::string_view component,
                                                    std::string_view property) override;

protected:
  ~TfrmMain() override;
  void DoDestroy() override { FormDestroy(); }
  // While a command runs the window stays: the command is cancelled, and the window closes
  // as soon as it has ended.
  bool CloseQuery() override;

private:
  class TWindowHost;

  // Runs command in the error guard: a failure clears the status panels before its message
  // is shown; a cancel shows cancelled in panel 0.
  void RunCommand(void (TfrmMain::*command)(), const char* cancelled) noexcept;
  // Frees the document of the last import, which no row refers to any more.
  void ReleaseDocument();
  // Loads the backup file, showing how far the reading has come, with the busy cursor.
  TLoadedBackup LoadBackupFile(const NarrowString& fileName);
  // The address file the drop names, or why it is not one.
  void TakeDroppedAddressFile(const NarrowString& path);
  // The note under the list: the contacts of the selected backup.
  void ShowContactCount();

  TMainWindowView& FView;
  TFormStorage* FFormStorage1;
  TOwned<TvxDomImplementation> FDomImpl;
  TLoadedBackup FLoaded;
  TRefreshPacer::TClock FClock;
  bool FCommandRunning = false;
  bool FCancelRequested = false;
  bool FCloseRequested = false;
};

// A file-name field's text without one enclosing pair of double quotes (the browse dialog
// quotes a path with a blank).
NarrowString UnquotedFileName(const NarrowString& text);

// A browsed path as the field shows it: enclosed in double quotes when it contains a blank.
NarrowString QuotedFileNameForField(const NarrowString& path);

// The progress while a backup file is read (Format with the share read, in percent) and
// while contacts are exported (Format with those written and all); panel 0 after a cancel.
constexpr const char* kImportProgress = "%d %%";
constexpr const char* kExportProgress = "%d / %d";
constexpr const char* kImportCancelled = "Import cancelled.";
constexpr const char* kExportCancelled = "Export cancelled.";

// The browse filters of the two file-name fields, as description|pattern pairs.
constexpr const char* kLMCFileFilter =
    "Mobius Backup File (Mobius.lmc)|Mobius.lmc|All Files (*.*)|*.*";
constexpr const char* kOutFileFilter = "Phoner Adress File (BUCH.ADR)|BUCH.ADR|All Files (*.*)|*.*";

} // namespace velmora
