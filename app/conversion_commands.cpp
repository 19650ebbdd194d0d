#include "app/conversion_commands.h"

#include <algorithm>
#include <optional>

#include "docservice/document_service.h"
#include "dom/dom_exceptions.h"
#include "dom/node_lists.h"
#include "dom/parse_errors.h"
#include "dom/uri_rules.h"
#include "platform/stop_signals.h"
#include "runtime/exceptions.h"
#include "runtime/files.h"
#include "runtime/format.h"
#include "runtime/text_file.h"
#include "xml/signals/error_texts.h"

namespace velmora {

namespace {

const char16_t* const kBackupsQuery = u"/Data/Folder/Folder[Folder/@name[1]='Contacts']";

// Every text the conversion takes from the backup is one joined value.
NarrowString Joined(TvxDomImplementation& service, TDomDocumentXPath* document, TDomNode* context,
                    std::u16string_view expression) {
  return service.JoinedValue(document, context, expression, " ").AsString();
}

// The items context selects with expression: each one's text and type.
std::vector<TContactItem> ReadItems(TvxDomImplementation& service, TDomDocumentXPath* document,
                                    TDomNode* contact, std::u16string_view expression,
                                    bool skipEmpty) {
  std::vector<TContactItem> items;
  const std::unique_ptr<TDomNodeList> nodes = service.SelectNodes(document, contact, expression);
  const int count = nodes ? nodes->length() : 0;
  for (int i = 0; i < count; ++i) {
    TDomNode* node = nodes->item(i);
    NarrowString value = Joined(service, document, node, u"text()");
    if (skipEmpty && value.empty()) {
      continue;
    }
    items.push_back({Joined(service, document, node, u"@type"), std::move(value)});
  }
  return items;
}

// Where a problem stands, as a user looks for it: "Zeile L, Spalte C: message", after the
// name of its file when that is not the backup.
NarrowString ProblemPlace(const TDomError& error, const NarrowString& backupFile) {
  NarrowString place = "Zeile " + std::to_string(std::max<int64_t>(error.StartLine(), 0)) +
                       ", Spalte " + std::to_string(std::max<int64_t>(error.StartColumn(), 0)) +
                       ": " + ErrorMessage(error);
  NarrowString sourceFile, authority, query, fragment;
  if (!error.SourceUri().empty() &&
      uriToFileName(WideToNarrow(error.SourceUri()), sourceFile, authority, query, fragment) &&
      sourceFile != ExpandFileName(backupFile)) {
    place = sourceFile + ": " + place;
  }
  return place;
}

// A backup file the user chose that cannot be read as one, said plainly.
void CheckBackupFile(const NarrowString& fileName) {
  if (fileName.empty()) {
    throw EFOpenError("No backup file chosen.");
  }
  const NarrowString fullName = ExpandFileName(fileName);
  if (DirectoryExists(fileName)) {
    throw EFOpenError(Format("%s is a folder, not a backup file.", {fullName}));
  }
  TFileDescriptor file;
  int64_t size = -1;
  if (OpenFile(fileName, faRead, file) == 0 && IsSeekableFile(file) &&
      FileSizeOf(file, size) == 0 && size == 0) {
    throw EFOpenError(Format("%s is empty.", {fullName}));
  }
}

// An address file that cannot be written as one, refused before anything is asked.
void CheckAddressFile(const NarrowString& fileName, const TLoadedBackup& source) {
  if (fileName.empty()) {
    throw EFCreateError("No address file chosen.");
  }
  const NarrowString fullName = ExpandFileName(fileName);
  if (DirectoryExists(fileName)) {
    throw EFCreateError(Format("%s is a folder, not an address file.", {fullName}));
  }
  // As the system finds it, through links and "..".
  const NarrowString folder = ExtractFileDir(fileName);
  if (!folder.empty() && !DirectoryExists(folder)) {
    throw EFCreateError(Format("The folder %s does not exist.", {ExpandFileName(folder)}));
  }
  if (IsLoadedBackup(source, fileName)) {
    throw EFCreateError(
        Format("%s is the backup file being converted; choose another address file.", {fullName}));
  }
}

} // namespace

TLoadedBackup LoadBackup(TvxDomImplementation& service, const NarrowString& fileName) {
  CheckBackupFile(fileName);
  // The first fatal problem is kept beside what the service's own handler does with it.
  std::optional<TDomError> firstFatal;
  const TDomErrorEvent previous = service.OnError;
  service.OnError = [&](void* sender, const TDomError& error, bool& go) {
    if (!firstFatal && error.Severity() == svFatal) {
      firstFatal = error;
    }
    if (previous) {
      previous(sender, error, go);
    }
  };
  struct TRestore {
    TvxDomImplementation& Service;
    const TDomErrorEvent& Previous;
    ~TRestore() { Service.OnError = Previous; }
  } restore{service, previous};
  TLoadedBackup loaded;
  loaded.FileName = fileName;
  try {
    loaded.Document = service.LoadFromFile(fileName, ptXml);
  } catch (const EParserException& failure) {
    if (!firstFatal) {
      throw;
    }
    throw EParserException(failure.Message() + "\n" + ProblemPlace(*firstFatal, fileName));
  }
  if (TFileIdentity identity; FileIdentityOf(fileName, identity) == 0) {
    loaded.Identity = identity;
  }
  return loaded;
}

bool IsLoadedBackup(const TLoadedBackup& source, const NarrowString& fileName) {
  TFileIdentity identity;
  if (FileIdentityOf(fileName, identity) != 0) {
    return false;
  }
  if (identity == source.Identity) {
    return true;
  }
  // The backup may have been replaced since it was read: its name still must not be taken.
  TFileIdentity now;
  return !source.FileName.empty() && FileIdentityOf(source.FileName, now) == 0 && identity == now;
}

bool LooksLikeXml(const NarrowString& fileName) {
  TFileDescriptor file;
  if (OpenFile(fileName, faRead, file) != 0) {
    return false;
  }
  char head[256];
  size_t got = 0;
  if (ReadFromFile(file, head, sizeof head, got) != 0) {
    return false;
  }
  std::string_view text(head, got);
  for (std::string_view mark : {"\xEF\xBB\xBF", "\xFF\xFE", "\xFE\xFF"}) {
    if (text.starts_with(mark)) {
      text.remove_prefix(mark.size());
      break;
    }
  }
  // White space, and the zero bytes of UTF-16 and UCS-4 beside it.
  const size_t first = text.find_first_not_of(std::string_view(" \t\r\n\0", 5));
  return first != std::string_view::npos && text[first] == '<';
}

void ListBackups(TvxDomImplementation& service, TDomDocumentXPath* document, TConversionHost& host,
                 const std::function<void(const TBackupRow&)>& listed) {
  const std::unique_ptr<TDomNodeList> backups =
      service.SelectDocumentNodes(document, kBackupsQuery);
  const int count = backups ? backups->length() : 0;
  for (int i = 0; i < count; ++i) {
    TDomNode* backup = backups->item(i);
    const TBackupRow row{Joined(service, document, backup, u"../@name[1]"),
                         Joined(service, document, backup, u"@name[1]"), backup};
    listed(row);
    host.SetStatusText(0, row.Device);
    host.SetStatusText(1, row.Date);
    host.ProcessMessages();
  }
}

std::unique_ptr<TDomNodeList> BackupContacts(TvxDomImplementation& service,
                                             TDomDocumentXPath* document, TDomNode* backup) {
  return service.SelectNodes(document, backup, u"Folder/Contact");
}

TContactData ReadContact(TvxDomImplementation& service, TDomDocumentXPath* document,
                         TDomNode* contact) {
  TContactData data;
  data.Name = Joined(service, document, contact, u"Name[1]");
  data.Texts = ReadItems(service, document, contact, u"Text", false);
  data.Numbers = ReadItems(service, document, contact, u"Number", true);
  return data;
}

std::optional<int32_t> ExportBackup(TvxDomImplementation& service, const TLoadedBackup& source,
                                    TDomNode* backup, const NarrowString& fileName,
                                    TConversionHost& host) {
  CheckAddressFile(fileName, source);
  // Ctrl+C or a shutdown ends the export as a cancel does, with no new file left behind.
  const TStopSignalsHeld held;
  // Made before the question: a file that cannot be replaced is refused before it is asked.
  TTextFile output(fileName);
  // A device has no content to lose.
  if (FileExists(fileName) && !IsDeviceFile(fileName) &&
      !host.ConfirmOverwrite(NarrowString(kOverwriteQuestion) + "\n" + ExpandFileName(fileName))) {
    return std::nullopt;
  }
  TAddressFileWriter writer(output, [&host](const NarrowString& entry, const NarrowString& line) {
    host.SetStatusText(0, entry);
    host.SetStatusText(1, line);
  });
  const std::unique_ptr<TDomNodeList> contacts = BackupContacts(service, source.Document, backup);
  const int count = contacts ? contacts->length() : 0;
  for (int i = 0; i < count; ++i) {
    writer.WriteContact(ReadContact(service, source.Document, contacts->item(i)),
                        host.CountryCodeText());
    host.ShowProgress(i + 1, count);
    host.ProcessMessages();
    if (StopSignal() != 0) {
      throw EAbort("stopped");
    }
  }
  // Only a complete file takes the old one's place.
  output.Close();
  return writer.EntryNumber() - 1;
}

NarrowString ExportSummary(int32_t entries, const NarrowString& fileName) {
  return Format(entries == 1 ? "%d entry written to %s" : "%d entries written to %s",
                {entries, ExpandFileName(fileName)});
}

} // namespace velmora
