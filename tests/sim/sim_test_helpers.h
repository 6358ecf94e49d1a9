#pragma once
// Helpers of the simulator tests: an independent little Modbus RTU frame builder on the tests'
// own bitwise CRC (support/test_frames.h), so a fault in the shared CRC routine or the
// simulator's framing cannot hide itself, a temporary folder, and the two ways to the simulator
// process: its pseudo-terminal and a TCP connection to one of its gateways.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "../support/sim_process.h"
#include "../support/test_frames.h"

namespace simtest {

using Bytes = std::vector<std::uint8_t>;

using kvl_test::crc_valid;
using kvl_test::with_crc;

inline Bytes read_req(int addr, int start, int count) {
  return with_crc({static_cast<std::uint8_t>(addr), 3, static_cast<std::uint8_t>(start >> 8),
                   static_cast<std::uint8_t>(start), static_cast<std::uint8_t>(count >> 8),
                   static_cast<std::uint8_t>(count)});
}

inline Bytes write_req(int addr, int start, std::vector<int> values) {
  const int n = static_cast<int>(values.size());
  Bytes f{static_cast<std::uint8_t>(addr),       16,
          static_cast<std::uint8_t>(start >> 8), static_cast<std::uint8_t>(start),
          static_cast<std::uint8_t>(n >> 8),     static_cast<std::uint8_t>(n),
          static_cast<std::uint8_t>(2 * n)};
  for (int v : values) {
    f.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
    f.push_back(static_cast<std::uint8_t>(v & 0xFF));
  }
  return with_crc(f);
}

inline Bytes block_req(int addr, std::uint32_t start) {
  return with_crc({static_cast<std::uint8_t>(addr), 200, static_cast<std::uint8_t>(start >> 24),
                   static_cast<std::uint8_t>(start >> 16), static_cast<std::uint8_t>(start >> 8),
                   static_cast<std::uint8_t>(start)});
}

// Word i of a function-3 answer (signed, as the tool decodes it).
inline int word(const Bytes& answer, int i) {
  return static_cast<std::int16_t>((answer[3 + 2 * i] << 8) | answer[4 + 2 * i]);
}
inline unsigned uword(const Bytes& answer, int i) { return (answer[3 + 2 * i] << 8) | answer[4 + 2 * i]; }

// The PDU of an RTU frame (address and CRC taken off).
inline Bytes pdu_of(const Bytes& rtu) { return Bytes(rtu.begin() + 1, rtu.end() - 2); }

// A Modbus TCP request: MBAP header (transaction, protocol 0, length, unit) and the PDU.
inline Bytes mbap(int tid, int unit, const Bytes& pdu) {
  const std::size_t len = pdu.size() + 1;
  Bytes f{
      static_cast<std::uint8_t>(tid >> 8), static_cast<std::uint8_t>(tid), 0, 0, static_cast<std::uint8_t>(len >> 8),
      static_cast<std::uint8_t>(len),      static_cast<std::uint8_t>(unit)};
  for (const std::uint8_t b : pdu) f.push_back(b);  // (an insert here trips g++ 12's -Warray-bounds)
  return f;
}

// The simulator's pseudo-terminal, opened as the tool opens a port.
struct Line {
  int fd = -1;
  explicit Line(const std::string& path) {
    fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd >= 0) {
      termios t{};
      tcgetattr(fd, &t);
      cfmakeraw(&t);
      tcsetattr(fd, TCSANOW, &t);
    }
  }
  ~Line() {
    if (fd >= 0) ::close(fd);
  }
  Line(const Line&) = delete;
  Line& operator=(const Line&) = delete;
  // Sends a request and collects `expect` bytes or whatever came within the time-out.
  Bytes transact(const Bytes& req, std::size_t expect, int timeout_ms = 1000) {
    tcflush(fd, TCIOFLUSH);
    if (::write(fd, req.data(), req.size()) != static_cast<ssize_t>(req.size())) {
      hung_up = errno == EIO;
      return {};
    }
    Bytes got;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (got.size() < expect) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count();
      if (left <= 0) break;
      pollfd p{fd, POLLIN, 0};
      const int rc = ::poll(&p, 1, static_cast<int>(left));
      if (rc <= 0) break;
      if (p.revents & (POLLHUP | POLLERR)) {
        hung_up = true;
        break;
      }
      std::uint8_t buf[512];
      const ssize_t n = ::read(fd, buf, sizeof buf);
      if (n <= 0) {
        hung_up = true;
        break;
      }
      got.insert(got.end(), buf, buf + n);
    }
    return got;
  }
  bool hung_up = false;
};

// A TCP connection to one of the simulator's gateways.
struct TcpLink {
  int fd = -1;
  bool closed = false;  // the gateway closed or reset the connection
  explicit TcpLink(const kvl::test::SimEndpoint& ep) {
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(static_cast<std::uint16_t>(ep.port));
    if (::inet_pton(AF_INET, ep.host.c_str(), &sa.sin_addr) != 1) return;
    fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) {
      ::close(fd);
      fd = -1;
    }
  }
  ~TcpLink() { close(); }
  TcpLink(const TcpLink&) = delete;
  TcpLink& operator=(const TcpLink&) = delete;
  void close() {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
  bool send(const Bytes& b) {
    return fd >= 0 && ::send(fd, b.data(), b.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(b.size());
  }
  // Collects `expect` bytes or whatever came within the time-out (or before the connection closed).
  Bytes receive(std::size_t expect, int timeout_ms = 1000) {
    Bytes got;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (fd >= 0 && got.size() < expect) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count();
      if (left <= 0) break;
      pollfd p{fd, POLLIN, 0};
      const int rc = ::poll(&p, 1, static_cast<int>(left));
      if (rc < 0 && errno == EINTR) continue;
      if (rc <= 0) break;
      std::uint8_t buf[512];
      const ssize_t n = ::read(fd, buf, std::min(sizeof buf, expect - got.size()));
      if (n <= 0) {  // end of the connection, or a reset
        closed = true;
        break;
      }
      got.insert(got.end(), buf, buf + n);
    }
    return got;
  }
  Bytes transact(const Bytes& req, std::size_t expect, int timeout_ms = 1000) {
    if (!send(req)) {
      closed = true;
      return {};
    }
    return receive(expect, timeout_ms);
  }
  // True when the gateway ends the connection within the time-out (whatever it sent before).
  bool closes_within(int timeout_ms) {
    receive(SIZE_MAX, timeout_ms);
    return closed;
  }
};

struct TempDir {
  std::filesystem::path path;
  TempDir() {
    char t[] = "/tmp/kvl_simtest_XXXXXX";
    path = mkdtemp(t);
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
};

}  // namespace simtest
