/*
 * Checks the file layer and narrow text against Windows itself. Read failures report the system's
 * own error codes, and the path helpers handle drive letters, drive-relative paths and UNC paths.
 * Text files keep their old content when another handle or a read-only attribute blocks the
 * replacement. Each test works in its own TTempFolder, so a stray file left by a failed
 * replacement shows up in Names().
 */
#include <gtest/gtest.h>

#include <windows.h>

#include "runtime/exceptions.h"
#include "runtime/files.h"
#include "runtime/strings.h"
#include "runtime/text_file.h"
#include "tests/support/temp_folder.h"

// The file layer and the narrow encoding on Windows: error codes as the system gives them,
// drive paths, the ANSI code page.

namespace velmora {
namespace {

using testing::TTempFolder;

TEST(WindowsFiles, ErrorsAreTheSystemsCodes) {
  TTempFolder folder;
  // Starts non-empty to show that a failed read still leaves the output string empty.
  NarrowString content = "stale";
  // A missing file, a missing parent folder and a folder read as a file each give their own system
  // code.
  EXPECT_EQ(ReadFileContent(folder.File("missing"), content), kErrorFileNotFound);
  EXPECT_EQ(ReadFileContent(folder.File("no-folder\\missing"), content), kErrorPathNotFound);
  EXPECT_EQ(ReadFileContent(folder.Path(), content), kErrorAccessDenied);
  EXPECT_EQ(content, "");
  // A code that is already a system error comes back unchanged.
  EXPECT_EQ(FileErrorCode(kErrorAccessDenied, "x"), kErrorAccessDenied);
  TFileDescriptor file;
  folder.WriteFile("data", "0123");
  ASSERT_EQ(OpenFile(folder.File("data"), faRead, file), 0);
  int64_t position = 0;
  // -1 from the beginning would land before byte 0, so the seek fails instead of moving.
  EXPECT_EQ(SeekFile(file, -1, foBeginning, position), kErrorNegativeSeek);
}

TEST(WindowsFiles, PathsWithDrives) {
  // Each row gives a path with the directory and name the split must yield. A root keeps its
  // delimiter ("C:\\"), a drive-relative path keeps just "C:", and a UNC path splits after the
  // share.
  const struct {
    const char* Path;
    const char* Dir;
    const char* Name;
  } cases[] = {
      {"C:\\a\\b.ini", "C:\\a", "b.ini"},
      {"C:\\b.ini", "C:\\", "b.ini"},
      {"C:b.ini", "C:", "b.ini"},
      {"a/b.ini", "a", "b.ini"},
      {"b.ini", "", "b.ini"},
      {"\\\\server\\share\\x", "\\\\server\\share", "x"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ExtractFileDir(c.Path), c.Dir) << c.Path;
    EXPECT_EQ(ExtractFileName(c.Path), c.Name) << c.Path;
  }
  // Only a dot in the last component counts. The dot in the folder "x.y" is no extension, so a
  // name without one gets the extension appended.
  EXPECT_EQ(ChangeFileExt("C:\\x.y\\velmora.exe", ".INI"), "C:\\x.y\\velmora.INI");
  EXPECT_EQ(ChangeFileExt("C:\\x.y\\velmora", ".INI"), "C:\\x.y\\velmora.INI");
  // A root already ends in a delimiter, so none is added.
  EXPECT_EQ(IncludeTrailingPathDelimiter("C:\\"), "C:\\");
  EXPECT_EQ(IncludeTrailingPathDelimiter("C:\\a"), "C:\\a\\");
  // "." is dropped and ".." removes the folder before it, so a\\.\\b\\.. collapses back to a.
  EXPECT_EQ(ExpandFileName("C:\\a\\.\\b\\..\\c.ini"), "C:\\a\\c.ini");
}

TEST(WindowsFiles, ForceDirectoriesCreatesEveryLevel) {
  TTempFolder folder;
  EXPECT_TRUE(ForceDirectories(folder.File("a\\b/c")));
  EXPECT_TRUE(DirectoryExists(folder.File("a\\b\\c")));
  folder.WriteFile("file", "x");
  EXPECT_FALSE(ForceDirectories(folder.File("file\\sub")));
  EXPECT_TRUE(FileExists(folder.File("file")));
  EXPECT_FALSE(FileExists(folder.File("a")));
}

// Another program that holds the address file open, and a read-only one: the new text
// never takes its place, the old one stays byte for byte and nothing else is left.
TEST(WindowsTextFile, ALockedOrReadOnlyFileKeepsItsContent) {
  TTempFolder folder;
  folder.WriteFile("BUCH.ADR", "old\r\n");
  TTextFile file(folder.File("BUCH.ADR"));
  file.WriteLine("new");
  // Share mode 0 keeps every other handle out. While it is held, both the replacing Close and a
  // new TTextFile on the same path must fail.
  const HANDLE holder = ::CreateFileA(folder.File("BUCH.ADR").c_str(), GENERIC_READ, 0, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  EXPECT_THROW(file.Close(), EInOutError);
  EXPECT_THROW(TTextFile{folder.File("BUCH.ADR")}, EInOutError);
  ::CloseHandle(holder);
  EXPECT_EQ(folder.ReadFile("BUCH.ADR"), "old\r\n");
  EXPECT_EQ(folder.Names(), std::vector<NarrowString>{"BUCH.ADR"});

  // The read-only attribute alone, with no other handle open, is enough to make opening for
  // replacement fail with access denied.
  ASSERT_TRUE(::SetFileAttributesA(folder.File("BUCH.ADR").c_str(), FILE_ATTRIBUTE_READONLY));
  try {
    TTextFile readOnly(folder.File("BUCH.ADR"));
    ADD_FAILURE() << "a read-only file opened for replacing";
  } catch (const EInOutError& error) {
    EXPECT_EQ(error.ErrorCode(), kErrorAccessDenied);
  }
  ::SetFileAttributesA(folder.File("BUCH.ADR").c_str(), FILE_ATTRIBUTE_NORMAL);
  // With the attribute cleared, the same path is replaced normally, so the earlier refusals came
  // from the lock and the attribute.
  TTextFile replacing(folder.File("BUCH.ADR"));
  replacing.WriteLine("new");
  replacing.Close();
  EXPECT_EQ(folder.ReadFile("BUCH.ADR"), "new\r\n");
  EXPECT_EQ(folder.Names(), std::vector<NarrowString>{"BUCH.ADR"});
}

TEST(WindowsNarrowStrings, AreTheAnsiCodePage) {
  // Conversion in both directions goes through the ANSI code page, with one byte per character for
  // these letters.
  EXPECT_EQ(WideToNarrow(u"J\u00F6rg \u20AC"), "J\xF6rg \x80");
  EXPECT_EQ(NarrowToWide("J\xF6rg \x80"), u"J\u00F6rg \u20AC");
  // Characters the code page lacks become "?", never a look-alike.
  EXPECT_EQ(WideToNarrow(u"\u0141ukasz \U0001F600"), "?ukasz ?");
}

} // namespace
} // namespace velmora
