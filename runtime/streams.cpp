/*
 * Builds the stream helpers on the virtual Read, Write and Seek, and provides a memory stream and
 * a file stream. TStream::Size, ReadBuffer, WriteBuffer and ReadRest use only those virtuals, so a
 * subclass gets them by implementing the three. A TMemoryStream whose FView is set is read-only:
 * Write stores nothing and SetSize throws. Otherwise it writes into FBuffer, growing it through
 * SetSize. Its position may lie beyond FSize: reading there gives nothing, and writing there grows
 * the buffer. TFileStream passes each call to the file functions and turns any nonzero error code
 * into EInOutError naming the expanded file name.
 */
#include "runtime/streams.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "runtime/exceptions.h"
#include "runtime/format.h"

namespace velmora {

namespace {

[[noreturn]] void RaiseInvalidPosition() {
  throw EStreamError("Ungültige Stream-Position");
}

} // namespace

// Learns the size by seeking to the end, then seeks back to the saved position, so the caller's
// position is unchanged.
int64_t TStream::Size() {
  const int64_t position = Seek(0, soCurrent);
  const int64_t size = Seek(0, soEnd);
  Seek(position, soBeginning);
  return size;
}

// A count of zero never calls Read; a short read throws instead of leaving part of the buffer
// unfilled.
void TStream::ReadBuffer(void* buffer, int64_t count) {
  if (count != 0 && Read(buffer, count) != count) {
    throw EReadError("Stream-Lesefehler");
  }
}

// Appends what remains of the stream to bytes, at most limit of them, and returns true when the
// stream ended within the limit. Example: limit 10 and 12 bytes left, so wanted = min(65535, 10) +
// 1 = 11. Read gets 11, taken 11 passes the limit, bytes is cut to base + 10, and false is
// returned. With exactly 10 bytes the next Read asks for 1, gets 0, and true is returned.
bool TStream::ReadRest(NarrowString& bytes, int64_t limit) {
  constexpr int64_t kPiece = 64 << 10;
  const size_t base = bytes.size(); // what bytes held before: the limit counts from here
  for (int64_t taken = 0; taken <= limit;) {
    // One byte beyond the limit tells a stream of exactly limit bytes from a longer one.
    const int64_t wanted = std::min(kPiece - 1, limit - taken) + 1;
    const size_t start = base + static_cast<size_t>(taken);
    bytes.resize(start + static_cast<size_t>(wanted));
    const int64_t got = Read(bytes.data() + start, wanted);
    // Cuts off the part of the piece the read did not fill.
    bytes.resize(start + static_cast<size_t>(got));
    if (got == 0) {
      return true;
    }
    taken += got;
  }
  // Here taken is limit + 1: the probe byte is dropped.
  bytes.resize(base + static_cast<size_t>(limit));
  return false;
}

void TStream::WriteBuffer(const void* buffer, int64_t count) {
  if (count != 0 && Write(buffer, count) != count) {
    throw EWriteError("Stream-Schreibfehler");
  }
}

// Wraps the caller's memory, which must outlive the stream. A negative size reads as 0, and a null
// pointer becomes a static byte with size 0, so the view is never null.
TMemoryStream::TMemoryStream(const void* data, int64_t size)
    : FView(static_cast<const uint8_t*>(data)), FSize(size < 0 ? 0 : size) {
  static const uint8_t kNothing = 0;
  if (!FView) {
    FView = &kNothing;
    FSize = 0;
  }
}

int64_t TMemoryStream::Read(void* buffer, int64_t count) {
  // A position past the end, which Seek allows, reads as the end of the stream.
  if (count <= 0 || FPosition >= FSize) {
    return 0;
  }
  const int64_t available = std::min(count, FSize - FPosition);
  std::memcpy(buffer, Memory() + FPosition, static_cast<size_t>(available));
  FPosition += available;
  return available;
}

int64_t TMemoryStream::Write(const void* buffer, int64_t count) {
  // A view takes no writes and returns 0, which WriteBuffer turns into EWriteError.
  if (count <= 0 || FView) {
    return 0;
  }
  // Keeps FPosition + count within int64 before the sum is formed.
  if (count > std::numeric_limits<int64_t>::max() - FPosition) {
    RaiseInvalidPosition();
  }
  const int64_t end = FPosition + count;
  if (end > FSize) {
    SetSize(end);
  }
  std::memcpy(FBuffer.data() + FPosition, buffer, static_cast<size_t>(count));
  FPosition = end;
  return count;
}

int64_t TMemoryStream::Seek(int64_t offset, TSeekOrigin origin) {
  const int64_t base = origin == soBeginning ? 0 : (origin == soCurrent ? FPosition : FSize);
  // Rejects only a negative result or overflow; Seek(10, soEnd) on a 4-byte stream gives 14.
  if ((offset < 0 && base + offset < 0) ||
      (offset > 0 && offset > std::numeric_limits<int64_t>::max() - base)) {
    RaiseInvalidPosition();
  }
  FPosition = base + offset;
  return FPosition;
}

void TMemoryStream::SetSize(int64_t size) {
  if (FView || size < 0) {
    throw EStreamError("Stream-Schreibfehler");
  }
  // Grow geometrically so that writing in small pieces stays linear.
  if (static_cast<uint64_t>(size) > FBuffer.capacity()) {
    FBuffer.reserve(std::max(static_cast<size_t>(size), FBuffer.capacity() * 2));
  }
  FBuffer.resize(static_cast<size_t>(size));
  FSize = size;
  // Shrinking moves a position beyond the new end back to it.
  FPosition = std::min(FPosition, FSize);
}

TFileStream::TFileStream(const NarrowString& fileName, TFileAccess access) : FFileName(fileName) {
  const int error = OpenFile(fileName, access, FFile);
  if (error != 0) {
    const NarrowString reason = SysErrorMessage(FileErrorCode(error, fileName));
    // faCreate fails with EFCreateError, any other access with EFOpenError; both carry the full
    // name and the system's message.
    if (access == faCreate) {
      throw EFCreateError(
          Format("Datei %s kann nicht erstellt werden. %s", {ExpandFileName(fileName), reason}));
    }
    throw EFOpenError(
        Format("Datei %s kann nicht geöffnet werden. %s", {ExpandFileName(fileName), reason}));
  }
}

void TFileStream::RaiseLastError(int error) const {
  throw EInOutError(FileErrorCode(error, FFileName), ExpandFileName(FFileName));
}

int64_t TFileStream::Read(void* buffer, int64_t count) {
  if (count <= 0) {
    return 0;
  }
  size_t got = 0;
  // got may fall short of count at the end of the file; ReadBuffer turns that into a read error.
  if (const int error = ReadFromFile(FFile, buffer, static_cast<size_t>(count), got)) {
    RaiseLastError(error);
  }
  return static_cast<int64_t>(got);
}

int64_t TFileStream::Write(const void* buffer, int64_t count) {
  if (count <= 0) {
    return 0;
  }
  if (const int error = WriteToFile(FFile, buffer, static_cast<size_t>(count))) {
    RaiseLastError(error);
  }
  return count;
}

int64_t TFileStream::Seek(int64_t offset, TSeekOrigin origin) {
  const TFileOrigin from =
      origin == soBeginning ? foBeginning : (origin == soCurrent ? foCurrent : foEnd);
  int64_t position = 0;
  if (const int error = SeekFile(FFile, offset, from, position)) {
    // Seeking before the start is a position error, as in TMemoryStream, not an I/O error naming
    // the file.
    if (error == kErrorNegativeSeek) {
      RaiseInvalidPosition();
    }
    RaiseLastError(error);
  }
  return position;
}

int64_t TFileStream::Size() {
  int64_t size = 0;
  if (const int error = FileSizeOf(FFile, size)) {
    RaiseLastError(error);
  }
  return size;
}

bool TFileStream::CanSeek() {
  return IsSeekableFile(FFile);
}

void TFileStream::SetSize(int64_t size) {
  if (size < 0) {
    RaiseInvalidPosition();
  }
  if (const int error = SetFileSizeTo(FFile, size)) {
    RaiseLastError(error);
  }
}

} // namespace velmora
