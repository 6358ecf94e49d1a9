#pragma once
// A pseudo-terminal of the test's own that nobody answers on: its slave side is a device file
// that opens like a serial line. Closed with the object.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

namespace kvl::test {

class silent_pty {
 public:
  silent_pty() {
    fd_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd_ >= 0 && ::grantpt(fd_) == 0 && ::unlockpt(fd_) == 0) path_ = ::ptsname(fd_);
  }
  ~silent_pty() {
    if (fd_ >= 0) ::close(fd_);
  }
  silent_pty(const silent_pty&) = delete;
  silent_pty& operator=(const silent_pty&) = delete;
  // The slave side's device file; empty when no pseudo-terminal could be made.
  const std::string& path() const { return path_; }

 private:
  int fd_ = -1;
  std::string path_;
};

}  // namespace kvl::test
