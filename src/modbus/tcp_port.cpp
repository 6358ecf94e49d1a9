// The TCP connection as a byte port: resolving and connecting within the connect time-out, why a
// connect failed, and the bytes going in and out.
#include "modbus/tcp_port.h"

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <memory>

#include "modbus/fd_wait.h"
#include "modbus/termios_port.h"  // baud_tab

namespace kvl {

namespace {

// How long a write waits for room in the send buffer before it gives up without writing.
constexpr int kRoomWaitMs = 10;
// A purge reads at most this much; a far end that sends faster than that is read away by the
// next request's purge, or its bytes are judged by the framing.
constexpr int kMaxPurgeBytes = 65536;

port_fault fault_of_connect_errno(int err) {
  switch (err) {
    case ECONNREFUSED:
    case ECONNRESET:  // taken, then reset at once: a gateway that serves one client at a time
    case ECONNABORTED:
      return port_fault::refused;
    case ETIMEDOUT:
    case EHOSTUNREACH:
    case ENETUNREACH:
    case EHOSTDOWN:
    case ENETDOWN:
      return port_fault::unreachable;
    case EACCES:
    case EPERM:
      return port_fault::permission;
    default:
      return port_fault::other;
  }
}

// The error a socket holds (SO_ERROR), or `otherwise` when it holds none.
int socket_error(int fd, int otherwise) {
  int err = 0;
  socklen_t len = sizeof err;
  if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0) return errno;
  return err != 0 ? err : otherwise;
}

// One address: a non-blocking connect that waits until deadline_us. The descriptor, or -1 with
// the error number in err.
int connect_one(const addrinfo& ai, long long deadline_us, int& err) {
  const int fd = ::socket(ai.ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    err = errno;
    return -1;
  }
  err = 0;
  if (::connect(fd, ai.ai_addr, ai.ai_addrlen) != 0) {
    err = errno;
    if (err == EINPROGRESS || err == EINTR) {
      err = ETIMEDOUT;
      for (;;) {
        const long long now = monotonic_us();
        if (now >= deadline_us) break;
        pollfd p{fd, POLLOUT, 0};
        const timespec ts = poll_timeout(now, deadline_us);
        const int r = ::ppoll(&p, 1, &ts, nullptr);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) {
          err = errno;
          break;
        }
        if (r == 0) continue;  // the loop re-checks the deadline
        err = socket_error(fd, 0);
        break;
      }
    }
  }
  if (err != 0) {
    ::close(fd);
    return -1;
  }
  // Requests are small and each waits for its answer: no batching of small segments.
  const int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  return fd;
}

struct addrinfo_free {
  void operator()(addrinfo* ai) const { ::freeaddrinfo(ai); }
};

}  // namespace

int net_answer_timeout_ms(int sent, int expected, int baud_idx, int answer_ms) {
  const int base = answer_ms > 0 ? answer_ms : 0;
  if (baud_idx < 0 || baud_idx > max_baud_idx) return base;
  const long long chars = static_cast<long long>(sent > 0 ? sent : 0) + (expected > 0 ? expected : 0);
  const long long baud = baud_tab[static_cast<std::size_t>(baud_idx)];
  return base + static_cast<int>((chars * kCharBits * 1000 + baud - 1) / baud);
}

tcp_port::~tcp_port() { close(); }

void tcp_port::fail(port_fault f, int err) {
  fault_ = f;
  fault_errno_ = err;
  last_err_ = err;
}

bool tcp_port::open(const std::string& host, int port, int baud_idx) {
  host_ = host;
  port_ = port;
  baud_idx_ = baud_idx;
  return open();
}

bool tcp_port::open() {
  close();
  if (host_.empty() || port_ < 1 || port_ > 65535) {
    fail(port_fault::no_device, EINVAL);
    return false;
  }
  const long long deadline = monotonic_us() + 1000LL * (timeouts_.connect_ms > 0 ? timeouts_.connect_ms : 0);
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_NUMERICSERV;
  addrinfo* found = nullptr;
  const int gai = ::getaddrinfo(host_.c_str(), std::to_string(port_).c_str(), &hints, &found);
  const std::unique_ptr<addrinfo, addrinfo_free> list(found);
  if (gai != 0) {
    switch (gai) {
      case EAI_NONAME:
      case EAI_AGAIN:
      case EAI_FAIL:
#ifdef EAI_NODATA
      case EAI_NODATA:
#endif
        fail(port_fault::unknown_host, 0);
        break;
      case EAI_SYSTEM:
        fail(port_fault::other, errno);
        break;
      default:
        fail(port_fault::other, EINVAL);
        break;
    }
    return false;
  }
  // The addresses in the order the resolver gives them; the last one's error tells why.
  int err = ETIMEDOUT;
  for (const addrinfo* ai = list.get(); ai != nullptr; ai = ai->ai_next) {
    if (monotonic_us() >= deadline) {
      err = ETIMEDOUT;
      break;
    }
    fd_ = connect_one(*ai, deadline, err);
    if (fd_ >= 0) break;
  }
  if (fd_ < 0) {
    fail(fault_of_connect_errno(err), err);
    return false;
  }
  fault_ = port_fault::none;
  fault_errno_ = 0;
  return true;
}

void tcp_port::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

port_write tcp_port::write(std::span<const std::uint8_t> data) {
  if (fd_ < 0) {
    last_err_ = EBADF;
    return port_write::refused;
  }
  // Room for the first byte: a send buffer that stays full means the far end reads nothing.
  for (;;) {
    pollfd p{fd_, POLLOUT, 0};
    const int r = ::poll(&p, 1, kRoomWaitMs);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) {
      last_err_ = errno;
      return port_write::refused;
    }
    if (r == 0) {
      last_err_ = EAGAIN;
      return port_write::no_room;
    }
    if ((p.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) {
      last_err_ = socket_error(fd_, EPIPE);
      return port_write::refused;
    }
    break;
  }
  const long long deadline = monotonic_us() + 1000LL * (timeouts_.answer_ms > 0 ? timeouts_.answer_ms : 0);
  std::size_t done = 0;
  while (done < data.size()) {
    const ssize_t w = ::send(fd_, data.data() + done, data.size() - done, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (w > 0) {
      done += static_cast<std::size_t>(w);
      continue;
    }
    if (w < 0 && errno == EINTR) continue;
    if (w < 0 && errno == EAGAIN) {
      const long long now = monotonic_us();
      if (now >= deadline) {
        last_err_ = EAGAIN;
        return port_write::refused;
      }
      pollfd p{fd_, POLLOUT, 0};
      const timespec ts = poll_timeout(now, deadline);
      if (::ppoll(&p, 1, &ts, nullptr) < 0 && errno != EINTR) {
        last_err_ = errno;
        return port_write::refused;
      }
      continue;
    }
    last_err_ = w < 0 ? errno : EIO;
    return port_write::refused;
  }
  return port_write::ok;
}

port_wake tcp_port::wait_readable(long long now_us, long long deadline_us) {
  if (fd_ < 0) return {port_wait::lost, now_us};
  const fd_wake w = wait_fd(fd_, POLLIN | POLLRDHUP, now_us, deadline_us);
  if (w.err != 0) {
    last_err_ = w.err;
    return {port_wait::lost, w.at_us};
  }
  if (w.revents == 0) return {port_wait::timeout, w.at_us};
  // What came before the end of the stream is still read; the end itself is lost.
  int waiting = 0;
  if ((w.revents & POLLIN) != 0 && ::ioctl(fd_, FIONREAD, &waiting) == 0 && waiting > 0)
    return {port_wait::readable, w.at_us};
  last_err_ = socket_error(fd_, EPIPE);
  return {port_wait::lost, w.at_us};
}

int tcp_port::read(std::span<std::uint8_t> buf) {
  if (fd_ < 0) {
    last_err_ = EBADF;
    return -1;
  }
  if (buf.empty()) return 0;
  for (;;) {
    const ssize_t n = ::recv(fd_, buf.data(), buf.size(), MSG_DONTWAIT);
    if (n > 0) return static_cast<int>(n);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) return 0;
    last_err_ = n < 0 ? errno : EPIPE;  // 0: the far end has ended the stream
    return -1;
  }
}

bool tcp_port::purge() {
  std::array<std::uint8_t, 512> junk{};
  for (int total = 0; total < kMaxPurgeBytes;) {
    const int n = read(junk);
    if (n < 0) return false;
    if (n == 0) return true;
    total += n;
  }
  return true;
}

}  // namespace kvl
