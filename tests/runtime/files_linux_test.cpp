#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "runtime/exceptions.h"
#include "runtime/files.h"
#include "runtime/text_file.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/temp_folder.h"
#include "tests/support/unprivileged_child.h"

// The file layer on Linux: errno values and their mapping, POSIX paths, devices.

namespace velmora {
namespace {

using testing::TTempFolder;

TEST(FileErrors, MapErrnoToPlatformCodes) {
  TTempFolder folder;
  EXPECT_EQ(FileErrorCode(ENOENT, folder.File("missing")), kErrorFileNotFound);
  EXPECT_EQ(FileErrorCode(ENOENT, folder.File("no-folder/missing")), kErrorPathNotFound);
  EXPECT_EQ(FileErrorCode(ENOTDIR, "x"), kErrorPathNotFound);
  EXPECT_EQ(FileErrorCode(ENAMETOOLONG, "x"), kErrorPathNotFound);
  EXPECT_EQ(FileErrorCode(ELOOP, "x"), kErrorPathNotFound);
  EXPECT_EQ(FileErrorCode(EMFILE, "x"), kErrorTooManyOpenFiles);
  EXPECT_EQ(FileErrorCode(EROFS, "x"), kErrorAccessDenied);
  EXPECT_EQ(FileErrorCode(EACCES, "x"), kErrorAccessDenied);
  EXPECT_EQ(FileErrorCode(EISDIR, "x"), kErrorAccessDenied);
  EXPECT_EQ(FileErrorCode(ENOSPC, "x"), kErrorDiskFull);
  EXPECT_EQ(FileErrorCode(EDQUOT, "x"), kErrorDiskFull);
  EXPECT_EQ(FileErrorCode(EFBIG, "x"), kErrorDiskFull);
  EXPECT_EQ(FileErrorCode(EIO, "x"), kErrorDeviceIo);
}

TEST(FileContent, ReadsWholeFilesAndReportsEveryFailure) {
  TTempFolder folder;
  const NarrowString big(200000, 'x'); // more than one buffer
  folder.WriteFile("big", big);
  NarrowString content = "stale";
  EXPECT_EQ(ReadFileContent(folder.File("big"), content), 0);
  EXPECT_EQ(content, big);
  EXPECT_EQ(ReadFileContent(folder.File("missing"), content), ENOENT);
  EXPECT_EQ(ReadFileContent(folder.Path(), content), EISDIR);
  // Linux: this file opens, but reading it at offset 0 fails. A failed read is a failure,
  // not an empty file.
  if (::access("/proc/self/mem", R_OK) == 0) {
    EXPECT_EQ(ReadFileContent("/proc/self/mem", content), EIO);
    EXPECT_EQ(content, "");
  }
}

TEST(FileNames, ExpandAgainstTheCurrentFolder) {
  char cwd[4096];
  ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
  EXPECT_EQ(ExpandFileName("/a/./b/../c"), "/a/c");
  EXPECT_EQ(ExpandFileName("/.."), "/");
  EXPECT_EQ(ExpandFileName("x.lmc"), NarrowString(cwd == NarrowString("/") ? "" : cwd) + "/x.lmc");
  EXPECT_EQ(ExtractFileDir("/a/b.ini"), "/a");
  EXPECT_EQ(ExtractFileDir("/b.ini"), "/");
  EXPECT_EQ(ExtractFileDir("b.ini"), "");
}

// A device is written directly: there is no old content to keep.
TEST(TextFile, FullDiskFailsOnFlushAndOnClose) {
  if (::access("/dev/full", W_OK) != 0) {
    GTEST_SKIP() << "/dev/full is not available";
  }
  {
    TTextFile file("/dev/full");
    file.WriteLine("line"); // still in the buffer
    try {
      file.Close();
      FAIL() << "a failed close reported success";
    } catch (const EInOutError& error) {
      EXPECT_EQ(error.ErrorCode(), 101);
      EXPECT_STREQ(error.what(), "/dev/full: Zu wenig Speicherplatz");
    }
    // A file that failed is never taken for written.
    EXPECT_THROW(file.Close(), EInOutError);
  }
  TTextFile file("/dev/full");
  file.Write("x");
  EXPECT_THROW(file.Flush(), EInOutError);
}

// A disk that fills while the new text is written: the old file keeps every byte and its
// permissions, and no piece of the new one stays; a file that did not exist is not made.
TEST(TextFile, AWriteThatFailsPartWayLeavesTheOldFile) {
  TTempFolder folder;
  const NarrowString old = "1;entry;Old;030 1;1;0;;;;0;;;;\r\n";
  folder.WriteFile("BUCH.ADR", old);
  ASSERT_EQ(::chmod(folder.File("BUCH.ADR").c_str(), 0640), 0);
  for (const char* name : {"BUCH.ADR", "NEW.ADR"}) {
    try {
      const testing::TFileSizeLimit limit(64 * 1024);
      TTextFile file(folder.File(name));
      for (int i = 0; i < 10000; ++i) {
        file.WriteLine("2;entry;New;030 2;2;0;;;;0;;;;");
      }
      file.Close();
      ADD_FAILURE() << name << ": a file beyond the limit reported as written";
    } catch (const EInOutError& error) {
      EXPECT_EQ(error.ErrorCode(), kErrorDiskFull) << name;
      EXPECT_EQ(error.Message(), folder.File(name) + ": Zu wenig Speicherplatz");
    }
  }
  EXPECT_EQ(folder.ReadFile("BUCH.ADR"), old);
  EXPECT_EQ(folder.Names(), std::vector<NarrowString>{"BUCH.ADR"});

  TTextFile file(folder.File("BUCH.ADR"));
  file.WriteLine("replaced");
  file.Close();
  struct stat info;
  ASSERT_EQ(::stat(folder.File("BUCH.ADR").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
}

// What its owner made read-only is not replaced, though its folder would allow it; a
// writable file in a folder that takes no new file is refused too, and the message names the
// folder, which is what stands in the way.
TEST(TextFile, AReadOnlyFileOrFolderIsRefused) {
  TTempFolder folder;
  folder.WriteFile("BUCH.ADR", "kept");
  ASSERT_EQ(::chmod(folder.File("BUCH.ADR").c_str(), 0444), 0);
  ASSERT_TRUE(ForceDirectories(folder.File("locked")));
  folder.WriteFile("locked/BUCH.ADR", "kept");
  EXPECT_TRUE(testing::RunWithoutSuperuserRights(folder.Path(), [&] {
    ASSERT_EQ(::chmod(folder.File("locked").c_str(), 0555), 0);
    for (const char* name : {"BUCH.ADR", "locked/BUCH.ADR"}) {
      try {
        TTextFile file(folder.File(name));
        ADD_FAILURE() << name << " opened for replacing";
      } catch (const EInOutError& error) {
        EXPECT_EQ(error.ErrorCode(), kErrorAccessDenied);
        const NarrowString named = name[0] == 'l' ? folder.File("locked") : folder.File(name);
        EXPECT_EQ(error.Message(), named + ": Dateizugriff verweigert");
      }
      EXPECT_EQ(folder.ReadFile(name), "kept");
    }
    EXPECT_EQ(folder.Names("locked"), std::vector<NarrowString>{"BUCH.ADR"});
    ::chmod(folder.File("locked").c_str(), 0755);
  }));
}

// A pipe (/dev/stdout of a pipeline, here /dev/fd/N), and a FIFO whose reader comes after
// the writer opened it, take the text as it stands; a name as long as a file name may be
// leaves no room for the new file's own ending, which is cut, not refused.
TEST(TextFile, PipesAndLongNamesAreWritten) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  {
    TTextFile file("/dev/fd/" + std::to_string(ends[1]));
    file.WriteLine("piped");
    file.Close();
  }
  ::close(ends[1]);
  char piped[16] = {};
  EXPECT_EQ(::read(ends[0], piped, sizeof piped), 7);
  EXPECT_STREQ(piped, "piped\r\n");
  ::close(ends[0]);

  TTempFolder folder;
  ASSERT_EQ(::mkfifo(folder.File("fifo").c_str(), 0600), 0);
  NarrowString read;
  std::thread reader([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    read = folder.ReadFile("fifo");
  });
  TTextFile fifo(folder.File("fifo"));
  fifo.WriteLine("through the FIFO");
  fifo.Close();
  reader.join();
  EXPECT_EQ(read, "through the FIFO\r\n");

  const NarrowString longName(250, 'n');
  TTextFile named(folder.File(longName));
  named.WriteLine("long");
  named.Close();
  EXPECT_EQ(folder.ReadFile(longName), "long\r\n");
  EXPECT_EQ(folder.Names(), (std::vector<NarrowString>{"fifo", longName}));
}

} // namespace
} // namespace velmora
