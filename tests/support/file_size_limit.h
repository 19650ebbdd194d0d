#pragma once
// A disk that fills part way, in a test: while the object lives, no file of the process may
// grow beyond the limit (as `ulimit -f`), and a write past it fails with EFBIG instead of
// ending the process. Linux only.

#include <sys/resource.h>

#include <csignal>

namespace velmora::testing {

class TFileSizeLimit {
public:
  explicit TFileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &FSaved);
    FSavedSignal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = FSaved;
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  TFileSizeLimit(const TFileSizeLimit&) = delete;
  TFileSizeLimit& operator=(const TFileSizeLimit&) = delete;
  ~TFileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &FSaved);
    std::signal(SIGXFSZ, FSavedSignal);
  }

private:
  rlimit FSaved{};
  void (*FSavedSignal)(int) = nullptr;
};

} // namespace velmora::testing
