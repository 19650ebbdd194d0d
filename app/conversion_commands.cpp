#include "app/conversion_commands.h"

#include <algorithm>
#include <optional>

#include "docservice/document_service.h"
#include "dom/dom_exceptions.h"
#include "dom/node_lists.h"
#include "dom/parse_errors.h"
#include "dom/uri_rules.h"
#include "runtime/files.h"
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

} // namespace

TDomDocumentXPath* LoadBackup(TvxDomImplementation& service, const NarrowString& fileName) {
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
  try {
    return service.LoadFromFile(fileName, ptXml);
  } catch (const EParserException& failure) {
    if (!firstFatal) {
      throw;
    }
    throw EParserException(failure.Message() + "\n" + ProblemPlace(*firstFatal, fileName));
  }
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

TContactData ReadContact(TvxDomImplementation& service, TDomDocumentXPath* document,
                         TDomNode* contact) {
  TContactData data;
  data.Name = Joined(service, document, contact, u"Name[1]");
  data.Texts = ReadItems(service, document, contact, u"Text", false);
  data.Numbers = ReadItems(service, document, contact, u"Number", true);
  return data;
}

bool ExportBackup(TvxDomImplementation& service, TDomDocumentXPath* document, TDomNode* backup,
                  const NarrowString& fileName, TConversionHost& host) {
  if (FileExists(fileName) && !host.ConfirmOverwrite(kOverwriteQuestion)) {
    return false;
  }
  TTextFile output(fileName);
  TAddressFileWriter writer(output, [&host](const NarrowString& entry, const NarrowString& line) {
    host.SetStatusText(0, entry);
    host.SetStatusText(1, line);
  });
  const std::unique_ptr<TDomNodeList> contacts =
      service.SelectNodes(document, backup, u"Folder/Contact");
  const int count = contacts ? contacts->length() : 0;
  for (int i = 0; i < count; ++i) {
    writer.WriteContact(ReadContact(service, document, contacts->item(i)), host.CountryCodeText());
    host.ProcessMessages();
  }
  // Closing writes what is buffered: its failure is the export's.
  output.Close();
  return true;
}

} // namespace velmora
