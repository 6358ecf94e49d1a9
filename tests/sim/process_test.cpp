// The simulator as a separate process: its pseudo-terminal linked as COM<n> in a work
// directory, answers over the line, control commands mid-run, the request log, wire timing
// and a vanishing line.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>

#include "sim_process.h"
#include "sim_test_helpers.h"

using namespace simtest;
namespace fs = std::filesystem;

namespace {

TEST(SimProcessTest, AnswersOnItsPortAndTakesCommandsMidRun) {
  TempDir wd;
  kvl::test::SimProcess sim;
  std::string err;
  ASSERT_TRUE(sim.start({"--workdir", wd.path.string(), "--com", "12", "--device", "addr=1,model=VAQ21,serial=11112222",
                         "--device", "addr=9,model=KYR3-DX AC"},
                        &err))
      << err;
  const fs::path link = wd.path / "ports" / "COM12";
  ASSERT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(fs::read_symlink(link).string(), sim.pty_path());

  Line line(link.string());
  ASSERT_GE(line.fd, 0);
  Bytes a = line.transact(read_req(1, 0, 65), 135);
  ASSERT_EQ(a.size(), 135u);
  EXPECT_TRUE(crc_valid(a));
  EXPECT_EQ(word(a, 0), 13);
  a = line.transact(read_req(9, 0, 3), 11);
  ASSERT_EQ(a.size(), 11u);
  EXPECT_EQ(word(a, 0), 119);
  EXPECT_EQ(word(a, 2), 1001);

  // Program-like writes, then the log tells which registers were written in which order.
  sim.clear_log();
  EXPECT_EQ(line.transact(write_req(1, 1070, std::vector<int>(53, 7)), 8).size(), 8u);
  EXPECT_EQ(line.transact(write_req(1, 56, {1}), 8).size(), 8u);
  const auto log = sim.log();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].fn, 16);
  EXPECT_EQ(log[0].start, 1070);
  EXPECT_EQ(log[0].count, 53);
  EXPECT_EQ(log[0].values, std::vector<int>(53, 7));
  EXPECT_EQ(log[1].start, 56);
  EXPECT_EQ(log[1].result, "ok");
  EXPECT_EQ(sim.regs(1, 1070, 2), (std::vector<int>{7, 7}));

  // A fault switched on while running, for two requests.
  ASSERT_TRUE(sim.ok("fault 1 silence count=2"));
  EXPECT_TRUE(line.transact(read_req(1, 0, 1), 7, 150).empty());
  EXPECT_TRUE(line.transact(read_req(1, 0, 1), 7, 150).empty());
  EXPECT_EQ(line.transact(read_req(1, 0, 1), 7).size(), 7u);
  ASSERT_TRUE(sim.ok("fault 1 noise 3 count=1"));
  a = line.transact(read_req(1, 0, 1), 10);
  ASSERT_EQ(a.size(), 10u);
  EXPECT_TRUE(crc_valid(Bytes(a.begin() + 3, a.end())));

  // Vanishing: the link goes and the open line hangs up.
  ASSERT_TRUE(sim.vanish());
  EXPECT_FALSE(fs::exists(fs::symlink_status(link)));
  line.transact(read_req(1, 0, 1), 7, 300);
  EXPECT_TRUE(line.hung_up);
  // The process still answers its control channel, and can bring a new line up.
  const std::string again = sim.command("reopen");
  ASSERT_EQ(again.rfind("OK /dev/pts/", 0), 0u) << again;
  EXPECT_TRUE(fs::is_symlink(link));
  Line second(link.string());
  EXPECT_EQ(second.transact(read_req(9, 0, 1), 7).size(), 7u);
}

TEST(SimProcessTest, WireTimingSlowsAnswersToLineSpeed) {
  kvl::test::SimProcess sim;
  std::string err;
  ASSERT_TRUE(sim.start({"--device", "addr=1,model=VAQ20"}, &err)) << err;
  Line line(sim.pty_path());
  ASSERT_GE(line.fd, 0);
  auto timed = [&]() {
    const auto t0 = std::chrono::steady_clock::now();
    const Bytes a = line.transact(read_req(1, 0, 65), 135);
    EXPECT_EQ(a.size(), 135u);
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  };
  const double fast = timed();
  ASSERT_TRUE(sim.ok("timing on"));
  const double slow = timed();
  ASSERT_TRUE(sim.ok("delay 30"));
  const double delayed = timed();
  // 8 request + 135 answer characters at 1.146 ms: about 164 ms on a real line.
  std::printf("65-register read: %.1f ms without, %.1f ms with wire timing, %.1f ms with 30 ms delay\n", fast, slow,
              delayed);
  EXPECT_GT(slow, 143 * 1.146 * 0.9);  // sleeping never makes it shorter; only a lower bound
  EXPECT_GT(delayed, slow * 0.5 + 30 * 0.9);
}

TEST(SimProcessTest, RefusesBadArgumentsWithAMessage) {
  kvl::test::SimProcess sim;
  std::string err;
  EXPECT_FALSE(sim.start({"--device", "addr=1,model=NOPE"}, &err));
  EXPECT_FALSE(err.empty());
  EXPECT_FALSE(sim.running());
}

}  // namespace
