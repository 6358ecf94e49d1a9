// The transactions and the RTU framing over a byte port that is no serial line: one end of a
// Unix socket pair, whose other end a small slave in this test answers. Everything the master
// knows of the link comes through kvl::byte_port, so these tests hold for any link behind it:
// a link with the timing of a serial line and one without any (as a network link has).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <functional>
#include <mutex>
#include <numeric>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "modbus/modbus_master.h"
#include "modbus/rtu_framing.h"
#include "modbus/serial_io.h"
#include "test_frames.h"

using kvl_test::with_crc;

namespace {

using bytes = std::vector<std::uint8_t>;

// The link's timing as the port reports it.
struct link_timing {
  const char* name;
  int char_us;
  int silence_us;
  int timeout_ms;  // answer time-out, whatever was sent and is expected
};
constexpr link_timing kSerialLike{"timing of a 9600-baud line", 1146, 4011, 150};
constexpr link_timing kNoLineTiming{"no line timing", 0, 0, 150};
void PrintTo(const link_timing& t, std::ostream* os) { *os << t.name; }

// A byte port over a socket: open() asks `connect` for a new connection (a descriptor, -1 when
// refused), like a network link that connects again.
class socket_port final : public kvl::byte_port {
 public:
  socket_port(link_timing t, std::function<int()> connect) : t_(t), connect_(std::move(connect)) {}
  ~socket_port() override { close(); }

  bool open() override {
    close();
    fd_ = connect_();
    if (fd_ < 0) err_ = ECONNREFUSED;
    return fd_ >= 0;
  }
  void close() override {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }
  bool is_open() const override { return fd_ >= 0; }

  kvl::port_write write(std::span<const std::uint8_t> data) override {
    std::size_t done = 0;
    while (done < data.size()) {
      const ssize_t n = ::send(fd_, data.data() + done, data.size() - done, MSG_NOSIGNAL);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        err_ = n < 0 ? errno : EIO;
        return kvl::port_write::refused;
      }
      done += static_cast<std::size_t>(n);
    }
    return kvl::port_write::ok;
  }
  kvl::port_wake wait_readable(long long now_us, long long deadline_us) override {
    ++waits;
    for (;;) {
      if (deadline_us <= now_us) return {kvl::port_wait::timeout, now_us};
      if (fd_ < 0) return {kvl::port_wait::lost, now_us};
      pollfd p{fd_, POLLIN, 0};
      const long long rem = deadline_us - now_us;
      const timespec ts{static_cast<time_t>(rem / 1000000), static_cast<long>(rem % 1000000) * 1000};
      const int r = ::ppoll(&p, 1, &ts, nullptr);
      now_us = kvl::monotonic_us();
      if (r < 0 && errno == EINTR) continue;
      if (r == 0) continue;
      // Input that came before a hang-up is still read; the read then finds the end.
      if (r > 0 && (p.revents & POLLIN) != 0) return {kvl::port_wait::readable, now_us};
      err_ = r < 0 ? errno : EPIPE;
      return {kvl::port_wait::lost, now_us};
    }
  }
  int read(std::span<std::uint8_t> buf) override {
    if (fd_ < 0) return -1;
    const ssize_t n = ::recv(fd_, buf.data(), buf.size(), MSG_DONTWAIT);
    if (n > 0) return static_cast<int>(n);
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) return 0;
    err_ = n < 0 ? errno : EPIPE;  // 0: the far end has hung up
    return -1;
  }
  bool purge() override {
    std::array<std::uint8_t, 256> junk{};
    for (;;) {
      const int n = read(junk);
      if (n == 0) return true;
      if (n < 0) return false;
    }
  }
  int char_time_us() const override { return t_.char_us; }
  int frame_silence_us() const override { return t_.silence_us; }
  int answer_timeout_ms(int, int) const override { return t_.timeout_ms; }
  int last_error() const override { return err_; }

  int waits = 0;

 private:
  link_timing t_;
  std::function<int()> connect_;
  int fd_ = -1;
  int err_ = 0;
};

// What the slave does with one request.
struct reply {
  std::vector<bytes> chunks;  // written in order, with `gap` between chunks
  std::chrono::milliseconds gap{0};
  bool hang_up = false;  // close the connection instead of answering
};

// The far end: a slave at address 1 with 65536 registers, answering requests with a correct CRC
// through a replaceable handler; one connection at a time (a new one replaces the old).
class far_end {
 public:
  using handler = std::function<reply(const bytes& request, far_end& slave)>;

  far_end() {
    regs_.fill(0);
    thread_ = std::thread([this] { run(); });
  }
  ~far_end() {
    stop_ = true;
    thread_.join();
    std::lock_guard<std::mutex> l(mu_);
    if (fd_ >= 0) ::close(fd_);
  }

  // A new connection for the port; -1 while connections are refused.
  int connect() {
    if (refuse) return -1;
    int sv[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0) return -1;
    std::lock_guard<std::mutex> l(mu_);
    if (fd_ >= 0) ::close(fd_);
    fd_ = sv[1];
    buf_.clear();
    ++connections;
    return sv[0];
  }
  void set_handler(handler h) {
    std::lock_guard<std::mutex> l(mu_);
    handler_ = std::move(h);
  }
  void set_reg(int a, std::uint16_t v) {
    std::lock_guard<std::mutex> l(mu_);
    regs_[static_cast<std::size_t>(a)] = v;
  }
  std::uint16_t reg(int a) {
    std::lock_guard<std::mutex> l(mu_);
    return regs_[static_cast<std::size_t>(a)];
  }
  std::size_t requests() {
    std::lock_guard<std::mutex> l(mu_);
    return requests_;
  }
  // Until this time (monotonic_us) a byte that is not the slave address goes out every 2 ms.
  std::atomic<long long> babble_until_us{0};
  std::atomic<bool> refuse{false};
  std::atomic<int> connections{0};

  // The answer of a well-behaved slave (called with mu_ held).
  bytes standard_answer(const bytes& q) { return kvl_test::standard_answer(q, regs_); }

 private:
  static std::size_t frame_len(const bytes& b) {
    if (b.size() < 2) return 0;
    std::size_t n = 8;
    if (b[1] == 16) n = b.size() < 7 ? 0 : 9u + b[6];
    return n != 0 && b.size() >= n ? n : 0;
  }
  void send(int fd, const bytes& b) {
    if (fd >= 0) (void)!::send(fd, b.data(), b.size(), MSG_NOSIGNAL);
  }
  void run() {
    while (!stop_) {
      int fd = -1;
      {
        std::lock_guard<std::mutex> l(mu_);
        fd = fd_;
      }
      if (fd >= 0 && kvl::monotonic_us() < babble_until_us) send(fd, {0x55});
      pollfd p{fd, POLLIN, 0};
      if (fd < 0 || ::poll(&p, 1, 2) <= 0 || (p.revents & POLLIN) == 0) {
        if (fd < 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        continue;
      }
      std::uint8_t tmp[512];
      const ssize_t n = ::recv(fd, tmp, sizeof tmp, MSG_DONTWAIT);
      if (n <= 0) continue;
      std::unique_lock<std::mutex> l(mu_);
      if (fd != fd_) continue;  // replaced meanwhile
      buf_.insert(buf_.end(), tmp, tmp + n);
      while (std::size_t len = frame_len(buf_)) {
        const bytes q(buf_.begin(), buf_.begin() + static_cast<std::ptrdiff_t>(len));
        buf_.erase(buf_.begin(), buf_.begin() + static_cast<std::ptrdiff_t>(len));
        if (!kvl_test::crc_valid(q)) continue;
        ++requests_;
        reply r;
        if (handler_)
          r = handler_(q, *this);
        else if (q[0] == 1)
          r.chunks.push_back(standard_answer(q));
        if (r.hang_up) {
          ::close(fd_);
          fd_ = -1;
          buf_.clear();
          break;
        }
        l.unlock();
        for (std::size_t i = 0; i < r.chunks.size(); ++i) {
          if (i > 0) std::this_thread::sleep_for(r.gap);
          send(fd, r.chunks[i]);
        }
        l.lock();
      }
    }
  }

  std::mutex mu_;
  int fd_ = -1;
  bytes buf_;
  handler handler_;
  std::size_t requests_ = 0;
  kvl_test::test_registers regs_{};
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

reply silent(const bytes&, far_end&) { return {}; }

// A master of its own: transactions in RTU framing over the socket port.
struct socket_master {
  explicit socket_master(link_timing t) : port(t, [this] { return slave.connect(); }), master(port, framing) {
    port.open();
  }
  far_end slave;
  socket_port port;
  kvl::rtu_framing framing;
  kvl::modbus_master master;
};

class PortSeam : public ::testing::TestWithParam<link_timing> {};

std::string timing_name(const ::testing::TestParamInfo<link_timing>& i) {
  return i.param.char_us > 0 ? "SerialLikeTiming" : "NoLineTiming";
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(Links, PortSeam, ::testing::Values(kSerialLike, kNoLineTiming), timing_name);

// Every request and answer of the three functions, and every way an answer can go wrong, judged
// the same as on the serial line.
TEST_P(PortSeam, TransactionsAndFaultyAnswers) {
  socket_master m(GetParam());
  kvl::modbus_master& master = m.master;
  m.slave.set_reg(10, 0x4321);
  m.slave.set_reg(11, 0x8765);
  for (int i = 0; i < 64; ++i) m.slave.set_reg(0x5600 + i, static_cast<std::uint16_t>(0x8000 + i));
  // A block whose answer begins like an exception answer to function 200: address, 200, then
  // a byte and the CRC of the three.
  const std::uint16_t crc = kvl_test::crc16_bitwise(bytes{0x01, 0xC8, 0x12}.data(), 3);
  m.slave.set_reg(0x7000, static_cast<std::uint16_t>(0x1200 | (crc & 0xFF)));
  m.slave.set_reg(0x7001, static_cast<std::uint16_t>((crc & 0xFF00) | 0x34));

  const auto edited = [](std::function<void(bytes&)> edit) {
    return [edit](const bytes& q, far_end& s) {
      bytes a = s.standard_answer(q);
      edit(a);
      return reply{{a}};
    };
  };
  const auto exception = [](int fn, int code) {
    return [fn, code](const bytes&, far_end&) {
      return reply{{with_crc({0x01, static_cast<std::uint8_t>(fn | 0x80), static_cast<std::uint8_t>(code)})}};
    };
  };
  std::array<std::int32_t, 64> tab{};
  struct tc {
    const char* what;
    far_end::handler h;
    std::function<int()> call;
    kvl::transaction_result result;
    int exception_code;
    std::int32_t first, last;  // the table's first and last word afterwards (-7: untouched)
  };
  const auto read2 = [&] { return master.get_mod_regs(1, 10, 2, tab.data()); };
  const auto block = [&] { return master.get_mod_mmc(1, 0x00015600, tab.data()); };
  const auto block_like_exception = [&] { return master.get_mod_mmc(1, 0x7000, tab.data()); };
  const std::array<std::int32_t, 2> values{0x1111, -2};
  const auto write2 = [&] { return master.set_mod_regs(1, 300, 2, values.data()); };
  const tc cases[] = {
      {"read", nullptr, read2, kvl::transaction_result::ok, 0, 0x4321, -7},
      {"write", nullptr, write2, kvl::transaction_result::ok, 0, -7, -7},
      {"block read", nullptr, block, kvl::transaction_result::ok, 0, -32768, -32768 + 63},
      {"read, exception answer", exception(3, 2), read2, kvl::transaction_result::exception, 2, -7, -7},
      {"write, exception answer", exception(16, 4), write2, kvl::transaction_result::exception, 4, -7, -7},
      {"block read, exception answer (function 200 has bit 7 set itself)", exception(200, 3), block,
       kvl::transaction_result::exception, 3, -7, -7},
      {"read, CRC wrong", edited([](bytes& a) { a.back() ^= 0x01; }), read2, kvl::transaction_result::crc_error, 0, -7,
       -7},
      {"block read, data byte damaged", edited([](bytes& a) { a[9] ^= 0x40; }), block,
       kvl::transaction_result::crc_error, 0, -7, -7},
      {"read, answer one byte short", edited([](bytes& a) { a.pop_back(); }), read2, kvl::transaction_result::timeout,
       0, -7, -7},
      {"read, no answer", silent, read2, kvl::transaction_result::timeout, 0, -7, -7},
      {"read, leading noise skipped", edited([](bytes& a) {
         a.insert(a.begin(), {0xFF, 0x00, 0x13});
       }),
       read2, kvl::transaction_result::ok, 0, 0x4321, -7},
      {"block read in pieces",
       [](const bytes& q, far_end& s) {
         const bytes a = s.standard_answer(q);
         return reply{{bytes(a.begin(), a.begin() + 3), bytes(a.begin() + 3, a.begin() + 5),
                       bytes(a.begin() + 5, a.end() - 1), bytes(a.end() - 1, a.end())},
                      std::chrono::milliseconds(1)};
       },
       block, kvl::transaction_result::ok, 0, -32768, -32768 + 63},
      {"block read that begins like an exception answer, the rest following at once",
       [](const bytes& q, far_end& s) {
         const bytes a = s.standard_answer(q);
         return reply{{bytes(a.begin(), a.begin() + 5), bytes(a.begin() + 5, a.end())}};
       },
       block_like_exception, kvl::transaction_result::ok, 0, static_cast<std::int16_t>(0x1200 | (crc & 0xFF)), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    m.slave.set_handler(c.h);
    tab.fill(-7);
    EXPECT_EQ(c.call(), kvl::result_code(c.result));
    EXPECT_EQ(master.last_result(), c.result) << kvl::result_name(master.last_result());
    EXPECT_EQ(master.last_exception_code(), c.exception_code);
    EXPECT_EQ(tab.front(), c.first);
    EXPECT_EQ(tab.back(), c.last);
  }
  EXPECT_EQ(m.slave.reg(300), 0x1111);
  EXPECT_EQ(m.slave.reg(301), 0xFFFE);
  m.slave.set_handler(nullptr);
  ASSERT_EQ(read2(), 0);
  EXPECT_EQ(tab[0], 0x4321);
  EXPECT_EQ(tab[1], static_cast<std::int16_t>(0x8765));
}

// A far end that hangs up ends the wait as a lost port; the next transaction finds the link
// dead when it clears it, connects again through the port's open() and goes through. When the
// far end refuses, the transaction ends without a port, and the port stays closed.
TEST_P(PortSeam, LostLinkIsOpenedAgain) {
  socket_master m(GetParam());
  std::int32_t v = 0;
  m.slave.set_reg(0, 0x42);
  m.slave.set_handler([](const bytes&, far_end&) {
    reply r;
    r.hang_up = true;
    return r;
  });
  EXPECT_EQ(m.master.get_mod_regs(1, 0, 1, &v), 2);
  EXPECT_EQ(m.master.last_result(), kvl::transaction_result::port_lost);

  m.slave.set_handler(nullptr);
  EXPECT_EQ(m.master.get_mod_regs(1, 0, 1, &v), 0) << kvl::result_name(m.master.last_result());
  EXPECT_EQ(v, 0x42);
  EXPECT_EQ(m.slave.connections, 2);

  m.slave.set_handler([](const bytes&, far_end&) {
    reply r;
    r.hang_up = true;
    return r;
  });
  m.slave.refuse = true;
  EXPECT_EQ(m.master.get_mod_regs(1, 0, 1, &v), 2);
  EXPECT_EQ(m.master.get_mod_regs(1, 0, 1, &v), 2);
  EXPECT_EQ(m.master.last_result(), kvl::transaction_result::no_port);
  EXPECT_FALSE(m.port.is_open());
  EXPECT_EQ(m.master.get_mod_regs(1, 0, 1, &v), 2);
  EXPECT_EQ(m.master.last_result(), kvl::transaction_result::no_port);
}

// A line that does not fall quiet wakes the master over and over; the wait still ends by the
// rules (the quiet wait gives up after 100 ms, the answer time-out counts from the request),
// long before the babbling stops after 3 s.
TEST_P(PortSeam, BabblingLineEndsAtTheTimeout) {
  socket_master m(GetParam());
  m.slave.set_handler(silent);
  m.slave.babble_until_us = kvl::monotonic_us() + 3000000;
  std::int32_t v = -7;
  const auto t0 = std::chrono::steady_clock::now();
  const int rc = m.master.get_mod_regs(1, 0, 1, &v);
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count();
  m.slave.babble_until_us = 0;
  EXPECT_EQ(rc, 2);
  EXPECT_EQ(m.master.last_result(), kvl::transaction_result::timeout);
  EXPECT_EQ(v, -7);
  EXPECT_GT(m.port.waits, 5) << "the line did not keep waking the master";
  EXPECT_LT(ms, 2000) << "each wake-up put the end of the wait off";
}

// The program's master over another port: Open_Com and setup_port open that port, the
// transactions use it, close_com closes it; a port that does not open is reported.
TEST(PortSeamFacade, MasterOverAnotherPort) {
  far_end slave;
  socket_port port(kSerialLike, [&slave] { return slave.connect(); });
  kvl::TModbSerial master(port);
  EXPECT_FALSE(master.is_open());
  ASSERT_TRUE(master.setup_port(3, 2, kvl::parity_even));
  EXPECT_TRUE(port.is_open());
  EXPECT_EQ(&master.port(), &port);
  EXPECT_TRUE(master.setup_port(3, 2, kvl::parity_even));
  EXPECT_EQ(slave.connections, 1) << "setup_port with the same settings opened again";

  std::array<std::int32_t, 3> w{1, 2, 3}, r{};
  EXPECT_EQ(master.set_mod_regs(1, 1000, 3, w.data()), 0);
  EXPECT_EQ(master.get_mod_regs(1, 1000, 3, r.data()), 0);
  EXPECT_EQ(r, w);
  EXPECT_EQ(master.chars_sent(), 8);
  EXPECT_EQ(slave.requests(), 2u);

  master.close_com();
  EXPECT_FALSE(port.is_open());
  EXPECT_EQ(master.get_mod_regs(1, 1000, 3, r.data()), 2);
  EXPECT_EQ(master.last_result(), kvl::transaction_result::no_port);

  slave.refuse = true;
  EXPECT_FALSE(master.Open_Com(3, 2, kvl::parity_even));
  EXPECT_EQ(master.last_port_fault(), kvl::port_fault::other);
  EXPECT_EQ(master.last_port_errno(), ECONNREFUSED);
  EXPECT_EQ(master.com_index(), 3);
}
