/*
 * The platform-independent part of file access: the move and release rules of TFileDescriptor,
 * whole-file reading built on OpenFile and ReadFromFile, the temporary name used when a file is
 * replaced, the German system messages, and path splitting by kPathDelimiters. The path functions
 * look only at the text, never at the disk, so they work the same for names that do not exist.
 */
#include "runtime/files.h"

#include <algorithm>
#include <string>

#include "runtime/format.h"

namespace velmora {

namespace {

// Whether the delimiter at fileName[pos] belongs to a root: "/", "\", "C:\" or "C:".
bool IsRootDelimiter(const NarrowString& fileName, size_t pos) {
  // A delimiter at the very start, "/" on Linux or "\" on Windows, is the root itself.
  if (pos == 0) {
    return true;
  }
  // A drive colon marks a root only on Windows, when the delimiter is the colon itself or follows
  // it: "C:\dir" keeps "C:\", and "C:dir" keeps "C:".
  return kPathDelimiter == '\\' && (fileName[pos] == ':' || fileName[pos - 1] == ':');
}

} // namespace

TFileDescriptor& TFileDescriptor::operator=(TFileDescriptor&& other) noexcept {
  // Closing first keeps this object's old file from leaking; the self-check keeps it from closing
  // the file it is about to take over.
  if (this != &other) {
    Close();
    FHandle = other.Release();
  }
  return *this;
}

TFileDescriptor::~TFileDescriptor() {
  Close();
}

TFileHandle TFileDescriptor::Release() noexcept {
  // The handle goes over without being closed; the object then counts as not open, so its
  // destructor does nothing.
  const TFileHandle handle = FHandle;
  FHandle = kNoFileHandle;
  return handle;
}

int ReadFileContent(const NarrowString& fileName, NarrowString& content) {
  // content is emptied first and again after a failed read, so a caller never takes part of a file
  // for the whole.
  content.clear();
  TFileDescriptor file;
  if (const int error = OpenFile(fileName, faRead, file)) {
    return error;
  }
  char buffer[65536];
  // Reads in 64 KiB chunks until a read yields 0 bytes, the end of the file.
  for (;;) {
    size_t got = 0;
    if (const int error = ReadFromFile(file, buffer, sizeof buffer, got)) {
      content.clear();
      return error;
    }
    if (got == 0) {
      return 0;
    }
    content.append(buffer, got);
  }
}

NarrowString NameBeside(const NarrowString& fileName, uint64_t process, uint64_t number) {
  constexpr size_t kMaxNameBytes = 255;
  // With process 12 and number 3 the suffix is ".velmora-12-3"; only the last name part is cut, to
  // 255 bytes minus the suffix length, so the folder part stays whole.
  const NarrowString suffix = ".velmora-" + std::to_string(process) + "-" + std::to_string(number);
  const size_t last = fileName.find_last_of(kPathDelimiters);
  const size_t nameStart = last == NarrowString::npos ? 0 : last + 1;
  const size_t nameLength = std::min(fileName.size() - nameStart, kMaxNameBytes - suffix.size());
  return fileName.substr(0, nameStart + nameLength) + suffix;
}

NarrowString SysErrorMessage(int errorCode) {
  switch (errorCode) {
  case kErrorFileNotFound:
    return "Das System kann die angegebene Datei nicht finden";
  case kErrorPathNotFound:
    return "Das System kann den angegebenen Pfad nicht finden";
  case kErrorTooManyOpenFiles:
    return "Das System kann die Datei nicht öffnen";
  case kErrorAccessDenied:
    return "Zugriff verweigert";
  case kErrorDiskFull:
    return "Auf dem Datenträger ist nicht genügend Speicherplatz vorhanden";
  case kErrorDeviceIo:
    return "Die Anforderung konnte wegen eines E/A-Gerätefehlers nicht ausgeführt werden";
  default:
    // Any other code, such as an errno that FileErrorCode leaves as it stands, is quoted by
    // number.
    return Format("Systemfehler. Code: %d", {errorCode});
  }
}

NarrowString ExtractFileDir(const NarrowString& fileName) {
  const size_t last = fileName.find_last_of(kPathDelimiters);
  if (last == NarrowString::npos) {
    return NarrowString();
  }
  // A delimiter that ends a root stays, so "/etc" gives "/" and not the empty folder of a bare
  // name.
  return fileName.substr(0, IsRootDelimiter(fileName, last) ? last + 1 : last);
}

NarrowString ExtractFileName(const NarrowString& fileName) {
  const size_t last = fileName.find_last_of(kPathDelimiters);
  return last == NarrowString::npos ? fileName : fileName.substr(last + 1);
}

NarrowString ChangeFileExt(const NarrowString& fileName, std::string_view extension) {
  const size_t last = fileName.find_last_of(kPathDelimiters);
  const size_t dot = fileName.rfind('.');
  // A dot counts only inside the last name part: "dir.x/name" has no extension and gets extension
  // appended, while ".profile" is replaced whole.
  const bool hasExtension = dot != NarrowString::npos && (last == NarrowString::npos || dot > last);
  return (hasExtension ? fileName.substr(0, dot) : fileName) + NarrowString(extension);
}

NarrowString IncludeTrailingPathDelimiter(const NarrowString& folder) {
  if (!folder.empty() && kPathDelimiters.find(folder.back()) != std::string_view::npos) {
    return folder;
  }
  // An empty folder becomes a lone delimiter, the root.
  return folder + kPathDelimiter;
}

} // namespace velmora
