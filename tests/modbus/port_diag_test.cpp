// Why the port list is short: the probe of each port on real files and pseudo-terminals of a
// temporary ports folder, and the problems it gives (no permission with the group that owns the
// device, in use by another process), for the window's hint and the command line's port list.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "modbus/port_diag.h"
#include "modbus/termios_port.h"
#include "pty_device.h"
#include "silent_pty.h"

using kvl::port_fault;
using kvl::port_problem_kind;
using kvl::t_port_probe;
using kvl::t_port_problem;

namespace {

constexpr int kFirst = 150;  // above the built-in table: only the folder's links name devices

using own_pty = kvl::test::silent_pty;  // a line nobody answers on

// Another process that opens `path` and holds an exclusive flock on it until it is ended.
class lock_holder {
 public:
  explicit lock_holder(const std::string& path) {
    int ready[2];
    if (::pipe(ready) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(ready[0]);
      const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
      const char ok = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? '1' : '0';
      if (::write(ready[1], &ok, 1) != 1) _exit(1);
      for (;;) ::pause();
    }
    ::close(ready[1]);
    char c = 0;
    locked_ = pid_ > 0 && ::read(ready[0], &c, 1) == 1 && c == '1';
    ::close(ready[0]);
  }
  ~lock_holder() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  lock_holder(const lock_holder&) = delete;
  lock_holder& operator=(const lock_holder&) = delete;
  bool locked() const { return locked_; }

 private:
  pid_t pid_ = -1;
  bool locked_ = false;
};

std::string canonical(const std::string& path) { return std::filesystem::canonical(path).string(); }

gid_t gid_of(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? st.st_gid : 0;
}

// Probes kFirst .. kFirst + n - 1 through the folder.
std::vector<t_port_probe> probe(const kvl_test::ports_folder& folder, int n) {
  kvl::termios_port port;
  port.set_ports_dir(folder.path());
  std::vector<t_port_probe> out;
  for (int k = kFirst; k < kFirst + n; ++k) out.push_back(port.probe_port(k));
  return out;
}

// Fault caught: a port that exists but does not open is dropped from the list without a word,
// or reported for the wrong reason (a plain file as "busy", a missing adapter as a permission
// problem), or the same device reached by two links is reported twice.
TEST(PortDiag, ProbeOfRealDevicesGivesTheProblemsTheUserCanActOn) {
  own_pty free_line;
  own_pty held_line;
  ASSERT_FALSE(free_line.path().empty());
  ASSERT_FALSE(held_line.path().empty());
  lock_holder other(held_line.path());
  ASSERT_TRUE(other.locked()) << "the other process could not lock " << held_line.path();
  kvl_test::ports_folder folder;
  const std::string plain = folder.path() + "/plain.txt";
  std::ofstream(plain) << "no terminal";

  struct row {
    const char* what;
    std::string target;  // "" = no link at all
    bool exists;
    bool available;
    port_fault fault;
  };
  const std::vector<row> rows = {
      {"a free pseudo-terminal opens", free_line.path(), true, true, port_fault::none},
      {"a line another process holds is busy", held_line.path(), true, false, port_fault::busy},
      {"the held line again through a second link", held_line.path(), true, false, port_fault::busy},
      {"a plain file is no serial port", plain, true, false, port_fault::not_a_terminal},
      {"a link to an adapter that is not plugged in", folder.path() + "/gone", true, false, port_fault::no_device},
      {"a number that names no device", "", false, false, port_fault::no_device},
  };
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (!rows[i].target.empty()) folder.link(kFirst + static_cast<int>(i), rows[i].target);

  const std::vector<t_port_probe> probes = probe(folder, static_cast<int>(rows.size()));
  ASSERT_EQ(probes.size(), rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(rows[i].what);
    EXPECT_EQ(probes[i].com_num, kFirst + static_cast<int>(i));
    EXPECT_EQ(probes[i].exists, rows[i].exists);
    EXPECT_EQ(probes[i].available, rows[i].available);
    EXPECT_EQ(probes[i].fault, rows[i].fault) << kvl::port_fault_name(probes[i].fault);
  }
  EXPECT_EQ(probes[0].device, canonical(free_line.path()));
  EXPECT_TRUE(probes[0].have_stat);
  EXPECT_EQ(probes[0].st_gid, gid_of(free_line.path()));

  // Only the busy line is a problem, once, at its first number.
  const std::vector<t_port_problem> problems = kvl::port_problems(probes);
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0].kind, port_problem_kind::busy);
  EXPECT_EQ(problems[0].com_num, kFirst + 1);
  EXPECT_EQ(problems[0].device, canonical(held_line.path()));
  EXPECT_FALSE(kvl::no_port_available(probes));
}

// Tests run as root, whom file modes do not stop: the permission case takes the real device
// file's owner with the refusal the open of an ordinary user gets (EACCES / EPERM).
// Fault caught: a hard-coded "dialout" instead of the group that owns the device file.
TEST(PortDiag, PermissionNamesTheGroupThatOwnsTheDeviceFile) {
  own_pty line;
  ASSERT_FALSE(line.path().empty());
  const gid_t gid = gid_of(line.path());
  const std::string owner = kvl::group_name_of(gid);
  ASSERT_FALSE(owner.empty()) << "the group of " << line.path() << " has no name";
  struct stat st {};
  ASSERT_EQ(::stat(line.path().c_str(), &st), 0);

  auto refused = [&](int com, int err, bool have_stat) {
    t_port_probe p;
    p.com_num = com;
    p.path = line.path();
    p.device = line.path();
    p.exists = true;
    p.fault = port_fault::permission;
    p.err = err;
    p.have_stat = have_stat;
    p.st_gid = have_stat ? static_cast<unsigned>(st.st_gid) : 0;
    return p;
  };
  struct row {
    const char* what;
    t_port_probe probe;
    std::function<std::string(unsigned)> group_of;
    std::string group;
  };
  const std::vector<row> rows = {
      {"EACCES: the system's name of the owning group", refused(33, EACCES, true), kvl::group_name_of, owner},
      {"EPERM, another group database", refused(34, EPERM, true),
       [gid](unsigned g) { return g == gid ? std::string("dialout") : std::string(); }, "dialout"},
      {"no stat of the file: no group", refused(35, EACCES, false), kvl::group_name_of, ""},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    const std::vector<t_port_problem> problems = kvl::port_problems({r.probe}, r.group_of);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].kind, port_problem_kind::permission);
    EXPECT_EQ(problems[0].com_num, r.probe.com_num);
    EXPECT_EQ(problems[0].device, line.path());
    EXPECT_EQ(problems[0].group, r.group);
    EXPECT_EQ(kvl::probe_group(r.probe, r.group_of), r.group);
  }
  // The device group the window names for a failed open is the same lookup.
  EXPECT_EQ(kvl::device_group_name(line.path()), owner);
}

// Fault caught: "no ports found" said while a port opens, or kept quiet when none does.
TEST(PortDiag, NoDevicesAtAllIsNoProblemButNoPort) {
  kvl_test::ports_folder folder;
  const std::vector<t_port_probe> probes = probe(folder, 8);
  for (const t_port_probe& p : probes) {
    EXPECT_FALSE(p.exists);
    EXPECT_FALSE(p.available);
  }
  EXPECT_TRUE(kvl::port_problems(probes).empty());
  EXPECT_TRUE(kvl::no_port_available(probes));
  EXPECT_TRUE(kvl::no_port_available({}));
}

// Fault caught: the tooltip names a by-id entry that leads to another adapter, or misses the one
// that leads to this one through a relative link.
TEST(PortDiag, StableNamesAreTheLinksThatLeadToTheDevice) {
  own_pty line;
  own_pty other;
  kvl_test::ports_folder by_id;
  const std::string rel = std::filesystem::relative(line.path(), by_id.path()).string();
  std::filesystem::create_symlink(rel, by_id.path() + "/usb-FTDI_FT232R_USB_UART_A1B2C3-if00-port0");
  std::filesystem::create_symlink(line.path(), by_id.path() + "/usb-Prolific_0001-if00-port0");
  std::filesystem::create_symlink(other.path(), by_id.path() + "/usb-CH340_0002-if00-port0");
  std::filesystem::create_symlink(by_id.path() + "/nothing", by_id.path() + "/usb-dangling");

  const std::vector<std::string> expected = {by_id.path() + "/usb-FTDI_FT232R_USB_UART_A1B2C3-if00-port0",
                                             by_id.path() + "/usb-Prolific_0001-if00-port0"};
  EXPECT_EQ(kvl::by_id_names(line.path(), by_id.path()), expected);
  EXPECT_EQ(kvl::by_id_names(line.path(), by_id.path() + "/"), expected);
  EXPECT_EQ(kvl::by_id_names(other.path(), by_id.path()).size(), 1u);
  EXPECT_TRUE(kvl::by_id_names(line.path(), by_id.path() + "/missing").empty());
  EXPECT_TRUE(kvl::by_id_names("", by_id.path()).empty());
}

}  // namespace
