/*
 * Reads bytes from a stream through a window of buffered bytes, with positions counted from where
 * the stream stood when the reader was made. FStreamOffset counts bytes taken from the stream and
 * the window holds those not yet consumed, so Position is their difference. SeekTo and GiveBack
 * drop the window and move the stream to match. FillBuffer either points the window at a stream's
 * in-memory bytes or refills its own buffer, allocated only when first needed. The BOM reader
 * skips a leading byte-order mark and shifts Position and SeekTo by its length, so offset 0 is the
 * first byte after the mark.
 */
#include "xml/input/byte_readers.h"

#include <algorithm>
#include <initializer_list>

#include "xml/codecs/utf_codecs.h"

namespace velmora {

namespace {

// The constructor raises smaller buffer sizes to this.
constexpr int32_t kMinimumBufferSize = 4;

TStream* RequireStream(TStream* stream) {
  if (!stream) {
    throw EParserUtilsException("Stream not specified.");
  }
  return stream;
}

} // namespace

// Members initialize in declaration order with FStream first, so a null stream throws before
// stream->Position() is called.
TUtilsCustomReader::TUtilsCustomReader(TStream* stream, int32_t bufferSize)
    : FStream(RequireStream(stream)), FOrigin(stream->Position()),
      FBufferSize(std::max(bufferSize, kMinimumBufferSize)) {}

int64_t TUtilsCustomReader::Position() const {
  // Example: 100 bytes taken from the stream with 30 still in the window gives 70.
  return FStreamOffset - FWindow.Available();
}

bool TUtilsCustomReader::ReadBytes(uint8_t* dest, int64_t count) {
  if (count <= 0) {
    return true;
  }
  int64_t available = FWindow.Available();
  if (available >= count) {
    std::copy(FWindow.Next, FWindow.Next + count, dest);
    FWindow.Next += count;
    return true;
  }
  // Take what is left, then the rest from a refill (or straight from the stream when the
  // rest would not fit the buffer).
  dest = std::copy(FWindow.Next, FWindow.End, dest);
  count -= available;
  FWindow.Next = FWindow.End;
  // A remainder larger than the buffer goes straight into dest. Example: buffer 8, 3 bytes left,
  // count 10: 3 are copied, 7 remain, which fit, so FillBuffer(7) follows.
  if (count > FBufferSize) {
    return ReadFromStream(dest, count) == count;
  }
  FillBuffer(count);
  available = FWindow.Available();
  // Near the stream's end the refill may bring fewer bytes; those are still consumed and false is
  // returned.
  const int64_t taken = std::min(available, count);
  std::copy(FWindow.Next, FWindow.Next + taken, dest);
  FWindow.Next += taken;
  return taken == count;
}

void TUtilsCustomReader::SeekTo(int64_t offset) {
  // The offset is relative to the origin; with the window dropped, the next read refills from the
  // new place.
  FStream->Seek(FOrigin + offset, soBeginning);
  FStreamOffset = offset;
  FWindow.Next = FWindow.End = nullptr;
}

void TUtilsCustomReader::GiveBack() {
  const int64_t available = FWindow.Available();
  if (available > 0) {
    // The stream already passed these bytes; moving back by their count leaves it where the
    // consumer stopped.
    FStream->Seek(-available, soCurrent);
    FStreamOffset -= available;
  }
  FWindow.Next = FWindow.End = nullptr;
}

void TUtilsCustomReader::FillBuffer(int64_t atLeast) {
  // Bytes a stream holds in memory are read where they are, a large window at a time.
  constexpr int64_t kDirectWindow = 256 << 10;
  int64_t direct = 0;
  // For in-memory bytes the window points into the stream itself, taking min(direct, max(256 KiB,
  // atLeast)) bytes, and the stream is moved past them as if read.
  if (const uint8_t* bytes = FStream->DirectBytes(direct)) {
    const int64_t taken = std::min(direct, std::max(kDirectWindow, atLeast));
    FStream->Seek(taken, soCurrent);
    FStreamOffset += taken;
    FWindow.Next = bytes;
    FWindow.End = bytes + taken;
    return;
  }
  if (!FBuffer) {
    FBuffer.reset(new uint8_t[static_cast<size_t>(FBufferSize)]);
  }
  uint8_t* start = FBuffer.get();
  int64_t got = 0;
  // Read may return fewer bytes than asked, so this loops until atLeast came or the stream gives
  // none; each read may fill up to the whole buffer.
  while (got < atLeast) {
    const int64_t read = FStream->Read(start + got, FBufferSize - got);
    if (read <= 0) {
      break;
    }
    got += read;
  }
  FStreamOffset += got;
  FWindow.Next = start;
  FWindow.End = start + got;
}

int64_t TUtilsCustomReader::ReadFromStream(uint8_t* dest, int64_t count) {
  // The same loop for reads that bypass the buffer.
  int64_t got = 0;
  while (got < count) {
    const int64_t read = FStream->Read(dest + got, count - got);
    if (read <= 0) {
      break;
    }
    got += read;
  }
  FStreamOffset += got;
  return got;
}

TUtilsCustomBOMReader::TUtilsCustomBOMReader(TStream* stream, int32_t bufferSize,
                                             TBomDetection detection)
    : TUtilsCustomReader(stream, bufferSize) {
  // With bdNone the mark length stays 0, so a leading U+FEFF stays part of the text.
  if (detection == bdDetect) {
    DetectMark();
  }
}

void TUtilsCustomBOMReader::DetectMark() {
  // Four bytes let the longest mark be compared; starts checks the count, so a shorter stream is
  // tested with what came.
  FillBuffer(4);
  TByteWindow& window = Window();
  const int64_t available = window.Available();
  const uint8_t* b = window.Next;
  auto starts = [&](std::initializer_list<uint8_t> bytes) {
    return available >= static_cast<int64_t>(bytes.size()) &&
           std::equal(bytes.begin(), bytes.end(), b);
  };
  // Each four-byte pattern that begins like a two-byte mark is tried before it, so a UCS-4 mark is
  // not taken for a UTF-16 one.
  if (starts({0xEF, 0xBB, 0xBF})) {
    FBomCodecClass = TUTF8Codec::ClassRef();
    FBomLength = 3;
  } else if (starts({0xFE, 0xFF, 0x00, 0x00})) {
    FBomCodecClass = TUCS4_3412Codec::ClassRef();
    FBomLength = 4;
  } else if (starts({0xFE, 0xFF})) {
    FBomCodecClass = TUTF16BECodec::ClassRef();
    FBomLength = 2;
  } else if (starts({0xFF, 0xFE, 0x00, 0x00})) {
    FBomCodecClass = TUCS4LECodec::ClassRef();
    FBomLength = 4;
  } else if (starts({0xFF, 0xFE})) {
    FBomCodecClass = TUTF16LECodec::ClassRef();
    FBomLength = 2;
  } else if (starts({0x00, 0x00, 0xFE, 0xFF})) {
    FBomCodecClass = TUCS4BECodec::ClassRef();
    FBomLength = 4;
  } else if (starts({0x00, 0x00, 0xFF, 0xFE})) {
    FBomCodecClass = TUCS4_2143Codec::ClassRef();
    FBomLength = 4;
  }
  // Without a mark the length is 0 and nothing is skipped.
  window.Next += FBomLength;
}

int64_t TUtilsCustomBOMReader::Position() const {
  return TUtilsCustomReader::Position() - FBomLength;
}

void TUtilsCustomBOMReader::SeekTo(int64_t offset) {
  TUtilsCustomReader::SeekTo(offset + FBomLength);
}

} // namespace velmora
