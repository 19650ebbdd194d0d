/*
 * Checks the stream classes and the text file writer. TMemoryStream either owns growable memory or
 * views foreign bytes read-only. ReadRest appends at most a byte limit and reports whether the
 * source ran out. TFileStream opens, resizes and seeks real files and words its open errors in
 * German. TTextFile is tested for replacing a file only on Close, for leaving nothing behind when
 * destroyed unclosed, and for naming the file in its errors.
 */
#include "runtime/streams.h"

#include <gtest/gtest.h>

#include "runtime/exceptions.h"
#include "runtime/text_file.h"
#include "tests/support/temp_folder.h"

namespace velmora {
namespace {

using testing::TTempFolder;

TEST(MemoryStream, OwningStreamGrowsAndSeeks) {
  TMemoryStream stream;
  stream.WriteBuffer("hello", 5);
  EXPECT_EQ(stream.Size(), 5);
  EXPECT_EQ(stream.Position(), 5);
  stream.Seek(8, soBeginning); // past the end: writing fills the gap with zeros
  stream.WriteBuffer("!", 1);
  // Size is 9: eight bytes up to the seek target plus the one byte written.
  EXPECT_EQ(stream.Size(), 9);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(stream.Memory()), 9),
            std::string("hello\0\0\0!", 9));

  char buffer[16] = {};
  stream.SetPosition(3);
  // From position 3 only 6 of the 9 bytes remain, so Read returns the short count instead of
  // failing. At the end it returns 0.
  EXPECT_EQ(stream.Read(buffer, 16), 6);
  EXPECT_EQ(stream.Read(buffer, 16), 0);
  // soEnd counts back from the size: 9 - 2 = 7.
  EXPECT_EQ(stream.Seek(-2, soEnd), 7);
  // From 7, moving -10 would land at -3, which throws.
  EXPECT_THROW(stream.Seek(-10, soCurrent), EStreamError);
  // Unlike Read, ReadBuffer throws when fewer bytes remain than were asked for.
  EXPECT_THROW(stream.ReadBuffer(buffer, 3), EReadError);
}

TEST(Stream, ReadRestTakesUpToTheLimitAndTellsWhetherThatWasAll) {
  // Size is the source length, Limit is passed to ReadRest, All is its expected result, and Kept
  // is how many source bytes end up appended. {11, 10} keeps 10 and reports false because one byte
  // is left; {131073, 131072} shows the same across the piece boundary. A zero limit reads nothing
  // and reports false while bytes remain, and an empty source reports true.
  struct TCase {
    size_t Size;
    int64_t Limit;
    bool All;
    size_t Kept;
  };
  // Pieces are 64 KiB: 131072 bytes are two of them.
  const TCase cases[] = {
      {0, 10, true, 0},
      {10, 10, true, 10},
      {11, 10, false, 10},
      {200000, 1 << 20, true, 200000},
      {131072, 131072, true, 131072},
      {131073, 131072, false, 131072},
      {5, 0, false, 0},
  };
  for (const TCase& c : cases) {
    std::string data(c.Size, '\0');
    for (size_t i = 0; i < data.size(); ++i) {
      // A repeating alphabet makes a wrong offset or a dropped piece show up in the comparison.
      data[i] = static_cast<char>('a' + i % 26);
    }
    // The bytes are appended: what the text held before does not count against the limit.
    TMemoryStream stream(data.data(), static_cast<int64_t>(data.size()));
    NarrowString bytes = "held";
    EXPECT_EQ(stream.ReadRest(bytes, c.Limit), c.All) << c.Size << " of " << c.Limit;
    EXPECT_EQ(bytes, "held" + data.substr(0, c.Kept)) << c.Size << " of " << c.Limit;
  }
}

TEST(MemoryStream, ViewReadsForeignBytesAndRefusesWriting) {
  const char text[] = "abcdef";
  TMemoryStream view(text, 6);
  // The pointer-and-size constructor makes a view. It reads the given bytes, Write returns 0,
  // WriteBuffer throws, and the source array stays unchanged.
  EXPECT_TRUE(view.IsView());
  char buffer[4] = {};
  view.ReadBuffer(buffer, 3);
  EXPECT_EQ(std::string(buffer, 3), "abc");
  EXPECT_EQ(view.Write("x", 1), 0);
  EXPECT_THROW(view.WriteBuffer("x", 1), EWriteError);
  EXPECT_EQ(text[3], 'd');
}

TEST(FileStream, ReadsWritesAndSeeks) {
  TTempFolder folder;
  {
    // SetSize(8) cuts off the last two of the ten bytes. The inner scope closes the file before it
    // is reopened for reading.
    TFileStream out(folder.File("data.bin"), faCreate);
    out.WriteBuffer("0123456789", 10);
    out.SetSize(8);
  }
  TFileStream in(folder.File("data.bin"), faRead);
  EXPECT_EQ(in.Size(), 8);
  // Reading from 8 - 3 = 5 leaves three bytes, so an 8-byte read returns 3.
  in.Seek(-3, soEnd);
  char buffer[8] = {};
  EXPECT_EQ(in.Read(buffer, 8), 3);
  EXPECT_EQ(std::string(buffer, 3), "567");
  EXPECT_THROW(in.WriteBuffer("x", 1), EInOutError); // opened read-only
}

TEST(FileStream, OpenFailureNamesFullPathAndReason) {
  TTempFolder folder;
  try {
    TFileStream stream(folder.File("missing.lmc"), faRead);
    FAIL() << "no exception";
  } catch (const EFOpenError& error) {
    // The message holds the full path followed by the system's reason text.
    EXPECT_EQ(error.Message(), "Datei " + folder.File("missing.lmc") +
                                   " kann nicht geöffnet werden. Das System kann die "
                                   "angegebene Datei nicht finden");
  }
  try {
    TFileStream stream(folder.Path(), faRead);
    FAIL() << "a folder opened as a file";
  } catch (const EFOpenError& error) {
    // For a folder opened as a file, only the reason part of the message is checked.
    EXPECT_NE(error.Message().find("Zugriff verweigert"), NarrowString::npos);
  }
}

// The old file stays whole until the new one is: only Close puts the new text in its place,
// and nothing else is left in the folder.
TEST(TextFile, ReplacesTheOldFileOnlyWhenClosed) {
  TTempFolder folder;
  folder.WriteFile("out.adr", "old content that must go");
  TTextFile file(folder.File("out.adr"));
  file.WriteLine("first");
  const NarrowString large(40000, 'x'); // larger than the buffer
  file.Write(large);
  file.WriteLine("");
  file.Flush();
  // Even after Flush, the original file still reads unchanged; the new text appears only at Close.
  EXPECT_EQ(folder.ReadFile("out.adr"), "old content that must go");
  file.Close();
  EXPECT_FALSE(file.IsOpen());
  // Each line ends in CR LF.
  EXPECT_EQ(folder.ReadFile("out.adr"), "first\r\n" + large + "\r\n");
  EXPECT_EQ(folder.Names(), std::vector<NarrowString>{"out.adr"});
  // A closed file refuses further writes with EInOutError.
  EXPECT_THROW(file.Write("late"), EInOutError);
}

TEST(TextFile, AFileNotClosedLeavesTheOldOneAndNothingElse) {
  TTempFolder folder;
  folder.WriteFile("kept.adr", "kept\r\n");
  try {
    // The exception destroys both files without Close. The existing file keeps its content even
    // after 100000 bytes were written, more than the buffer holds, and the new file never appears.
    TTextFile kept(folder.File("kept.adr"));
    TTextFile added(folder.File("new.adr"));
    kept.Write(NarrowString(100000, 'k'));
    added.WriteLine("never complete");
    throw EConvertError("something else failed");
  } catch (const EConvertError&) {
  }
  EXPECT_EQ(folder.ReadFile("kept.adr"), "kept\r\n");
  EXPECT_EQ(folder.Names(), std::vector<NarrowString>{"kept.adr"});
}

TEST(TextFile, FailuresRaiseInOutErrorsThatNameTheFile) {
  TTempFolder folder;
  // The parent folder does not exist, so the open fails. The message is the path followed by a
  // fixed German reason.
  const NarrowString missingFolder = folder.File("no-folder/out.adr");
  try {
    TTextFile file(missingFolder);
    FAIL() << "no exception";
  } catch (const EInOutError& error) {
    EXPECT_EQ(error.ErrorCode(), 3);
    EXPECT_EQ(error.Message(), missingFolder + ": Ungültiger Dateiname");
  }
  try {
    TTextFile file(folder.Path());
    FAIL() << "no exception";
  } catch (const EInOutError& error) {
    EXPECT_EQ(error.ErrorCode(), 5);
  }
  // Neither failure left a file behind.
  EXPECT_TRUE(folder.Names().empty());
}

} // namespace
} // namespace velmora
