#pragma once
// Loopback TCP ports in a known state, for the tests of network ports: one where nobody listens
// (a connect is refused), one that listens but never accepts, and one whose queue of connections
// is full (a connect hangs until its time-out). Each holds its port for its lifetime, so nobody
// else takes it meanwhile. Header only.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kvl_test {

// Bound to a free port of 127.0.0.1, not listening: a connect to it is refused.
class deaf_tcp_port {
 public:
  deaf_tcp_port() {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof sa;
    if (fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0 &&
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&sa), &len) == 0)
      port_ = ntohs(sa.sin_port);
  }
  ~deaf_tcp_port() {
    if (fd_ >= 0) ::close(fd_);
  }
  deaf_tcp_port(const deaf_tcp_port&) = delete;
  deaf_tcp_port& operator=(const deaf_tcp_port&) = delete;
  // 0 when no port could be had.
  int port() const { return port_; }

 protected:
  int fd_ = -1;
  int port_ = 0;
};

// Listening, never accepting: connects complete in its queue (up to `backlog` of them).
class listening_tcp_port : public deaf_tcp_port {
 public:
  explicit listening_tcp_port(int backlog = 4) {
    if (port_ != 0 && ::listen(fd_, backlog) != 0) port_ = 0;
  }
  // True when a connection waits in the queue.
  bool connection_waiting() const {
    pollfd p{fd_, POLLIN, 0};
    return ::poll(&p, 1, 0) > 0;
  }
};

// Listening with a queue of one that one connection of its own fills: the system drops further
// connection requests, so a connect to it hangs until the connecting side gives up.
class full_tcp_port : public listening_tcp_port {
 public:
  full_tcp_port() : listening_tcp_port(0) {
    filler_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    sa.sin_port = htons(static_cast<unsigned short>(port_));
    if (port_ == 0 || filler_ < 0 || ::connect(filler_, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) port_ = 0;
  }
  ~full_tcp_port() {
    if (filler_ >= 0) ::close(filler_);
  }

 private:
  int filler_ = -1;
};

}  // namespace kvl_test
