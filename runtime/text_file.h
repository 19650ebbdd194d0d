#pragma once
// A text file written for the user, buffered. The file of its name is replaced only when
// Close succeeds: the text goes into a new file beside it, which is flushed to the disk and
// then put in its place in one step. Until then, and after any failure, the old file stays
// byte for byte, and a new file never completed is removed. A device or a pipe (/dev/null,
// a FIFO) has no content to keep and is written directly.
//
// Every failure of the operating system raises EInOutError with the platform's error code
// and the file's full name (its folder's, when the folder takes no new file), so a caller
// never takes a file for written that was not.

#include <string_view>

#include "runtime/files.h"
#include "runtime/strings.h"

namespace velmora {

class TTextFile {
public:
  // Prepares to replace fileName (or to create it). A folder, a read-only or locked file and
  // a missing folder fail here, before anything is written.
  explicit TTextFile(const NarrowString& fileName);
  TTextFile(const TTextFile&) = delete;
  TTextFile& operator=(const TTextFile&) = delete;
  // A file that was not closed is abandoned: the old one stays, the new one goes.
  ~TTextFile();

  void Write(std::string_view text);
  // Writes text and CR LF.
  void WriteLine(std::string_view text);
  // Passes the buffer on to the new file (not yet to the file of the name).
  void Flush();
  // Completes the file and puts it in place; writing afterwards is an error, and so is a
  // Close after a failure. A file removed while it was written directly fails as a missing
  // file (code 2, or 3 with its folder gone).
  void Close();

  bool IsOpen() const { return FFile.IsOpen(); }
  const NarrowString& FileName() const { return FFileName; }

private:
  static constexpr size_t kBufferSize = 16384;

  void CheckOpen() const;
  // Removes the unfinished new file, if there is one.
  void Abandon() noexcept;
  // about: what the message names, the file when empty.
  [[noreturn]] void Raise(int error, const NarrowString& about = NarrowString());

  NarrowString FFileName;
  // The file whose place the new one takes: FFileName, or where its link leads.
  NarrowString FTarget;
  // The file being written until Close puts it in place; empty when written directly.
  NarrowString FNewFileName;
  TFileDescriptor FFile;
  NarrowString FBuffer;
  // Close succeeded: a later Close has nothing to do (after a failure it raises again).
  bool FClosed = false;
};

} // namespace velmora
