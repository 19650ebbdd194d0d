/*
 * The file functions on POSIX descriptors, each returning 0 or errno as it stands; FileErrorCode
 * turns those into the platform codes afterwards. Interrupted open, read and write calls are
 * retried on EINTR. The one-step replacement is built from FinalFileName, CheckFileWritable,
 * CreateFileBeside, FlushFileToDisk and ReplaceFileBy, the last a rename over the final name
 * followed by a sync of its folder.
 */
#include "runtime/files.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <vector>

// File access through POSIX descriptors.

namespace velmora {

namespace {

// The handle holds an int descriptor widened to intptr_t; this narrows it back for the system
// calls.
int Descriptor(const TFileDescriptor& file) {
  return static_cast<int>(file.Get());
}

} // namespace

int TFileDescriptor::Close() noexcept {
  // An object that is not open gives 0, so Close may run again, as the destructor does after an
  // explicit Close.
  if (!IsOpen()) {
    return 0;
  }
  // The descriptor is gone after close even when it fails (also on EINTR, on Linux).
  const int result = ::close(static_cast<int>(Release()));
  return result == 0 ? 0 : errno;
}

int OpenFile(const NarrowString& fileName, TFileAccess access, TFileDescriptor& file) {
  // O_CLOEXEC keeps the descriptor out of programs this process starts.
  int flags = O_CLOEXEC;
  switch (access) {
  case faRead:
    flags |= O_RDONLY;
    break;
  case faWrite:
    flags |= O_WRONLY;
    break;
  case faReadWrite:
    flags |= O_RDWR;
    break;
  case faCreate:
    flags |= O_RDWR | O_CREAT | O_TRUNC;
    break;
  }
  // A FIFO read from would block the open until another program opens its other end: it
  // opens at once, and a read without a writer finds the end at once. One written to waits
  // for its reader, as a shell's redirection does (without one, the open would fail).
  // Reads and writes block as usual afterwards.
  if (access != faWrite) {
    flags |= O_NONBLOCK;
  }
  int fd;
  do {
    // Mode 0666, reduced by the umask, matters only when faCreate makes a new file.
    fd = ::open(fileName.c_str(), flags, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    return errno;
  }
  // Wrapped at once, so each early return below closes the descriptor.
  TFileDescriptor opened(fd);
  // The non-blocking flag served only the open; clearing it makes later reads and writes block.
  if (const int status = ::fcntl(fd, F_GETFL);
      status < 0 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) {
    return errno;
  }
  struct stat info;
  if (::fstat(fd, &info) != 0) {
    return errno;
  }
  // A read-only open succeeds on a folder, so a folder is caught here and refused with EISDIR,
  // which FileErrorCode maps to 5.
  if (S_ISDIR(info.st_mode)) {
    return EISDIR;
  }
  // file is replaced only on success; after any failure it keeps what it held.
  file = std::move(opened);
  return 0;
}

int ReadFromFile(const TFileDescriptor& file, void* buffer, size_t count, size_t& got) {
  ssize_t result;
  do {
    result = ::read(Descriptor(file), buffer, count);
  } while (result < 0 && errno == EINTR);
  if (result < 0) {
    got = 0;
    return errno;
  }
  got = static_cast<size_t>(result);
  return 0;
}

int WriteToFile(const TFileDescriptor& file, const void* buffer, size_t count) {
  const char* data = static_cast<const char*>(buffer);
  // write may take fewer bytes than asked; the loop moves past each part written until all count
  // bytes are out.
  while (count > 0) {
    const ssize_t result = ::write(Descriptor(file), data, count);
    if (result < 0) {
      if (errno == EINTR) {
        continue;
      }
      return errno;
    }
    // A write that takes nothing would loop for ever, so it counts as an I/O error.
    if (result == 0) {
      return EIO;
    }
    data += result;
    count -= static_cast<size_t>(result);
  }
  return 0;
}

int SeekFile(const TFileDescriptor& file, int64_t offset, TFileOrigin origin, int64_t& position) {
  const int whence = origin == foBeginning ? SEEK_SET : (origin == foCurrent ? SEEK_CUR : SEEK_END);
  const off_t result = ::lseek(Descriptor(file), static_cast<off_t>(offset), whence);
  if (result < 0) {
    // whence is always one of the three valid values, so EINVAL means a position before the start;
    // ESPIPE from a pipe passes through as it is.
    return errno == EINVAL ? kErrorNegativeSeek : errno;
  }
  position = static_cast<int64_t>(result);
  return 0;
}

bool IsSeekableFile(const TFileDescriptor& file) {
  // Only ESPIPE means not seekable; any other lseek failure still gives true.
  return ::lseek(Descriptor(file), 0, SEEK_CUR) >= 0 || errno != ESPIPE;
}

int FileSizeOf(const TFileDescriptor& file, int64_t& size) {
  struct stat info;
  if (::fstat(Descriptor(file), &info) != 0) {
    return errno;
  }
  size = static_cast<int64_t>(info.st_size);
  return 0;
}

int CheckFileStillLinked(const TFileDescriptor& file) {
  struct stat info;
  if (::fstat(Descriptor(file), &info) != 0) {
    return errno;
  }
  // A link count of 0 means every name of the file was removed while it stayed open.
  return info.st_nlink == 0 ? ENOENT : 0;
}

int SetFileSizeTo(const TFileDescriptor& file, int64_t size) {
  return ::ftruncate(Descriptor(file), static_cast<off_t>(size)) == 0 ? 0 : errno;
}

int FileIdentityOf(const NarrowString& fileName, TFileIdentity& identity) {
  struct stat info;
  if (::stat(fileName.c_str(), &info) != 0) {
    return errno;
  }
  // Device and inode together name one file; stat follows links, so a link and its target share an
  // identity.
  identity = {static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino)};
  return 0;
}

int FinalFileName(const NarrowString& fileName, NarrowString& finalName) {
  // As many links as the system itself follows before it calls the chain a loop.
  constexpr int kMaxSymbolicLinks = 40;
  NarrowString path = fileName;
  for (int links = 0; links < kMaxSymbolicLinks; ++links) {
    NarrowString target;
    const int error = ReadSymbolicLink(path, target);
    // EINVAL means path is no link, ENOENT that nothing is there yet; either way path is the name
    // to write.
    if (error == EINVAL || error == ENOENT) {
      finalName = path; // no link, or nothing there yet
      return 0;
    }
    if (error != 0) {
      return error;
    }
    const NarrowString folder = ExtractFileDir(path);
    // An absolute target replaces the path; a relative one is taken from the link's own folder, so
    // "/home/u/a" leading to "b" gives "/home/u/b", and a link without a folder part leads to its
    // target as given.
    if (target.starts_with('/') || folder.empty()) {
      path = target;
    } else {
      // The root "/" is dropped before the join so that no "//" results.
      path = (folder == "/" ? NarrowString() : folder) + "/" + target;
    }
  }
  return ELOOP;
}

bool IsDeviceFile(const NarrowString& fileName) {
  struct stat info;
  return ::stat(fileName.c_str(), &info) == 0 && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode);
}

int CheckFileWritable(const NarrowString& fileName) {
  // Asked of the kernel without opening the file: access lists and a read-only mount count.
  return ::faccessat(AT_FDCWD, fileName.c_str(), W_OK, AT_EACCESS) == 0 ? 0 : errno;
}

int CreateFileBeside(const NarrowString& fileName, NarrowString& newFileName,
                     TFileDescriptor& file) {
  // One counter for the whole process, so threads creating files at once try different names.
  static std::atomic<unsigned> counter{0};
  struct stat existing;
  // Looked up before the new file exists, since its owner and permissions are copied further down.
  const bool replaces = ::stat(fileName.c_str(), &existing) == 0;
  for (int attempt = 0;; ++attempt) {
    newFileName = NameBeside(fileName, static_cast<uint64_t>(::getpid()), counter.fetch_add(1));
    // 0666 and the user's umask, as for any file the program creates.
    const int fd = ::open(newFileName.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
      // A name already taken moves on to the next number, up to 101 tries in all.
      if (errno == EEXIST && attempt < 100) {
        continue;
      }
      const int error = errno;
      // newFileName is empty after any failure, so the caller has nothing to delete.
      newFileName.clear();
      return error;
    }
    file = TFileDescriptor(fd);
    break;
  }
  if (replaces) {
    // The owner can be kept only by a privileged process; the permissions always.
    [[maybe_unused]] const int owned =
        ::fchown(static_cast<int>(file.Get()), existing.st_uid, existing.st_gid);
    // The mask keeps the permission bits with the set-user-ID, set-group-ID and sticky bits,
    // replacing what the umask left; if that fails the new file is closed and removed again.
    if (::fchmod(static_cast<int>(file.Get()), existing.st_mode & 07777) != 0) {
      const int error = errno;
      file.Close();
      ::unlink(newFileName.c_str());
      newFileName.clear();
      return error;
    }
  }
  return 0;
}

int FlushFileToDisk(const TFileDescriptor& file) {
  return ::fsync(Descriptor(file)) == 0 ? 0 : errno;
}

int ReplaceFileBy(const NarrowString& fileName, const NarrowString& newFileName) {
  // rename puts the new file in place in one step: anyone opening fileName finds the old content
  // or the new one, never a mix.
  if (::rename(newFileName.c_str(), fileName.c_str()) != 0) {
    return errno;
  }
  // The new name itself reaches the disk with the folder.
  const NarrowString folder = ExtractFileDir(ExpandFileName(fileName));
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // A folder that cannot be opened or synced does not fail the call, since the rename has already
  // happened.
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
  return 0;
}

int DeleteFileNamed(const NarrowString& fileName) {
  return ::unlink(fileName.c_str()) == 0 ? 0 : errno;
}

int ReadSymbolicLink(const NarrowString& path, NarrowString& target) {
  // Links in /proc report no size, so grow the buffer until the text fits.
  std::vector<char> buffer(256);
  for (;;) {
    // readlink ends the text with no NUL, and a length equal to the buffer size may mean it was
    // cut; only a shorter one is whole, so 256 bytes grow to 512 and so on.
    const ssize_t length = ::readlink(path.c_str(), buffer.data(), buffer.size());
    if (length < 0) {
      return errno;
    }
    if (static_cast<size_t>(length) < buffer.size()) {
      target.assign(buffer.data(), static_cast<size_t>(length));
      return 0;
    }
    buffer.resize(buffer.size() * 2);
  }
}

int FileErrorCode(int error, const NarrowString& fileName) {
  switch (error) {
  case ENOENT: {
    // ENOENT alone does not tell a missing file from a missing folder: for "/no/such/x" with
    // "/no/such" missing the code is 3, otherwise 2.
    const NarrowString folder = ExtractFileDir(ExpandFileName(fileName));
    return DirectoryExists(folder) ? kErrorFileNotFound : kErrorPathNotFound;
  }
  case ENOTDIR:
  case ENAMETOOLONG:
  case ELOOP:
    return kErrorPathNotFound;
  case EMFILE:
  case ENFILE:
    return kErrorTooManyOpenFiles;
  case EACCES:
  case EPERM:
  case EROFS:
  case EISDIR:
    return kErrorAccessDenied;
  case ENOSPC:
  case EDQUOT:
  case EFBIG:
    return kErrorDiskFull;
  case EIO:
    return kErrorDeviceIo;
  default:
    return error;
  }
}

NarrowString ExpandFileName(const NarrowString& fileName) {
  NarrowString path = fileName;
  if (path.empty() || path[0] != '/') {
    std::vector<char> buffer(4096);
    while (!::getcwd(buffer.data(), buffer.size())) {
      // ERANGE means the buffer was too small, and it doubles until past 1 MiB; any other failure
      // gives fileName back unchanged.
      if (errno != ERANGE || buffer.size() > (1u << 20)) {
        return fileName;
      }
      buffer.resize(buffer.size() * 2);
    }
    path = NarrowString(buffer.data()) + "/" + path;
  }
  // The segments are views into path, which outlives them; empty and "." segments drop out, and
  // ".." removes the one before it, never climbing above the root.
  std::vector<std::string_view> segments;
  std::string_view rest(path);
  while (!rest.empty()) {
    const size_t slash = rest.find('/');
    const std::string_view segment = rest.substr(0, slash);
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    if (segment.empty() || segment == ".") {
      continue;
    }
    if (segment == "..") {
      if (!segments.empty()) {
        segments.pop_back();
      }
      continue;
    }
    segments.push_back(segment);
  }
  NarrowString result;
  for (std::string_view segment : segments) {
    result += '/';
    result += segment;
  }
  // With current folder "/home/u", "../a/./b/" becomes "/home/a/b/": a trailing slash of the input
  // is kept, and a path that resolves to nothing, such as "/..", becomes "/".
  if (result.empty() || (fileName.size() > 1 && fileName.back() == '/')) {
    result += '/';
  }
  return result;
}

bool FileExists(const NarrowString& fileName) {
  struct stat info;
  // Anything but a folder counts, devices and pipes too; stat follows links, so a link leading
  // nowhere does not exist.
  return ::stat(fileName.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

bool ForceDirectories(const NarrowString& folder) {
  // An empty name gives false and is never created; an existing folder gives true at once.
  if (folder.empty() || DirectoryExists(folder)) {
    return !folder.empty();
  }
  // Starting at 1 skips the root slash; each prefix is created in turn, "/a/b/c" making "/a",
  // "/a/b", then "/a/b/c", and failures are ignored, since only the final DirectoryExists decides.
  for (size_t slash = folder.find('/', 1); slash != NarrowString::npos;
       slash = folder.find('/', slash + 1)) {
    ::mkdir(folder.substr(0, slash).c_str(), 0777);
  }
  ::mkdir(folder.c_str(), 0777);
  return DirectoryExists(folder);
}

bool DirectoryExists(const NarrowString& fileName) {
  struct stat info;
  return ::stat(fileName.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

} // namespace velmora
