// Modbus RTU transactions of TModbSerial against a simulated slave on a pseudo-terminal.
#include <gtest/gtest.h>
#include <time.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <functional>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

#include "modbus/serial_io.h"
#include "pty_device.h"

using kvl::TModbSerial;
using kvl_test::bytes;
using kvl_test::reply;
using kvl_test::with_crc;

namespace {

constexpr int kPort = 7;

double thread_cpu_ms() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

int open_fd_count() {
  int n = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
  return n;
}

class ModbusRtu : public ::testing::Test {
 protected:
  void SetUp() override {
    folder.link(kPort, dev.slave_path());
    master.set_ports_dir(folder.path());
    ASSERT_TRUE(master.setup_port(kPort, 2, kvl::parity_even));
  }
  kvl_test::pty_device dev;
  kvl_test::ports_folder folder;
  TModbSerial master;
};

// The answer the slave would give, with `edit` applied to it.
kvl_test::pty_device::handler answer_edited(std::function<void(bytes&)> edit) {
  return [edit](const bytes& q, kvl_test::pty_device& d) {
    bytes a = d.standard_answer(q);
    edit(a);
    return reply{{a}};
  };
}

}  // namespace

TEST(ModbusCrc, MemberSplitsCrcLowByteFirst) {
  const std::uint8_t req[] = {0x01, 0x03, 0x00, 0x00, 0x00, 0x01};
  std::uint8_t hi = 0, lo = 0;
  TModbSerial::calc_crc(req, 6, hi, lo);
  EXPECT_EQ(hi, 0x84);
  EXPECT_EQ(lo, 0x0A);

  // Table-driven routine against a bit-by-bit one over many lengths and contents.
  std::vector<std::uint8_t> buf(300);
  for (std::size_t i = 0; i < buf.size(); ++i) buf[i] = static_cast<std::uint8_t>(i * 37 + 11);
  for (int len : {0, 1, 2, 7, 64, 255, 300}) {
    const auto c = kvl_test::crc16_bitwise(buf.data(), static_cast<std::size_t>(len));
    TModbSerial::calc_crc(buf.data(), len, hi, lo);
    EXPECT_EQ(hi, c & 0xFF) << len;
    EXPECT_EQ(lo, c >> 8) << len;
  }
}

TEST(ModbusTimeout, RuleAt9600) {
  struct tc {
    int sent, expected, ms;
  };
  // reads: 8 sent, 2n+3 expected; writes: 2n+9 sent, 6 expected; block read 8 + 130.
  const tc cases[] = {{8, 5, 85},  {8, 9, 90},   {8, 133, 239}, {8, 127, 232}, {8, 253, 383},
                      {11, 6, 90}, {69, 6, 160}, {115, 6, 215}, {255, 6, 383}, {8, 130, 235}};
  for (const auto& c : cases)
    EXPECT_EQ(kvl::answer_timeout_ms(c.sent, c.expected, 2), c.ms) << c.sent << "+" << c.expected;
  EXPECT_EQ(kvl::answer_timeout_ms(8, 5, 0), 132);  // 13 * 4.8 = 62.4
  EXPECT_EQ(kvl::answer_timeout_ms(8, 5, 6), 71);  // 13 * 0.087 = 1.131
}

TEST_F(ModbusRtu, RequestFramesAreByteExact) {
  std::array<std::int32_t, 128> tab{};
  std::array<std::int32_t, 123> many{};
  std::iota(many.begin(), many.end(), 0);
  struct tc {
    const char* what;
    std::function<int()> call;
    bytes frame;  // without CRC
  };
  const tc cases[] = {
      {"read 1 at 0", [&] { return master.get_mod_regs(1, 0, 1, tab.data()); }, {0x01, 0x03, 0x00, 0x00, 0x00, 0x01}},
      {"read 125 at 1000, address above 255 keeps its low byte",
       [&] { return master.get_mod_regs(0x101, 1000, 125, tab.data()); },
       {0x01, 0x03, 0x03, 0xE8, 0x00, 0x7D}},
      {"write 3 at 2000, low 16 bits only",
       [&] {
         const std::int32_t v[] = {-1, 0x1234, 0x17FFF};
         return master.set_mod_regs(1, 2000, 3, v);
       },
       {0x01, 0x10, 0x07, 0xD0, 0x00, 0x03, 0x06, 0xFF, 0xFF, 0x12, 0x34, 0x7F, 0xFF}},
      {"block read from 0x12345678",
       [&] { return master.get_mod_mmc(1, 0x12345678, tab.data()); },
       {0x01, 0xC8, 0x12, 0x34, 0x56, 0x78}},
      {"block read from -2",
       [&] { return master.get_mod_mmc(1, -2, tab.data()); },
       {0x01, 0xC8, 0xFF, 0xFF, 0xFF, 0xFE}},
  };
  for (const auto& c : cases) {
    dev.clear_requests();
    EXPECT_EQ(c.call(), 0) << c.what;
    const auto reqs = dev.requests();
    ASSERT_EQ(reqs.size(), 1u) << c.what;
    EXPECT_EQ(reqs[0], with_crc(c.frame)) << c.what;
  }
  // The literal frame of the simplest request.
  dev.clear_requests();
  ASSERT_EQ(master.get_mod_regs(1, 0, 1, tab.data()), 0);
  EXPECT_EQ(dev.requests().at(0), (bytes{0x01, 0x03, 0x00, 0x00, 0x00, 0x01, 0x84, 0x0A}));

  // Largest write: byte count 246, values in order.
  dev.clear_requests();
  ASSERT_EQ(master.set_mod_regs(1, 1000, 123, many.data()), 0);
  const bytes q = dev.requests().at(0);
  ASSERT_EQ(q.size(), 2u * 123 + 9);
  EXPECT_EQ(q[6], 246);
  EXPECT_EQ(q[7 + 2 * 122], 0);
  EXPECT_EQ(q[8 + 2 * 122], 122);
  EXPECT_EQ(master.chars_sent(), 255);
}

TEST_F(ModbusRtu, AnswersDecodeSignExtended) {
  const std::uint16_t words[] = {0x0000, 0x7FFF, 0x8000, 0xFFFF, 0x1234, 0xFF00};
  for (int i = 0; i < 6; ++i) dev.set_reg(100 + i, words[i]);
  std::array<std::int32_t, 8> tab;
  tab.fill(999);
  ASSERT_EQ(master.get_mod_regs(1, 100, 6, tab.data()), 0);
  EXPECT_EQ((std::array<std::int32_t, 8>{0, 32767, -32768, -1, 4660, -256, 999, 999}), tab);

  // Writing -1 sends FF FF; it reads back as -1.
  const std::int32_t minus_one = -1;
  ASSERT_EQ(master.set_mod_regs(1, 50, 1, &minus_one), 0);
  EXPECT_EQ(dev.reg(50), 0xFFFF);
  std::int32_t back = 0;
  ASSERT_EQ(master.get_mod_regs(1, 50, 1, &back), 0);
  EXPECT_EQ(back, -1);

  // Block read: 64 words from the 32-bit start, no byte count in the answer.
  for (int i = 0; i < 64; ++i) dev.set_reg(0x5600 + i, static_cast<std::uint16_t>(0x8000 + i));
  std::array<std::int32_t, 64> blk{};
  ASSERT_EQ(master.get_mod_mmc(1, 0x00015600, blk.data()), 0);
  for (int i = 0; i < 64; ++i) EXPECT_EQ(blk[static_cast<std::size_t>(i)], -32768 + i) << i;

  // Span forms land in a slice of a larger image.
  std::array<std::int32_t, 2000> image{};
  ASSERT_EQ(master.get_mod_regs(1, 100, 2, std::span(image).subspan(1000)), 0);
  EXPECT_EQ(image[1001], 32767);
}

TEST_F(ModbusRtu, FaultyAnswers) {
  const auto answer_with_noise = [](bytes noise) {
    return [noise](const bytes& q, kvl_test::pty_device& d) {
      bytes a = noise;
      const bytes s = d.standard_answer(q);
      a.insert(a.end(), s.begin(), s.end());
      return reply{{a}};
    };
  };
  struct tc {
    const char* what;
    kvl_test::pty_device::handler h;
    int code;
  };
  const tc cases[] = {
      {"no answer", [](const bytes&, kvl_test::pty_device&) { return reply{}; }, 2},
      {"wrong CRC", answer_edited([](bytes& a) { a.back() ^= 0x01; }), 3},
      {"data byte damaged", answer_edited([](bytes& a) { a[4] ^= 0x40; }), 3},
      {"answer one byte short", answer_edited([](bytes& a) { a.pop_back(); }), 2},
      {"exception answer",
       [](const bytes&, kvl_test::pty_device&) {
         return reply{{with_crc({0x01, 0x83, 0x02})}};
       },
       2},
      {"line echoes the request",
       [](const bytes& q, kvl_test::pty_device& d) {
         return reply{{q, d.standard_answer(q)}};
       },
       3},
      {"leading noise is skipped", answer_with_noise({0xFF, 0x00, 0x13, 0xFE}), 0},
      {"answer in pieces",
       [](const bytes& q, kvl_test::pty_device& d) {
         const bytes a = d.standard_answer(q);
         return reply{{bytes(a.begin(), a.begin() + 3), bytes(a.begin() + 3, a.end() - 1), bytes(a.end() - 1, a.end())},
                      std::chrono::milliseconds(5)};
       },
       0},
  };
  dev.set_reg(10, 0x4321);
  dev.set_reg(11, 0x8765);
  for (const auto& c : cases) {
    dev.set_handler(c.h);
    std::array<std::int32_t, 2> tab{-7, -7};
    EXPECT_EQ(master.get_mod_regs(1, 10, 2, tab.data()), c.code) << c.what;
    if (c.code == 0) {
      EXPECT_EQ(tab[0], 0x4321) << c.what;
      EXPECT_EQ(tab[1], static_cast<std::int16_t>(0x8765)) << c.what;
    } else {
      EXPECT_EQ(tab[0], -7) << c.what << ": table touched on failure";
      EXPECT_EQ(tab[1], -7) << c.what << ": table touched on failure";
    }
  }
  // Writes and block reads judge their answers the same way.
  dev.set_handler(answer_edited([](bytes& a) { a.back() ^= 0xFF; }));
  const std::int32_t v = 5;
  EXPECT_EQ(master.set_mod_regs(1, 10, 1, &v), 3);
  std::array<std::int32_t, 64> blk{};
  blk.fill(-7);
  EXPECT_EQ(master.get_mod_mmc(1, 0, blk.data()), 3);
  EXPECT_EQ(blk[0], -7);
}

// Bytes behind an answer (line noise, the rest of an over-long answer) belong to nothing: the
// next request starts on a clean line, also after the port was closed and opened again. The
// stray bytes begin with the slave address, so a master that kept them would take them for the
// start of the next answer and fail its CRC.
TEST_F(ModbusRtu, StrayBytesAfterAnAnswerNeverSpoilTheNext) {
  const bytes stray = {0x01, 0x03, 0x02};
  struct tc {
    const char* what;
    bool reopen;
    bool while_closed;  // the stray bytes come while the port is closed
  };
  const tc cases[] = {
      {"stray bytes right behind the answer", false, false},
      {"stray bytes behind the answer, port closed and opened again", true, false},
      {"stray bytes while the port is closed", true, true},
  };
  dev.set_reg(0, 0x0042);
  for (const auto& c : cases) {
    int n = 0;
    dev.set_handler([&n, &stray, &c](const bytes& q, kvl_test::pty_device& d) {
      bytes a = d.standard_answer(q);
      if (n++ == 0 && !c.while_closed) a.insert(a.end(), stray.begin(), stray.end());
      return reply{{a}};
    });
    std::int32_t v = 0;
    ASSERT_EQ(master.get_mod_regs(1, 0, 1, &v), 0) << c.what;
    if (c.reopen) {
      master.close_com();
      if (c.while_closed) dev.inject(stray);
      ASSERT_TRUE(master.Open_Com(kPort, 2, kvl::parity_even)) << c.what;
    }
    for (int i = 0; i < 2; ++i) {
      v = 0;
      EXPECT_EQ(master.get_mod_regs(1, 0, 1, &v), 0) << c.what << ", transaction " << i + 2;
      EXPECT_EQ(v, 0x42) << c.what;
      EXPECT_EQ(master.last_result(), kvl::transaction_result::ok) << c.what;
    }
  }
}

// The tail of an over-long answer is not taken for the answer to the next request.
TEST_F(ModbusRtu, RestOfOverlongAnswerIsNotTheNextAnswer) {
  int n = 0;
  dev.set_handler([&n](const bytes& q, kvl_test::pty_device& d) {
    if (n++ > 0) return reply{};  // silent from now on
    bytes a = d.standard_answer(q);
    const bytes extra = with_crc({0x01, 0x03, 0x02, 0x0B, 0xAD});
    a.insert(a.end(), extra.begin(), extra.end());
    return reply{{a}};
  });
  dev.set_reg(0, 0x0042);
  std::int32_t v = 0;
  ASSERT_EQ(master.get_mod_regs(1, 0, 1, &v), 0);
  EXPECT_EQ(v, 0x42);
  EXPECT_EQ(master.get_mod_regs(1, 0, 1, &v), 2) << "the leftover frame was taken as the answer";
  EXPECT_EQ(master.last_result(), kvl::transaction_result::timeout);
  EXPECT_EQ(v, 0x42);
  EXPECT_EQ(dev.requests(2).size(), 2u);
}

namespace {

// 3.5 characters of 11 bits at this baud index, at least 1750 us.
long long silence_us(int baud_idx) {
  const long long baud[] = {2400, 4800, 9600, 19200, 38400, 57600, 115200};
  return std::max(1750LL, 3500LL * 11 * 1000 / baud[baud_idx]);
}

long long us_between(kvl_test::pty_device::clock::time_point a, kvl_test::pty_device::clock::time_point b) {
  return std::chrono::duration_cast<std::chrono::microseconds>(b - a).count();
}

}  // namespace

TEST(ModbusSilence, FrameSilenceByBaudIndex) {
  const int expected[] = {16042, 8021, 4011, 2006, 1750, 1750, 1750};
  for (int i = 0; i <= 6; ++i) EXPECT_EQ(kvl::frame_silence_us(i), expected[i]) << "baud index " << i;
}

// As the slave sees it: between the end of one answer and the next request the line stays
// quiet for at least 3.5 character times.
TEST(ModbusSilence, QuietLineBeforeEachRequest) {
  for (int baud_idx : {0, 2, 3, 6}) {
    kvl_test::pty_device dev;
    kvl_test::ports_folder folder;
    folder.link(kPort, dev.slave_path());
    TModbSerial master;
    master.set_ports_dir(folder.path());
    ASSERT_TRUE(master.setup_port(kPort, baud_idx, kvl::parity_even));
    std::int32_t v = 0;
    const std::int32_t w = 7;
    ASSERT_EQ(master.get_mod_regs(1, 0, 1, &v), 0) << kvl::result_name(master.last_result());
    ASSERT_EQ(master.set_mod_regs(1, 0, 1, &w), 0) << kvl::result_name(master.last_result());
    ASSERT_EQ(master.get_mod_mmc(1, 0, std::vector<std::int32_t>(64).data()), 0)
        << kvl::result_name(master.last_result());
    const auto req = dev.requests(3);
    const auto q = dev.request_times();
    const auto a = dev.answer_times();
    ASSERT_EQ(q.size(), 3u);
    ASSERT_EQ(a.size(), 3u);
    for (std::size_t i = 1; i < 3; ++i)
      EXPECT_GE(us_between(a[i - 1], q[i]), silence_us(baud_idx))
          << "baud index " << baud_idx << ": request " << i + 1 << " followed the answer too closely";
  }
}

// A byte that arrives while the master keeps the line quiet is no part of the next answer.
// At 2400 baud the silence lasts 16 ms; the byte comes about 3 ms into the next call. When the
// request has already reached the slave by then the round proves nothing and is repeated.
TEST(ModbusSilence, ByteDuringTheSilenceIsDropped) {
  kvl_test::pty_device dev;
  kvl_test::ports_folder folder;
  folder.link(kPort, dev.slave_path());
  TModbSerial master;
  master.set_ports_dir(folder.path());
  ASSERT_TRUE(master.setup_port(kPort, 0, kvl::parity_even));
  dev.set_reg(0, 0x0042);
  int conclusive = 0;
  for (int round = 0; round < 10 && conclusive == 0; ++round) {
    dev.clear_requests();
    std::int32_t v = 0;
    ASSERT_EQ(master.get_mod_regs(1, 0, 1, &v), 0);
    bool before_request = false;
    std::thread noise([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(3));
      before_request = dev.requests().size() == 1;
      if (before_request) dev.inject({0x01});  // the slave address: taken for an answer's start
    });
    v = 0;
    const int rc = master.get_mod_regs(1, 0, 1, &v);
    noise.join();
    if (!before_request) continue;
    ++conclusive;
    EXPECT_EQ(rc, 0) << "the byte from the silence spoiled the answer: " << kvl::result_name(master.last_result());
    EXPECT_EQ(v, 0x42);
  }
  EXPECT_GT(conclusive, 0) << "the request never waited for a quiet line";
}

// An exception answer ends the wait at once; the caller sees 2 as for a missing answer, the
// master tells what it was. At 2400 baud a 125-register read would wait 1322 ms.
TEST(ModbusException, ExceptionAnswerEndsTheWait) {
  kvl_test::pty_device dev;
  kvl_test::ports_folder folder;
  folder.link(kPort, dev.slave_path());
  TModbSerial master;
  master.set_ports_dir(folder.path());
  ASSERT_TRUE(master.setup_port(kPort, 0, kvl::parity_even));
  std::vector<std::int32_t> tab(125, -7);
  struct tc {
    const char* what;
    std::function<int()> call;
    int fn;
    int code;
    int timeout_ms;
  };
  const tc cases[] = {
      {"read 125", [&] { return master.get_mod_regs(1, 1000, 125, tab.data()); }, 3, 2, 1322},
      {"write 123", [&] { return master.set_mod_regs(1, 1000, 123, tab.data()); }, 16, 4, 1323},
      {"block read (function 200 has bit 7 set itself)", [&] { return master.get_mod_mmc(1, 0, tab.data()); }, 200, 3,
       732},
  };
  for (const auto& c : cases) {
    dev.set_handler([&c](const bytes&, kvl_test::pty_device&) {
      return reply{{with_crc({0x01, static_cast<std::uint8_t>(c.fn | 0x80), static_cast<std::uint8_t>(c.code)})}};
    });
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(c.call(), 2) << c.what;
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count();
    EXPECT_LT(ms, c.timeout_ms / 2) << c.what << ": waited for the time-out";
    EXPECT_EQ(master.last_result(), kvl::transaction_result::exception) << c.what;
    EXPECT_EQ(master.last_exception_code(), c.code) << c.what;
    EXPECT_EQ(tab[0], -7) << c.what;
  }
  // The next good answer clears the exception code.
  dev.set_handler(nullptr);
  EXPECT_EQ(master.get_mod_regs(1, 0, 1, tab.data()), 0);
  EXPECT_EQ(master.last_exception_code(), 0);
}

// Five bytes that only look like an exception answer do not end the wait.
TEST_F(ModbusRtu, FalseExceptionAnswersWaitForTheTimeout) {
  struct tc {
    const char* what;
    bytes frame;
  };
  bytes bad_crc = with_crc({0x01, 0x83, 0x02});
  bad_crc.back() ^= 0x01;
  const tc cases[] = {
      {"CRC wrong", bad_crc},
      {"function code of another request", with_crc({0x01, 0x90, 0x02})},
  };
  for (const auto& c : cases) {
    dev.set_handler([&c](const bytes&, kvl_test::pty_device&) { return reply{{c.frame}}; });
    std::int32_t v = -7;
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(master.get_mod_regs(1, 0, 1, &v), 2) << c.what;
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count();
    EXPECT_GE(ms, 84) << c.what << ": the wait ended before the 85 ms time-out";
    EXPECT_EQ(master.last_result(), kvl::transaction_result::timeout) << c.what;
    EXPECT_EQ(master.last_exception_code(), 0) << c.what;
    EXPECT_EQ(v, -7);
  }
}

TEST_F(ModbusRtu, RefusedWithoutBusTraffic) {
  std::array<std::int32_t, 130> tab{};
  tab.fill(-7);
  struct tc {
    const char* what;
    std::function<int()> call;
  };
  const tc cases[] = {
      {"negative read start", [&] { return master.get_mod_regs(1, -1, 1, tab.data()); }},
      {"negative write start", [&] { return master.set_mod_regs(1, -1, 1, tab.data()); }},
      {"read of 0 registers", [&] { return master.get_mod_regs(1, 0, 0, tab.data()); }},
      {"read of 126 registers", [&] { return master.get_mod_regs(1, 0, 126, tab.data()); }},
      {"write of 124 registers", [&] { return master.set_mod_regs(1, 0, 124, tab.data()); }},
      {"read past register 65535", [&] { return master.get_mod_regs(1, 65535, 2, tab.data()); }},
      {"no table", [&] { return master.get_mod_regs(1, 0, 1, nullptr); }},
      {"span too small", [&] { return master.get_mod_regs(1, 0, 3, std::span(tab).first(2)); }},
      {"block span too small", [&] { return master.get_mod_mmc(1, 0, std::span(tab).first(63)); }},
  };
  for (const auto& c : cases) EXPECT_EQ(c.call(), 2) << c.what;
  master.close_com();
  EXPECT_EQ(master.get_mod_regs(1, 0, 1, tab.data()), 2);
  EXPECT_EQ(master.set_mod_regs(1, 0, 1, tab.data()), 2);
  EXPECT_EQ(master.get_mod_mmc(1, 0, tab.data()), 2);
  EXPECT_TRUE(dev.requests().empty());
  EXPECT_EQ(tab[0], -7);
}

TEST_F(ModbusRtu, RetryWrappersMakeAtMostTwoAttempts) {
  int n = 0;
  const auto second_time_lucky = [&n](const bytes& q, kvl_test::pty_device& d) {
    return n++ % 2 == 0 ? reply{} : reply{{d.standard_answer(q)}};
  };
  std::int32_t v = 0;

  dev.set_handler(second_time_lucky);
  EXPECT_TRUE(master.get_mod_regs_rep(1, 0, 1, &v, true));
  EXPECT_EQ(dev.requests().size(), 2u);

  dev.clear_requests();
  n = 0;
  EXPECT_FALSE(master.get_mod_regs_rep(1, 0, 1, &v, false));
  EXPECT_EQ(dev.requests().size(), 1u);

  dev.clear_requests();
  n = 0;
  EXPECT_TRUE(master.set_mod_regs_rep(1, 0, 1, &v));
  EXPECT_EQ(dev.requests().size(), 2u);

  dev.clear_requests();
  dev.set_handler([](const bytes&, kvl_test::pty_device&) { return reply{}; });
  EXPECT_FALSE(master.set_mod_regs_rep(1, 0, 1, &v));
  EXPECT_EQ(dev.requests().size(), 2u);

  dev.clear_requests();
  dev.set_handler(nullptr);
  EXPECT_TRUE(master.set_mod_regs_rep(1, 0, 1, &v));
  EXPECT_EQ(dev.requests().size(), 1u);
}

// Waiting sleeps; a port that disappears ends the transaction at once with 2 and leaks nothing.
// At 2400 baud a 125-register read waits up to 1.3 s, so a spinning wait would show plainly in
// the processor time of the calling thread.
TEST(ModbusWait, NoSpinningAndVanishedPort) {
  struct tc {
    const char* what;
    bool vanish_before;
    bool gone;
    kvl_test::pty_device::handler h;
  };
  const tc cases[] = {
      {"silent slave, full time-out", false, false, [](const bytes&, kvl_test::pty_device&) { return reply{}; }},
      {"port vanishes while the answer is awaited", false, true,
       [](const bytes&, kvl_test::pty_device&) {
         reply r;
         r.vanish = true;
         return r;
       }},
      {"port vanished before the request", true, true, nullptr},
  };
  for (const auto& c : cases) {
    const int fds_before = open_fd_count();
    {
      kvl_test::pty_device dev;
      kvl_test::ports_folder folder;
      folder.link(kPort, dev.slave_path());
      TModbSerial master;
      master.set_ports_dir(folder.path());
      ASSERT_TRUE(master.setup_port(kPort, 0, kvl::parity_even)) << c.what;
      dev.set_handler(c.h);
      if (c.vanish_before) dev.vanish_now();

      std::array<std::int32_t, 125> tab{};
      tab.fill(-7);
      const double cpu0 = thread_cpu_ms();
      EXPECT_EQ(master.get_mod_regs(1, 0, 125, tab.data()), 2) << c.what;
      const double cpu = thread_cpu_ms() - cpu0;
      EXPECT_LT(cpu, 150.0) << c.what << ": the wait burns processor time";
      EXPECT_EQ(tab[0], -7) << c.what;

      // Once gone, the next transaction fails the same way: its purge fails and the reopen
      // finds no device, so the handle is given up.
      if (c.gone) {
        const double cpu1 = thread_cpu_ms();
        EXPECT_EQ(master.get_mod_regs(1, 0, 1, tab.data()), 2) << c.what;
        EXPECT_LT(thread_cpu_ms() - cpu1, 150.0) << c.what;
        EXPECT_FALSE(master.is_open()) << c.what;
      }
      master.close_com();
      EXPECT_FALSE(master.is_open());
    }
    EXPECT_EQ(open_fd_count(), fds_before) << c.what << ": file descriptor leak";
  }
}
