// Port layer of TModbSerial beyond a single open: the claim that keeps a port ours across
// opens (against a second master and a second process, on the simulator's line), why an open
// failed, the group that gives access to a device, and a line that refuses repeated settings.
#include <dlfcn.h>
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "modbus/serial_io.h"
#include "pty_device.h"
#include "sim_process.h"

using kvl::port_fault;
using kvl::TModbSerial;

namespace {

int open_fd_count() {
  int n = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
  return n;
}

std::string canonical(const std::string& path) { return std::filesystem::canonical(path).string(); }

// The simulator with a VAQ21 at address 1 on COM<com> of a temporary work directory.
class SimLine : public ::testing::Test {
 protected:
  static constexpr int kCom = 150;  // above the built-in table: without its link it names nothing
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(sim.start({"--device", "addr=1,model=VAQ21", "--workdir", folder.path(), "--com", std::to_string(kCom)},
                          &error))
        << error;
    ports = folder.path() + "/ports";
  }
  void use_ports(TModbSerial& m) const { m.set_ports_dir(ports); }
  // A read of the device's identification, through the real line.
  static int read_ident(TModbSerial& m) {
    std::int32_t v = 0;
    return m.get_mod_regs(1, 0, 1, &v);
  }

  kvl_test::ports_folder folder;
  kvl::test::SimProcess sim;
  std::string ports;
};

// What a program that only takes flock (and ignores TIOCEXCL) finds: true when it gets the lock.
bool flock_free(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  const bool got = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
  ::close(fd);
  return got;
}

// What a second process finds on the port: 0 when both an open and a claim are refused as busy.
int other_process_attempt(const std::string& ports, int com) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    TModbSerial other;
    other.set_ports_dir(ports);
    int rc = 0;
    if (other.Open_Com(com, 2, kvl::parity_even) || other.last_port_fault() != port_fault::busy) rc |= 1;
    if (other.claim_port(com) || other.last_port_fault() != port_fault::busy) rc |= 2;
    ::_exit(rc);
  }
  int status = 0;
  if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

}  // namespace

// The claim keeps the port ours between polling cycles: our own opens go ahead, while another
// master and another process are refused as busy, also while our port is closed.
TEST_F(SimLine, ClaimKeepsThePortAcrossOpens) {
  const int fds_before = open_fd_count();
  {
    TModbSerial a, b;
    use_ports(a);
    use_ports(b);
    ASSERT_TRUE(a.claim_port(kCom)) << kvl::port_fault_name(a.last_port_fault());
    EXPECT_EQ(a.claimed_port(), kCom);
    EXPECT_EQ(a.last_port_fault(), port_fault::none);
    EXPECT_TRUE(a.claim_port(kCom)) << "claiming the claimed port again";

    for (int cycle = 0; cycle < 3; ++cycle) {
      ASSERT_TRUE(a.setup_port(kCom, 2, kvl::parity_even))
          << "our own claim refused our open: " << kvl::port_fault_name(a.last_port_fault());
      EXPECT_EQ(read_ident(a), 0) << "cycle " << cycle;
      a.close_com();
      EXPECT_EQ(a.claimed_port(), kCom) << "close_com gave the claim up";

      EXPECT_FALSE(b.Open_Com(kCom, 2, kvl::parity_even)) << "another master took the claimed port";
      EXPECT_EQ(b.last_port_fault(), port_fault::busy);
      EXPECT_FALSE(b.claim_port(kCom));
      EXPECT_EQ(b.last_port_fault(), port_fault::busy);
      EXPECT_EQ(b.claimed_port(), 0);
      EXPECT_EQ(other_process_attempt(ports, kCom), 0) << "another process got past the claim";
      EXPECT_FALSE(flock_free(sim.pty_path())) << "the claim holds no lock";
    }

    // The probe of the port list still finds our claimed port, and only ours.
    bool tab[kCom];
    a.fill_com_table(tab, kCom);
    EXPECT_TRUE(tab[kCom - 1]) << "the own claimed port is missing from the list";
    b.fill_com_table(tab, kCom);
    EXPECT_FALSE(tab[kCom - 1]);

    a.release_claim();
    EXPECT_EQ(a.claimed_port(), 0);
    ASSERT_TRUE(b.Open_Com(kCom, 2, kvl::parity_even)) << kvl::port_fault_name(b.last_port_fault());
    EXPECT_EQ(read_ident(b), 0);
    EXPECT_FALSE(a.claim_port(kCom)) << "a claim over another master's open port";
    EXPECT_EQ(a.last_port_fault(), port_fault::busy);
    b.close_com();
    ASSERT_TRUE(a.claim_port(kCom));
  }
  EXPECT_EQ(open_fd_count(), fds_before) << "the destructor left the claim open";
}

// A claim taken while our own port is open (programming leaves it open for the next polling
// cycle), a claim given up while the port stays open, and the same device under another name.
TEST_F(SimLine, ClaimBesideTheOwnOpenPort) {
  std::filesystem::create_symlink(sim.pty_path(), ports + "/COM" + std::to_string(kCom + 1));
  TModbSerial a, b;
  use_ports(a);
  use_ports(b);

  ASSERT_TRUE(a.Open_Com(kCom, 2, kvl::parity_even));
  ASSERT_TRUE(a.claim_port(kCom)) << kvl::port_fault_name(a.last_port_fault());
  EXPECT_EQ(read_ident(a), 0);
  a.close_com();
  EXPECT_FALSE(b.Open_Com(kCom, 2, kvl::parity_even));
  EXPECT_EQ(b.last_port_fault(), port_fault::busy);

  // The claim covers the device, whichever name leads to it.
  ASSERT_TRUE(a.Open_Com(kCom + 1, 2, kvl::parity_even)) << kvl::port_fault_name(a.last_port_fault());
  EXPECT_EQ(read_ident(a), 0);
  EXPECT_FALSE(b.Open_Com(kCom + 1, 2, kvl::parity_even));
  EXPECT_EQ(b.last_port_fault(), port_fault::busy);

  // Without the claim the open port keeps the device to itself, also against a program that
  // only looks at the lock.
  a.release_claim();
  EXPECT_FALSE(b.Open_Com(kCom, 2, kvl::parity_even));
  EXPECT_EQ(b.last_port_fault(), port_fault::busy);
  EXPECT_EQ(other_process_attempt(ports, kCom), 0);
  EXPECT_FALSE(flock_free(sim.pty_path())) << "the open port lost its own lock with the claim";
  a.close_com();
  EXPECT_TRUE(flock_free(sim.pty_path()));
  EXPECT_TRUE(b.Open_Com(kCom, 2, kvl::parity_even));
}

// A pulled adapter (the simulator closes its line): the claim's descriptor is dropped by the
// next operation that notices, so nothing leaks.
TEST_F(SimLine, ClaimOfAVanishedPortIsDropped) {
  struct tc {
    const char* what;
    bool port_open;  // the port is open when the line goes
  };
  for (const tc& c : {tc{"line goes during a transaction", true}, tc{"line goes while the port is closed", false}}) {
    SCOPED_TRACE(c.what);
    if (!sim.running() || sim.pty_path().empty()) {
      sim.stop();
      SetUp();
    }
    const int fds_before = open_fd_count();
    {
      TModbSerial a;
      use_ports(a);
      ASSERT_TRUE(a.claim_port(kCom));
      ASSERT_TRUE(a.Open_Com(kCom, 2, kvl::parity_even));
      ASSERT_EQ(read_ident(a), 0);
      if (!c.port_open) a.close_com();
      ASSERT_TRUE(sim.vanish());
      if (c.port_open) {
        EXPECT_EQ(read_ident(a), 2);
        EXPECT_EQ(a.claimed_port(), 0) << "the claim outlived its device";
        a.close_com();
      } else {
        EXPECT_FALSE(a.Open_Com(kCom, 2, kvl::parity_even));
        EXPECT_EQ(a.last_port_fault(), port_fault::no_device);
        EXPECT_EQ(a.claimed_port(), 0) << "the claim outlived its device";
      }
      EXPECT_EQ(open_fd_count(), fds_before) << "descriptors of the vanished port are still open";
    }
    EXPECT_EQ(open_fd_count(), fds_before);
  }
}

// Why an open or a claim failed, with the device file tried and the system's error number.
TEST(PortFaults, ReasonOfAFailedOpen) {
  kvl_test::ports_folder folder;
  kvl_test::pty_device dev, dev2;
  const std::string plain = folder.path() + "/plain.bin";
  std::ofstream(plain) << "not a port";
  const std::string locked = folder.path() + "/locked.bin";
  std::ofstream(locked) << "no access";
  ::chmod(locked.c_str(), 0);
  const std::string dir = folder.path() + "/sub";
  std::filesystem::create_directory(dir);

  TModbSerial holder, claimer;
  holder.set_ports_dir(folder.path());
  claimer.set_ports_dir(folder.path());
  folder.link(10, dev.slave_path());
  folder.link(11, dev2.slave_path());
  ASSERT_TRUE(holder.Open_Com(10, 2, kvl::parity_even));
  ASSERT_TRUE(claimer.claim_port(11));

  struct tc {
    const char* what;
    int port;
    std::string target;  // link target of COM<port>; "" for no link
    port_fault fault;
    int err;
    std::string path;  // last_port_path()
    int baud = 2;
    bool needs_non_root = false;
  };
  const tc cases[] = {
      {"number without a device file", 200, "", port_fault::no_device, ENOENT, ""},
      {"dangling link (adapter unplugged)", 101, folder.path() + "/ttyUSB9", port_fault::no_device, ENOENT,
       folder.path() + "/COM101"},
      {"regular file", 102, plain, port_fault::not_a_terminal, ENOTTY, canonical(plain)},
      {"character device that is no terminal", 103, "/dev/null", port_fault::not_a_terminal, ENOTTY, "/dev/null"},
      {"directory", 104, dir, port_fault::not_a_terminal, EISDIR, canonical(dir)},
      {"terminal open in another master", 10, "", port_fault::busy, EBUSY, canonical(dev.slave_path())},
      {"terminal claimed by another master", 11, "", port_fault::busy, EBUSY, canonical(dev2.slave_path())},
      {"no permission", 105, locked, port_fault::permission, EACCES, canonical(locked), 2, true},
      {"baud index the line does not have", 10, "", port_fault::settings, EINVAL, canonical(dev.slave_path()), 9},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.needs_non_root && ::geteuid() == 0) continue;  // root opens it anyway
    if (!c.target.empty()) folder.link(c.port, c.target);
    TModbSerial m;
    m.set_ports_dir(folder.path());
    EXPECT_FALSE(m.Open_Com(c.port, c.baud, kvl::parity_even));
    EXPECT_FALSE(m.is_open());
    EXPECT_EQ(kvl::port_fault_name(m.last_port_fault()), kvl::port_fault_name(c.fault));
    EXPECT_EQ(m.last_port_errno(), c.err);
    EXPECT_EQ(m.last_port_path(), c.path);
    if (c.fault == port_fault::settings) continue;  // a claim applies no settings
    EXPECT_FALSE(m.claim_port(c.port));
    EXPECT_EQ(m.claimed_port(), 0);
    EXPECT_EQ(kvl::port_fault_name(m.last_port_fault()), kvl::port_fault_name(c.fault));
    EXPECT_EQ(m.last_port_errno(), c.err);
  }

  // A successful open clears the record.
  TModbSerial m;
  m.set_ports_dir(folder.path());
  EXPECT_FALSE(m.Open_Com(200, 2, kvl::parity_even));
  holder.close_com();
  EXPECT_TRUE(m.Open_Com(10, 2, kvl::parity_even));
  EXPECT_EQ(m.last_port_fault(), port_fault::none);
  EXPECT_EQ(m.last_port_errno(), 0);
  EXPECT_EQ(m.last_port_path(), canonical(dev.slave_path()));
}

namespace {

// The group name as `stat` shows it to the user.
std::string stat_group(const std::string& path) {
  FILE* p = ::popen(("stat -L -c %G '" + path + "' 2>/dev/null").c_str(), "r");
  if (p == nullptr) return "?";
  char buf[256] = {};
  const bool got = std::fgets(buf, sizeof buf, p) != nullptr;
  ::pclose(p);
  std::string s = got ? buf : "";
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
  return s;
}

}  // namespace

// The group that gives access to a device file, for the window's advice.
TEST(PortFaults, GroupOwningTheDeviceFile) {
  kvl_test::ports_folder folder;
  const std::string file = folder.path() + "/ttyFAKE0";
  std::ofstream(file) << "";
  const std::string link = folder.path() + "/COM7";
  std::filesystem::create_symlink(file, link);

  EXPECT_EQ(kvl::device_group_name("/dev/null"), stat_group("/dev/null"));
  EXPECT_FALSE(kvl::device_group_name("/dev/null").empty());
  EXPECT_EQ(kvl::device_group_name(folder.path() + "/missing"), "");
  EXPECT_EQ(kvl::device_group_name(""), "");
  if (::geteuid() != 0) return;  // the rest changes the group of a file

  if (const group* dialout = ::getgrnam("dialout")) {
    ASSERT_EQ(::chown(file.c_str(), static_cast<uid_t>(-1), dialout->gr_gid), 0);
    EXPECT_EQ(kvl::device_group_name(file), "dialout");
    EXPECT_EQ(kvl::device_group_name(link), "dialout") << "the link's target decides";
  }
  gid_t unnamed = 43210;
  while (::getgrgid(unnamed) != nullptr) ++unnamed;
  ASSERT_EQ(::chown(file.c_str(), static_cast<uid_t>(-1), unnamed), 0);
  EXPECT_EQ(kvl::device_group_name(file), "") << "a group without a name";
}

namespace {

constexpr const char* kRefusingChildEnv = "KVL_REFUSING_LINE_CHILD";

std::string own_program() {
  char buf[PATH_MAX] = {};
  const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string();
}

}  // namespace

// Some network serial bridges (and pseudo-terminals) drop the parity of the first setting and
// answer every later tcsetattr with EINVAL, so a second program start could never open such a
// line although it already has the settings asked for. The line is imitated by a library that
// the dynamic linker puts in front of the C library's tcsetattr; it works only from the start
// of a process, so this test runs the test below in a child process under it.
TEST(RefusingLine, SecondOpenOfALineThatKeptItsSettings) {
  const std::string lib = std::string(KVL_BUILD_DIR) + "/tools/kvl_sim/libkvl_refusing_line.so";
  ASSERT_TRUE(std::filesystem::exists(lib)) << lib;
  const std::string exe = own_program();
  ASSERT_FALSE(exe.empty());
  const std::string cmd =
      "LD_PRELOAD='" + lib + "' " + kRefusingChildEnv + "=1 '" + exe + "' --gtest_filter='RefusingLineChild.*' 2>&1";
  FILE* p = ::popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::string out;
  char buf[4096];
  while (std::size_t n = std::fread(buf, 1, sizeof buf, p)) out.append(buf, n);
  const int status = ::pclose(p);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;
  EXPECT_NE(out.find("[  PASSED  ] 1 test."), std::string::npos) << out;
}

TEST(RefusingLineChild, OpensUnderTheRefusingLine) {
  if (std::getenv(kRefusingChildEnv) == nullptr)
    GTEST_SKIP() << "runs only in the child of RefusingLine.SecondOpenOfALineThatKeptItsSettings";
  using count_fn = int (*)();
  const auto refusals = reinterpret_cast<count_fn>(::dlsym(RTLD_DEFAULT, "kvl_refusing_line_refusals"));
  ASSERT_NE(refusals, nullptr) << "the refusing line is not loaded";

  kvl_test::pty_device dev;
  kvl_test::ports_folder folder;
  folder.link(5, dev.slave_path());
  dev.set_reg(0, 0x1234);
  TModbSerial m;
  m.set_ports_dir(folder.path());
  std::int32_t v = 0;

  ASSERT_TRUE(m.Open_Com(5, 2, kvl::parity_even)) << "first start";
  EXPECT_EQ(m.get_mod_regs(1, 0, 1, &v), 0);
  m.close_com();  // the line keeps our settings: giving the old ones back is refused
  ASSERT_EQ(refusals(), 1);

  // The next start finds the line as the first one left it.
  EXPECT_TRUE(m.Open_Com(5, 2, kvl::parity_even)) << kvl::port_fault_name(m.last_port_fault());
  EXPECT_GE(refusals(), 2) << "the open did not meet the refusal";
  EXPECT_EQ(m.last_port_fault(), port_fault::none);
  v = 0;
  EXPECT_EQ(m.get_mod_regs(1, 0, 1, &v), 0);
  EXPECT_EQ(v, 0x1234);

  // Settings the line does not hold are still a failure: 19200 baud is not what it kept.
  const int before = refusals();
  EXPECT_FALSE(m.Open_Com(5, 3, kvl::parity_even));
  EXPECT_GT(refusals(), before);
  EXPECT_EQ(m.last_port_fault(), port_fault::settings);
  EXPECT_EQ(m.last_port_errno(), EINVAL);
  EXPECT_FALSE(m.is_open());
}
