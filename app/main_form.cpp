/*
 * Implements the main window's logic on top of TMainWindowView. The import command loads a backup
 * file through the document service and lists its backups as rows. The export command writes the
 * selected row's contacts to the address file. Both commands go through RunCommand, which sets
 * FCommandRunning so that Enter, drops and selection changes do nothing while one runs. RunCommand
 * also turns a cancel or failure into status texts. TWindowHost paces what a command shows and
 * checks the cancel flag that CancelCommand and CloseQuery set; settings travel through
 * FFormStorage1's restore and save callbacks and FindStoredProperty.
 */
#include "app/main_form.h"

#include <cmath>
#include <exception>
#include <limits>

#include "app/application.h"
#include "app/conversion_commands.h"
#include "app/form_storage.h"
#include "docservice/document_service.h"
#include "dom/node_lists.h"
#include "platform/registry.h"
#include "platform/stop_signals.h"
#include "runtime/exceptions.h"
#include "runtime/files.h"
#include "runtime/format.h"
#include "runtime/numbers.h"
#include "xpath/xpath_document.h"

namespace velmora {

namespace {

const char* const kMobiusKey = "\\Software\\Kestrovan\\MobiusPX";

} // namespace

// The commands' way to the window. Status texts and progress reach the view at most about
// twenty times a second (and whatever is left when Show is called), and events are
// processed as often: a contact takes microseconds, painting each one would take more.
class TfrmMain::TWindowHost final : public TConversionHost {
public:
  // The pacer uses the form's clock, so a clock set with SetClock decides when Due is true.
  explicit TWindowHost(TfrmMain& form)
      : FForm(form), FView(form.FView), FPacer(TRefreshPacer::kWindowInterval, form.FClock) {}

  void SetStatusText(int panel, const NarrowString& text) override {
    // Any panel number other than 0 is written to panel 1.
    const int index = panel == 0 ? 0 : 1;
    // Only stored here; the view gets it at the next Show, so a burst of texts costs one update.
    FPanels[index] = text;
    FPanelChanged[index] = true;
  }
  void ShowProgress(int64_t done, int64_t total) override {
    FDone = done;
    FTotal = total;
    FProgressChanged = true;
  }
  void ProcessMessages() override {
    // Between due times nothing is shown or processed, and a cancel request is only noticed at the
    // next due call.
    if (!FPacer.Due()) {
      return;
    }
    Show();
    FView.ProcessMessages();
    // Events processed just above may have set the flag; EAbort ends the command, and RunCommand
    // reports it as cancelled.
    if (FForm.FCancelRequested) {
      throw EAbort("cancelled");
    }
  }
  NarrowString CountryCodeText() override { return FView.CountryCodeText(); }
  bool ConfirmOverwrite(const NarrowString& question) override {
    // Pending texts and progress are shown first, so the question appears over the current state.
    Show();
    return FView.AskQuestion(question);
  }

  // Passes on what the view does not show yet.
  void Show() {
    for (int panel = 0; panel < 2; ++panel) {
      if (FPanelChanged[panel]) {
        FPanelChanged[panel] = false;
        FView.SetStatusText(panel, FPanels[panel]);
      }
    }
    // With a total of 0 nothing is shown and the flag stays set, which also keeps the division
    // below from dividing by zero; 120 done of 4500 gives 12000 / 4500 = 2 percent and the text
    // "120 / 4500".
    if (FProgressChanged && FTotal > 0) {
      FProgressChanged = false;
      FView.ShowProgress(static_cast<int>(FDone * 100 / FTotal),
                         Format(kExportProgress, {FDone, FTotal}));
    }
  }

private:
  TfrmMain& FForm;
  TMainWindowView& FView;
  TRefreshPacer FPacer;
  NarrowString FPanels[2];
  bool FPanelChanged[2] = {false, false};
  int64_t FDone = 0;
  int64_t FTotal = 0;
  bool FProgressChanged = false;
};

TfrmMain::TfrmMain(TComponent* owner, TMainWindowView& view)
    : TCustomForm(owner, view), FView(view), FFormStorage1(new TFormStorage(this)) {
  FFormStorage1->SetName("FormStorage1");
  FFormStorage1->SetStoredProps({"seCountryCode.Value", "feLMCFile.Text", "feOutFile.Text"});
  FFormStorage1->OnRestorePlacement = [this] { FormStorage1RestorePlacement(); };
  FFormStorage1->OnSavePlacement = [this] { FormStorage1SavePlacement(); };
  // Called after StoredProps is set, so it checks these three entries.
  FFormStorage1->Loaded();
  FormCreate();
}

TfrmMain::~TfrmMain() = default;

void TfrmMain::FormCreate() {
  // Set before the form is shown, so the restore on FormShow reads the file in the program's
  // folder.
  FFormStorage1->SetIniFileRoot(piExeDir);
  FDomImpl.reset(new TvxDomImplementation);
  FLoaded = TLoadedBackup();
  FView.SetActivePage(tsLMC);
}

// Every document the service loaded goes with it.
void TfrmMain::FormDestroy() {
  // FLoaded is cleared before the service goes, so no reference to its documents outlives it.
  FLoaded = TLoadedBackup();
  FDomImpl.reset();
}

NarrowString TfrmMain::ReadMobiusDefaultStorage() {
  TRegistry registry(Application().Environment().UserRegistry);
  // Without the key the plain default name is used.
  if (!registry.OpenKeyReadOnly(kMobiusKey)) {
    return "Mobius.lmc";
  }
  // On Linux the phone manager runs under Wine and stores a Windows path.
  return registry.LocalFileName(registry.ReadString("DefaultStorage"));
}

void TfrmMain::FormStorage1RestorePlacement() {
  // Used only when the settings file has no LMCFileName value.
  const NarrowString defaultStorage = ReadMobiusDefaultStorage();
  FView.SetFileNameText(feLMCFile, FFormStorage1->ReadSettingString("LMCFileName", defaultStorage));
  FView.SetFileNameText(feOutFile, FFormStorage1->ReadSettingString("OutFileName", "BUCH.ADR"));
  FView.SetCountryCodeValue(FFormStorage1->ReadSettingInteger("CountryCode", 49));
}

void TfrmMain::FormStorage1SavePlacement() {
  FFormStorage1->WriteSettingString("LMCFileName", FView.FileNameText(feLMCFile));
  FFormStorage1->WriteSettingString("OutFileName", FView.FileNameText(feOutFile));
  FFormStorage1->WriteSettingInteger("CountryCode", FView.CountryCodeValue());
}

void TfrmMain::ReleaseDocument() {
  // The pointer is taken and FLoaded cleared before freeing, so FLoaded never refers to a freed
  // document.
  TDomDocumentXPath* document = FLoaded.Document;
  FLoaded = TLoadedBackup();
  if (document) {
    document->Free();
  }
}

void TfrmMain::btnImportClick() {
  // Rows carry pointers into the old document, so they go before ReleaseDocument frees it.
  FView.ClearRows();
  FView.SetListNote("");
  // A backup file may be large: the previous one need not stay beside the next.
  ReleaseDocument();
  // Removes the quotes the browse dialog puts around a path with a blank.
  FLoaded = LoadBackupFile(UnquotedFileName(FView.FileNameText(feLMCFile)));
  TWindowHost host(*this);
  // Stays kNoRow unless some row is appended; afterwards it is the last appended row.
  int lastRow = kNoRow;
  try {
    ListBackups(*FDomImpl, FLoaded.Document, host, [this, &lastRow](const TBackupRow& row) {
      lastRow = FView.AppendRow(row.Device, row.Date, row.Folder);
    });
  } catch (...) {
    // A listing cut short leaves what a failed load leaves.
    FView.ClearRows();
    // Freed only after the rows pointing into it are cleared.
    ReleaseDocument();
    // Rethrown so RunCommand reports the cancel or failure.
    throw;
  }
  // Shows the texts and progress the pacer held back.
  host.Show();
  FView.FitListColumns();
  if (lastRow != kNoRow) {
    FView.CheckSelectAndShowRow(lastRow);
    ShowContactCount();
  } else {
    FView.SetListNote(Format("No backup in %s holds contacts.", {ExpandFileName(FLoaded.FileName)}));
  }
  FView.SetActivePage(tsSelect);
}

TLoadedBackup TfrmMain::LoadBackupFile(const NarrowString& fileName) {
  // -1 matches no share, so the first callback always shows the progress.
  int shownShare = -1;
  FDomImpl->OnLoadProgress = [this, &shownShare](int64_t read, int64_t size) {
    // A size of 0 counts as fully read; 3 of 12 units read gives 25 percent.
    const int share = size > 0 ? static_cast<int>(read * 100 / size) : 100;
    if (share != shownShare) {
      shownShare = share;
      // The view is only updated when the percentage changes, but events are processed on every
      // callback.
      FView.ShowProgress(share, Format(kImportProgress, {share}));
    }
    // The window paints and hears Escape while the file is read.
    FView.ProcessMessages();
    if (FCancelRequested) {
      // The abort leaves LoadBackup through this callback; TLoadEnd still resets the service and
      // the cursor.
      throw EAbort(kImportCancelled);
    }
  };
  // However the load ends, the cursor and the service are as before.
  struct TLoadEnd {
    TvxDomImplementation& Service;
    TMainWindowView& View;
    // Runs when LoadBackupFile returns or throws, so the callback never outlives this call's
    // locals.
    ~TLoadEnd() {
      Service.OnLoadProgress = nullptr;
      View.SetBusy(false);
    }
  };
  FView.SetStatusText(0, "");
  FView.SetStatusText(1, "");
  FView.SetBusy(true);
  // Constructed after SetBusy(true), so the busy cursor is always switched off again.
  const TLoadEnd end{*FDomImpl, FView};
  return LoadBackup(*FDomImpl, fileName);
}

void TfrmMain::CancelCommand() noexcept {
  // Outside a command the flag stays false, so a stale Escape cannot cancel the next command.
  FCancelRequested = FCommandRunning;
}

bool TfrmMain::CloseQuery() {
  if (!FCommandRunning) {
    return true;
  }
  // The command stops at its next check; RunCommand then posts the close.
  FCancelRequested = true;
  FCloseRequested = true;
  return false;
}

void TfrmMain::SelectionChanged() noexcept {
  // Rows come and go while an import runs; it says what it listed when it ends.
  if (FCommandRunning || !FLoaded.Document) {
    return;
  }
  Application().Guard([this] { ShowContactCount(); });
}

void TfrmMain::ShowContactCount() {
  const int row = FView.SelectedRow();
  if (row == kNoRow) {
    FView.SetListNote("");
    return;
  }
  // The user data is the Folder value the import passed to AppendRow.
  auto* backup = static_cast<TDomNode*>(FView.RowData(row));
  const std::unique_ptr<TDomNodeList> contacts =
      BackupContacts(*FDomImpl, FLoaded.Document, backup);
  // A null list counts as no contacts.
  const int count = contacts ? contacts->length() : 0;
  FView.SetListNote(count == 0   ? NarrowString("This backup holds no contacts.")
                    : count == 1 ? NarrowString("This backup holds 1 contact.")
                                 : Format("This backup holds %d contacts.", {count}));
}

void TfrmMain::btnExportClick() {
  const int row = FView.SelectedRow();
  // With no selection nothing is exported and the panels stay as they are.
  if (row == kNoRow) {
    return;
  }
  TWindowHost host(*this);
  auto* backup = static_cast<TDomNode*>(FView.RowData(row));
  const NarrowString fileName = UnquotedFileName(FView.FileNameText(feOutFile));
  const std::optional<int32_t> written = ExportBackup(*FDomImpl, FLoaded, backup, fileName, host);
  // Without a value the panels keep what the host last showed.
  if (written) {
    // The last entry's number is the number of entries.
    FView.SetStatusText(0, IntToStr(*written));
    FView.SetStatusText(1, ExportSummary(*written, fileName));
  }
}

void TfrmMain::ImportButtonClicked() noexcept {
  RunCommand(&TfrmMain::btnImportClick, kImportCancelled);
}

void TfrmMain::ExportButtonClicked() noexcept {
  RunCommand(&TfrmMain::btnExportClick, kExportCancelled);
}

void TfrmMain::EnterPressed(TMainPage page) noexcept {
  switch (page) {
  case tsLMC:
    ImportButtonClicked();
    break;
  case tsSelect:
    // The chosen backup goes on to its export.
    if (!FCommandRunning) {
      Application().Guard([this] { FView.SetActivePage(tsOutput); });
    }
    break;
  case tsOutput:
    ExportButtonClicked();
    break;
  }
}

void TfrmMain::FileDropped(TMainPage page, const NarrowString& path) noexcept {
  // Drops are only taken on the import and export pages, and never during a command.
  if (FCommandRunning || (page != tsLMC && page != tsOutput)) {
    return;
  }
  if (page == tsOutput) {
    // A refused file is reported by the guard and the field keeps its text.
    Application().Guard([&] { TakeDroppedAddressFile(path); });
    return;
  }
  // The field is filled first, so the import that follows reads the dropped path.
  Application().Guard([&] { FView.SetFileNameText(feLMCFile, QuotedFileNameForField(path)); });
  ImportButtonClicked();
}

void TfrmMain::TakeDroppedAddressFile(const NarrowString& path) {
  // Taking the loaded backup as the address file would make the export overwrite it.
  if (IsLoadedBackup(FLoaded, path)) {
    throw EFCreateError(Format("%s is the backup file being converted, not an address file.",
                               {ExpandFileName(path)}));
  }
  if (LooksLikeXml(path)) {
    throw EFCreateError(Format("%s is an XML file, not an address file.", {ExpandFileName(path)}));
  }
  FView.SetFileNameText(feOutFile, QuotedFileNameForField(path));
}

void TfrmMain::RunCommand(void (TfrmMain::*command)(), const char* cancelled) noexcept {
  // Events processed inside a command could start another one, which would clear rows the
  // running command still uses.
  if (FCommandRunning) {
    return;
  }
  FCommandRunning = true;
  // Cleared so an Escape pressed before this command cannot end it.
  FCancelRequested = false;
  Application().Guard([this] { FView.SetCommandsEnabled(false); });
  // Kept so the failure is reported only after the buttons are enabled again and the flags are
  // cleared.
  std::exception_ptr failure;
  try {
    (this->*command)();
  } catch (const EAbort&) {
    Application().Guard([this, cancelled] {
      FView.SetStatusText(0, cancelled);
      FView.SetStatusText(1, "");
    });
  } catch (...) {
    // What the panels showed belongs to the command that failed.
    Application().Guard([this] {
      FView.SetStatusText(0, "");
      FView.SetStatusText(1, "");
    });
    failure = std::current_exception();
  }
  // Runs after success, cancel and failure alike.
  Application().Guard([this] {
    FView.HideProgress();
    FView.SetCommandsEnabled(true);
  });
  FCommandRunning = false;
  FCancelRequested = false;
  if (failure) {
    // Rethrowing inside the guard lets it report the failure as it reports any other.
    Application().Guard([&failure] { std::rethrow_exception(failure); });
  }
  // A close asked for while the command ran, by the user or by a stop signal.
  if (TakeStopSignal() != 0) {
    // A nonzero stop signal counts like a close request made during the command.
    FCloseRequested = true;
  }
  if (FCloseRequested) {
    // Cleared so the next command does not close the window again.
    FCloseRequested = false;
    Application().Guard([this] { FView.PostClose(); });
  }
}

std::optional<TStoredProperty> TfrmMain::FindStoredProperty(std::string_view component,
                                                            std::string_view property) {
  TStoredProperty stored;
  if (component == "seCountryCode" && property == "Value") {
    stored.Kind = TStoredProperty::pkFloat;
    // The country code is kept as a number with 18 digits.
    stored.FloatDigits = 18;
    stored.Get = [this] { return TVariant(static_cast<double>(FView.CountryCodeValue())); };
    stored.Set = [this](const TVariant& value) {
      // Truncated toward zero, so 49.9 becomes 49; NaN fails both comparisons and raises
      // EConvertError.
      const double number = std::trunc(value.AsNumber());
      if (!(number >= std::numeric_limits<int>::min() &&
            number <= std::numeric_limits<int>::max())) {
        throw EConvertError("Value out of range");
      }
      FView.SetCountryCodeValue(static_cast<int>(number));
    };
    return stored;
  }
  // Any component other than feLMCFile maps to feOutFile, but the field is only used once the
  // check below has matched.
  const TFileNameField field = component == "feLMCFile" ? feLMCFile : feOutFile;
  if ((component == "feLMCFile" || component == "feOutFile") && property == "Text") {
    stored.Kind = TStoredProperty::pkString;
    stored.Get = [this, field] { return TVariant(FView.FileNameText(field)); };
    stored.Set = [this, field](const TVariant& value) {
      FView.SetFileNameText(field, value.AsString());
    };
    return stored;
  }
  return std::nullopt;
}

NarrowString UnquotedFileName(const NarrowString& text) {
  // Only one enclosing pair is removed; a lone quote character (size 1) stays as it is.
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') {
    return text.substr(1, text.size() - 2);
  }
  return text;
}

NarrowString QuotedFileNameForField(const NarrowString& path) {
  // An already quoted path stays as is; C:\My Files\a.adr becomes "C:\My Files\a.adr" with quotes.
  if (path.find(' ') != NarrowString::npos && (path.empty() || path.front() != '"')) {
    return "\"" + path + "\"";
  }
  return path;
}

} // namespace velmora
