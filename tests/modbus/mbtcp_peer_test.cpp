// TModbSerial over "mbtcp:HOST:PORT" against a Modbus TCP peer in this test, on real sockets: the
// MBAP header of each request, and which answers are taken: only the one with the request's
// transaction id and unit id; late answers are skipped, a gateway's exception is no device's
// answer, a broken header ends the exchange and the next one connects again.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "modbus/serial_io.h"
#include "test_frames.h"

using kvl::TModbSerial;
using kvl::transaction_result;

namespace {

using frame_bytes = std::vector<std::uint8_t>;

frame_bytes mbap_frame(int tid, int unit, const frame_bytes& pdu) {
  const std::size_t len = pdu.size() + 1;
  frame_bytes f{
      static_cast<std::uint8_t>(tid >> 8), static_cast<std::uint8_t>(tid), 0, 0, static_cast<std::uint8_t>(len >> 8),
      static_cast<std::uint8_t>(len),      static_cast<std::uint8_t>(unit)};
  for (const std::uint8_t b : pdu) f.push_back(b);
  return f;
}
int tid_of(const frame_bytes& f) { return f[0] << 8 | f[1]; }
// The unit of a frame: what follows the 7-byte header (nothing when the frame is shorter).
frame_bytes pdu_of(const frame_bytes& f) {
  if (f.size() <= 7) return {};
  return frame_bytes(f.begin() + 7, f.end());
}

// What the peer does with one request.
struct peer_reply {
  std::vector<frame_bytes> chunks;  // sent in order, with `gap` between them
  std::chrono::milliseconds gap{0};
  bool close = false;  // then closes the connection
};

// A Modbus TCP gateway with well-behaved devices at every unit id, on a loopback port; one
// connection at a time (a new one replaces the one before). A handler can answer instead.
class mbtcp_peer {
 public:
  using handler = std::function<peer_reply(const frame_bytes& request, mbtcp_peer& peer)>;

  explicit mbtcp_peer(int family = AF_INET) {
    regs_.fill(0);
    listen_fd_ = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_storage ss{};
    socklen_t len = 0;
    if (family == AF_INET6) {
      auto* sa = reinterpret_cast<sockaddr_in6*>(&ss);
      sa->sin6_family = AF_INET6;
      sa->sin6_addr = in6addr_loopback;
      len = sizeof *sa;
    } else {
      auto* sa = reinterpret_cast<sockaddr_in*>(&ss);
      sa->sin_family = AF_INET;
      sa->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      len = sizeof *sa;
    }
    if (listen_fd_ < 0 || ::bind(listen_fd_, reinterpret_cast<sockaddr*>(&ss), len) != 0 ||
        ::listen(listen_fd_, 4) != 0 || ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&ss), &len) != 0)
      return;
    port_ = ntohs(family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&ss)->sin6_port
                                     : reinterpret_cast<sockaddr_in*>(&ss)->sin_port);
    thread_ = std::thread([this] { run(); });
  }
  ~mbtcp_peer() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (conn_fd_ >= 0) ::close(conn_fd_);
    if (listen_fd_ >= 0) ::close(listen_fd_);
  }
  mbtcp_peer(const mbtcp_peer&) = delete;
  mbtcp_peer& operator=(const mbtcp_peer&) = delete;

  // 0 when the peer could not listen.
  int port() const { return port_; }
  void set_handler(handler h) {
    std::lock_guard<std::mutex> l(mu_);
    handler_ = std::move(h);
  }
  void set_reg(int a, std::uint16_t v) {
    std::lock_guard<std::mutex> l(mu_);
    regs_[static_cast<std::size_t>(a)] = v;
  }
  std::vector<frame_bytes> requests() const {
    std::lock_guard<std::mutex> l(mu_);
    return requests_;
  }
  int connections() const { return connections_; }

  // The answer of a well-behaved device behind the gateway (called with the lock held, from a
  // handler).
  frame_bytes device_answer(const frame_bytes& request) {
    if (request.size() < 8) return {};
    frame_bytes rtu{request[6]};
    for (const std::uint8_t b : pdu_of(request)) rtu.push_back(b);
    const frame_bytes a = kvl_test::standard_answer(kvl_test::with_crc(rtu), regs_);
    if (a.size() < 3) return {};  // no answer to a request too short for what it asks
    const frame_bytes pdu(a.begin() + 1, a.end() - 2);  // without address and CRC
    return mbap_frame(tid_of(request), request[6], pdu);
  }

 private:
  void drop_connection() {
    if (conn_fd_ >= 0) ::close(conn_fd_);
    conn_fd_ = -1;
    buf_.clear();
  }
  void run() {
    while (!stop_) {
      pollfd p[2] = {{listen_fd_, POLLIN, 0}, {conn_fd_, POLLIN, 0}};
      if (::poll(p, conn_fd_ >= 0 ? 2 : 1, 5) <= 0) continue;
      if ((p[0].revents & POLLIN) != 0) {
        const int c = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (c >= 0) {
          drop_connection();
          conn_fd_ = c;
          ++connections_;
        }
        continue;
      }
      if (conn_fd_ < 0 || p[1].revents == 0) continue;
      std::uint8_t tmp[1024];
      const ssize_t n = ::recv(conn_fd_, tmp, sizeof tmp, 0);
      if (n <= 0) {
        drop_connection();
        continue;
      }
      buf_.insert(buf_.end(), tmp, tmp + n);
      while (buf_.size() >= 7 && buf_.size() >= 6u + (buf_[4] << 8 | buf_[5])) {
        const auto len = static_cast<std::ptrdiff_t>(6 + (buf_[4] << 8 | buf_[5]));
        const frame_bytes q(buf_.begin(), buf_.begin() + len);
        buf_.erase(buf_.begin(), buf_.begin() + len);
        peer_reply r;
        {
          std::lock_guard<std::mutex> l(mu_);
          requests_.push_back(q);
          r = handler_ ? handler_(q, *this) : peer_reply{{device_answer(q)}};
        }
        for (std::size_t i = 0; i < r.chunks.size(); ++i) {
          if (i > 0) std::this_thread::sleep_for(r.gap);
          (void)!::send(conn_fd_, r.chunks[i].data(), r.chunks[i].size(), MSG_NOSIGNAL);
        }
        if (r.close) {
          drop_connection();
          break;
        }
      }
    }
  }

  int listen_fd_ = -1;
  int port_ = 0;
  int conn_fd_ = -1;  // the peer thread's alone
  frame_bytes buf_;
  mutable std::mutex mu_;
  handler handler_;
  std::vector<frame_bytes> requests_;
  kvl_test::test_registers regs_{};
  std::atomic<int> connections_{0};
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// The master connected to the peer; a short answer time-out for the cases that wait it out.
struct peer_master {
  explicit peer_master(const mbtcp_peer& peer, const std::string& host = "127.0.0.1") {
    m.set_network_timeouts({.connect_ms = 3000, .answer_ms = 500});
    const std::string name = "mbtcp:" + host + ":" + std::to_string(peer.port());
    EXPECT_TRUE(m.Open_Com(m.network_port_number(name), 2, kvl::parity_even))
        << name << ": " << kvl::port_fault_name(m.last_port_fault());
  }
  TModbSerial m;
};

}  // namespace

// Each request: the next transaction id, protocol id 0, the length of unit id and unit, the
// unit id = the device address (its low byte), then the unit as the serial line has it.
TEST(ModbusTcp, RequestsCarryTheMbapHeader) {
  mbtcp_peer peer;
  ASSERT_GT(peer.port(), 0);
  peer.set_reg(0, 0x8001);
  peer_master pm(peer);
  TModbSerial& m = pm.m;
  std::array<std::int32_t, 128> tab{};
  const std::int32_t values[] = {-1, 0x1234, 0x17FFF};
  struct tc {
    const char* what;
    std::function<int()> call;
    int unit;
    frame_bytes pdu;
  };
  const tc cases[] = {
      {"read 1 at 0", [&] { return m.get_mod_regs(1, 0, 1, tab.data()); }, 1, {3, 0, 0, 0, 1}},
      {"read 125 at 1000, address above 255 keeps its low byte",
       [&] { return m.get_mod_regs(0x105, 1000, 125, tab.data()); },
       5,
       {3, 0x03, 0xE8, 0, 0x7D}},
      {"write 3 at 2000, low 16 bits only",
       [&] { return m.set_mod_regs(247, 2000, 3, values); },
       247,
       {16, 0x07, 0xD0, 0, 3, 6, 0xFF, 0xFF, 0x12, 0x34, 0x7F, 0xFF}},
      {"block read from 0x12345678 (function 200 as it is)",
       [&] { return m.get_mod_mmc(1, 0x12345678, tab.data()); },
       1,
       {200, 0x12, 0x34, 0x56, 0x78}},
  };
  int tid = -1;
  for (const tc& c : cases) {
    SCOPED_TRACE(c.what);
    const std::size_t before = peer.requests().size();
    ASSERT_EQ(c.call(), 0) << kvl::result_name(m.last_result());
    const auto reqs = peer.requests();
    ASSERT_EQ(reqs.size(), before + 1);
    const frame_bytes& q = reqs.back();
    if (tid >= 0) {
      EXPECT_EQ(tid_of(q), (tid + 1) & 0xFFFF) << "transaction id not the next one";
    }
    tid = tid_of(q);
    EXPECT_EQ(q, mbap_frame(tid, c.unit, c.pdu));
    EXPECT_EQ(m.chars_sent(), static_cast<int>(q.size()));
  }
  // The words of an answer come out sign-extended, as over the serial line.
  ASSERT_EQ(m.get_mod_regs(1, 0, 1, tab.data()), 0);
  EXPECT_EQ(tab[0], -32767);
  EXPECT_EQ(peer.connections(), 1);
}

// Which answer is taken, which is read away, and what ends the exchange; after each case the
// next transaction goes through, on a new connection where the stream could not be trusted.
TEST(ModbusTcp, OnlyTheAnswerWithTheRequestsHeaderIsTaken) {
  mbtcp_peer peer;
  ASSERT_GT(peer.port(), 0);
  peer.set_reg(10, 0x1234);
  peer_master pm(peer);
  TModbSerial& m = pm.m;

  using edit_fn = std::function<std::vector<frame_bytes>(const frame_bytes& q, const frame_bytes& good)>;
  // The device's answer changed by `edit` into the chunks sent.
  const auto sent_as = [](edit_fn edit, std::chrono::milliseconds gap = std::chrono::milliseconds(0),
                          bool close = false) {
    return [edit, gap, close](const frame_bytes& q, mbtcp_peer& p) {
      return peer_reply{edit(q, p.device_answer(q)), gap, close};
    };
  };
  const auto with_tid = [](const frame_bytes& f, int tid) {
    frame_bytes g = f;
    g[0] = static_cast<std::uint8_t>(tid >> 8);
    g[1] = static_cast<std::uint8_t>(tid);
    return g;
  };
  // The same answer with another value in its register: taken, it would show.
  const auto other_value = [](const frame_bytes& f) {
    frame_bytes g = f;
    g[9] = 0x0B;
    g[10] = 0xAD;
    return g;
  };
  const auto header_byte = [](std::size_t i, std::uint8_t v) {
    return [i, v](const frame_bytes&, const frame_bytes& good) {
      frame_bytes g = good;
      g[i] = v;
      return std::vector<frame_bytes>{g};
    };
  };
  const auto exception = [](int code) {
    return [code](const frame_bytes& q, const frame_bytes&) {
      return std::vector<frame_bytes>{mbap_frame(tid_of(q), q[6], {0x83, static_cast<std::uint8_t>(code)})};
    };
  };
  struct tc {
    const char* what;
    mbtcp_peer::handler h;
    transaction_result result;
    int exception_code;
    std::int32_t value;  // in the table afterwards (-7: untouched)
    bool reconnects;  // the next transaction connects again
  };
  const auto ms = [](int n) { return std::chrono::milliseconds(n); };
  // Connected and served once: the connection is counted.
  std::int32_t first = 0;
  ASSERT_EQ(m.get_mod_regs(1, 10, 1, &first), 0);
  ASSERT_EQ(peer.connections(), 1);
  const tc cases[] = {
      {"the answer as it should be", nullptr, transaction_result::ok, 0, 0x1234, false},
      {"the answer in pieces, the header split",
       sent_as(
           [](const frame_bytes&, const frame_bytes& a) {
             return std::vector<frame_bytes>{
                 {a.begin(), a.begin() + 3}, {a.begin() + 3, a.begin() + 8}, {a.begin() + 8, a.end()}};
           },
           ms(5)),
       transaction_result::ok, 0, 0x1234, false},
      {"a late answer to the request before, then the right one",
       sent_as([&](const frame_bytes& q, const frame_bytes& a) {
         frame_bytes both = with_tid(other_value(a), tid_of(q) - 1);
         both.insert(both.end(), a.begin(), a.end());
         return std::vector<frame_bytes>{both};
       }),
       transaction_result::ok, 0, 0x1234, false},
      {"a late answer with another transaction id, the right one after a pause",
       sent_as(
           [&](const frame_bytes& q, const frame_bytes& a) {
             return std::vector<frame_bytes>{with_tid(other_value(a), tid_of(q) + 100), a};
           },
           ms(50)),
       transaction_result::ok, 0, 0x1234, false},
      {"only an answer with another transaction id", sent_as([&](const frame_bytes& q, const frame_bytes& a) {
         return std::vector<frame_bytes>{with_tid(a, tid_of(q) - 1)};
       }),
       transaction_result::timeout, 0, -7, false},
      {"the answer of another unit", sent_as(header_byte(6, 9)), transaction_result::timeout, 0, -7, false},
      {"the gateway's target did not respond (exception 0x0B)", sent_as(exception(0x0B)), transaction_result::exception,
       0x0B, -7, false},
      {"the gateway has no path to the target (exception 0x0A)", sent_as(exception(0x0A)),
       transaction_result::exception, 0x0A, -7, false},
      {"the device's exception answer", sent_as(exception(2)), transaction_result::exception, 2, -7, false},
      {"an answer with a register too many", sent_as([](const frame_bytes& q, const frame_bytes&) {
         return std::vector<frame_bytes>{mbap_frame(tid_of(q), q[6], {3, 4, 0x12, 0x34, 0x56, 0x78})};
       }),
       transaction_result::bad_frame, 0, -7, false},
      {"an answer of another function", sent_as([](const frame_bytes& q, const frame_bytes&) {
         return std::vector<frame_bytes>{mbap_frame(tid_of(q), q[6], {4, 2, 0x12, 0x34})};
       }),
       transaction_result::bad_frame, 0, -7, false},
      {"protocol id 1", sent_as(header_byte(3, 1)), transaction_result::bad_frame, 0, -7, true},
      {"length 0", sent_as(header_byte(5, 0)), transaction_result::bad_frame, 0, -7, true},
      {"length 300", sent_as([](const frame_bytes&, const frame_bytes& a) {
         frame_bytes g = a;
         g[4] = 1;
         g[5] = 44;
         return std::vector<frame_bytes>{g};
       }),
       transaction_result::bad_frame, 0, -7, true},
      {"the answer cut short, then nothing", sent_as([](const frame_bytes&, const frame_bytes& a) {
         return std::vector<frame_bytes>{{a.begin(), a.end() - 2}};
       }),
       transaction_result::timeout, 0, -7, true},
      {"half the answer, then the connection closed",
       sent_as(
           [](const frame_bytes&, const frame_bytes& a) {
             return std::vector<frame_bytes>{{a.begin(), a.begin() + 5}};
           },
           ms(0), true),
       transaction_result::port_lost, 0, -7, true},
      {"the connection closed instead of an answer",
       [](const frame_bytes&, mbtcp_peer&) {
         return peer_reply{{}, std::chrono::milliseconds(0), true};
       },
       transaction_result::port_lost, 0, -7, true},
  };
  for (const tc& c : cases) {
    SCOPED_TRACE(c.what);
    peer.set_handler(c.h);
    const int connections = peer.connections();
    std::int32_t v = -7;
    EXPECT_EQ(m.get_mod_regs(1, 10, 1, &v), kvl::result_code(c.result));
    EXPECT_EQ(m.last_result(), c.result) << kvl::result_name(m.last_result());
    EXPECT_EQ(m.last_exception_code(), c.exception_code);
    EXPECT_EQ(v, c.value);

    peer.set_handler(nullptr);
    v = -7;
    ASSERT_EQ(m.get_mod_regs(1, 10, 1, &v), 0) << "the next transaction: " << kvl::result_name(m.last_result());
    EXPECT_EQ(v, 0x1234);
    EXPECT_EQ(peer.connections(), connections + (c.reconnects ? 1 : 0));
  }
}

// The host as a name, and as an IPv6 address in brackets (where the system has IPv6 loopback).
TEST(ModbusTcp, HostNamesAndIpv6Addresses) {
  mbtcp_peer v4;
  ASSERT_GT(v4.port(), 0);
  v4.set_reg(0, 42);
  mbtcp_peer v6(AF_INET6);
  v6.set_reg(0, 42);
  struct tc {
    const char* host;
    const mbtcp_peer* peer;
  };
  const tc cases[] = {{"localhost", &v4}, {"[::1]", &v6}};
  for (const tc& c : cases) {
    SCOPED_TRACE(c.host);
    if (c.peer->port() == 0) {
      std::printf("no IPv6 loopback here: %s not tried\n", c.host);
      continue;
    }
    peer_master pm(*c.peer, c.host);
    std::int32_t v = -7;
    ASSERT_EQ(pm.m.get_mod_regs(1, 0, 1, &v), 0) << kvl::result_name(pm.m.last_result());
    EXPECT_EQ(v, 42);
  }
}
