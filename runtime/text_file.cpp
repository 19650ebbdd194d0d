#include "runtime/text_file.h"

#include "runtime/exceptions.h"

namespace velmora {

namespace {

#ifdef _WIN32
constexpr int kIsAFolder = kErrorAccessDenied; // as Windows itself refuses to open one
#else
constexpr int kIsAFolder = EISDIR;
#endif

} // namespace

TTextFile::TTextFile(const NarrowString& fileName) : FFileName(fileName) {
  // Before the new file exists: a constructor that throws leaves no destructor to remove it.
  FBuffer.reserve(kBufferSize);
  FTarget = fileName;
  // Asked before links are followed by name: /dev/stdout leads to a pipe that has none.
  if (IsDeviceFile(fileName)) {
    if (const int error = OpenFile(fileName, faWrite, FFile)) {
      Raise(error);
    }
    return;
  }
  if (const int error = FinalFileName(fileName, FTarget)) {
    Raise(error);
  }
  if (DirectoryExists(FTarget)) {
    Raise(kIsAFolder);
  }
  // A file its owner made read-only, or one another program holds, keeps its content.
  if (FileExists(FTarget)) {
    if (const int error = CheckFileWritable(FTarget)) {
      Raise(error);
    }
  }
  if (const int error = CreateFileBeside(FTarget, FNewFileName, FFile)) {
    // A folder that takes no new file is what stands in the way, not the file in it.
    const bool denied = FileErrorCode(error, FTarget) == kErrorAccessDenied;
    Raise(error, denied ? ExtractFileDir(ExpandFileName(FTarget)) : NarrowString());
  }
}

TTextFile::~TTextFile() {
  Abandon();
}

void TTextFile::Abandon() noexcept {
  FFile.Close();
  if (!FNewFileName.empty()) {
    DeleteFileNamed(FNewFileName);
    FNewFileName.clear();
  }
}

void TTextFile::Write(std::string_view text) {
  CheckOpen();
  if (FBuffer.size() + text.size() > kBufferSize) {
    Flush();
    if (text.size() >= kBufferSize) {
      if (const int error = WriteToFile(FFile, text.data(), text.size())) {
        Raise(error);
      }
      return;
    }
  }
  FBuffer += text;
}

void TTextFile::WriteLine(std::string_view text) {
  Write(text);
  Write("\r\n");
}

void TTextFile::Flush() {
  CheckOpen();
  if (FBuffer.empty()) {
    return;
  }
  const int error = WriteToFile(FFile, FBuffer.data(), FBuffer.size());
  // What failed to reach the file is not tried again.
  FBuffer.clear();
  if (error != 0) {
    Raise(error);
  }
}

void TTextFile::Close() {
  if (FClosed) {
    return;
  }
  CheckOpen();
  Flush();
  if (FNewFileName.empty()) {
    // Written directly: a file removed while it was written holds the text nowhere.
    int error = CheckFileStillLinked(FFile);
    const int closeError = FFile.Close();
    if (error == 0) {
      error = closeError;
    }
    if (error != 0) {
      Raise(error);
    }
    FClosed = true;
    return;
  }
  if (const int error = FlushFileToDisk(FFile)) {
    Raise(error);
  }
  if (const int error = FFile.Close()) {
    Raise(error);
  }
  if (const int error = ReplaceFileBy(FTarget, FNewFileName)) {
    Raise(error);
  }
  FNewFileName.clear();
  FClosed = true;
}

void TTextFile::CheckOpen() const {
  if (!FFile.IsOpen()) {
    // Pascal's "file not open" I/O error.
    throw EInOutError(103, ExpandFileName(FFileName));
  }
}

void TTextFile::Raise(int error, const NarrowString& about) {
  // A file that failed is finished: nothing of it stays.
  Abandon();
  throw EInOutError(FileErrorCode(error, FTarget),
                    about.empty() ? ExpandFileName(FFileName) : about);
}

} // namespace velmora
