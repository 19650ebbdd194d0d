#pragma once
// The conversion behind the window's two commands and velmora-convert, one implementation
// for both front ends: listing the backups of a loaded backup file that hold contacts, and
// writing one backup's contacts into an address file.

#include <functional>
#include <memory>
#include <optional>

#include "app/export/address_file_writer.h"
#include "runtime/files.h"
#include "runtime/strings.h"

namespace velmora {

class TDomDocumentXPath;
class TDomNode;
class TDomNodeList;
class TvxDomImplementation;

// The question asked before an existing address file is overwritten; the file's full name
// follows on a line of its own.
constexpr const char* kOverwriteQuestion = "Adressfile exists, overwrite?";

// What the commands need of the front end that runs them.
class TConversionHost {
public:
  virtual ~TConversionHost() = default;
  // Status panel 0 or 1.
  virtual void SetStatusText(int panel, const NarrowString& text) = 0;
  // How far an export has come: done of total contacts, after each one.
  virtual void ShowProgress(int64_t done, int64_t total) = 0;
  // Called after each listed backup and each exported contact, so that a window stays
  // responsive; raises EAbort when the user cancelled the command.
  virtual void ProcessMessages() = 0;
  // The home country code as the user gave it; read once per contact.
  virtual NarrowString CountryCodeText() = 0;
  // Whether the existing address file may be overwritten; question names it.
  virtual bool ConfirmOverwrite(const NarrowString& question) = 0;
};

struct TBackupRow {
  NarrowString Device; // the device folder's name
  NarrowString Date;   // the backup folder's name
  TDomNode* Folder;    // the backup folder element
};

// A backup file loaded into the service, and what keeps it from being written over.
struct TLoadedBackup {
  TDomDocumentXPath* Document = nullptr;
  // The name it was loaded by, as given: the system resolves its links and "..", which the
  // full name (ExpandFileName) resolves as text.
  NarrowString FileName;
  // The file that was read, whatever name it has now (when the system could tell).
  std::optional<TFileIdentity> Identity;
};

// Loads the backup file into the service. No name, a folder and an empty file raise
// EFOpenError with a message that says so. A file that is not well-formed raises
// EParserException "Parser error." with, on a line of its own, where its first fatal problem
// stands and what it is: "Zeile L, Spalte C: message", after the name of the file it lies in
// when that is not the backup itself (an external subset, say).
TLoadedBackup LoadBackup(TvxDomImplementation& service, const NarrowString& fileName);

// Whether fileName is the loaded backup's file, or the file that has its name now, by
// identity: other spellings, links and letter case on Windows lead to the same file.
bool IsLoadedBackup(const TLoadedBackup& source, const NarrowString& fileName);

// Whether the file starts as an XML document does (after a byte-order mark and white space,
// with "<"): an address file never does.
bool LooksLikeXml(const NarrowString& fileName);

// Reports every backup of document that has a folder named "Contacts" to listed, in
// document order, then shows its device and date in the status panels.
void ListBackups(TvxDomImplementation& service, TDomDocumentXPath* document, TConversionHost& host,
                 const std::function<void(const TBackupRow&)>& listed);

// The contacts of backup, a backup folder of document, in document order; none when it has
// none.
std::unique_ptr<TDomNodeList> BackupContacts(TvxDomImplementation& service,
                                             TDomDocumentXPath* document, TDomNode* backup);

// The contact's name, text items and number items (empty numbers left out).
TContactData ReadContact(TvxDomImplementation& service, TDomDocumentXPath* document,
                         TDomNode* contact);

// Writes the contacts of backup, a backup folder of the loaded source, into fileName; each
// line is shown in the status panels. The file is replaced only once every line is written:
// a failure (EInOutError, naming the file), a cancel or a stop signal (EAbort) leaves the
// old file as it was. No name, a folder, a missing folder and the backup file itself are
// refused (EFCreateError), and a file that cannot be replaced (EInOutError), before
// anything is asked or written. Returns the number of entries written, or nothing
// when the file exists and the host does not confirm the overwrite.
std::optional<int32_t> ExportBackup(TvxDomImplementation& service, const TLoadedBackup& source,
                                    TDomNode* backup, const NarrowString& fileName,
                                    TConversionHost& host);

// "N entries written to FILE", after an export.
NarrowString ExportSummary(int32_t entries, const NarrowString& fileName);

} // namespace velmora
