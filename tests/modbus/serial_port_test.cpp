// Port layer of TModbSerial on pseudo-terminals: the port map, exclusive opening, line settings
// and their restoration, probing, and the logic behind the two connection selectors.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include "modbus/port_list.h"
#include "modbus/serial_io.h"
#include "pty_device.h"

using kvl::TModbSerial;

namespace {

// A descriptor of our own on the slave side, to look at (and disturb) the line settings.
struct side_fd {
  explicit side_fd(const std::string& path) : fd(::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK)) {}
  ~side_fd() {
    if (fd >= 0) ::close(fd);
  }
  termios get() const {
    termios t{};
    EXPECT_EQ(::tcgetattr(fd, &t), 0);
    return t;
  }
  int fd;
};

// What close_com gives back: the settings from before the open, without local echo.
termios without_echo(termios t) {
  t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL);
  return t;
}

bool same_termios(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
         std::equal(std::begin(a.c_cc), std::end(a.c_cc), std::begin(b.c_cc)) && cfgetispeed(&a) == cfgetispeed(&b) &&
         cfgetospeed(&a) == cfgetospeed(&b);
}

// Reads from a non-blocking descriptor until `last` has come (or 5 s passed, or the descriptor failed).
std::string read_until(int fd, char last) {
  std::string got;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (got.empty() || got.back() != last) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
    char buf[64];
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
    if (n <= 0) break;
    got.append(buf, static_cast<std::size_t>(n));
  }
  return got;
}

}  // namespace

TEST(PortMap, FolderFirstThenBuiltInTable) {
  kvl_test::ports_folder folder;
  kvl_test::pty_device dev;
  const std::string com1 = folder.link(1, dev.slave_path());
  const std::string com200 = folder.link(200, dev.slave_path());
  const std::string com40 = folder.link(40, "/nonexistent/device");  // a dangling link still wins
  const std::string com257 = folder.link(257, dev.slave_path());
  struct tc {
    int n;
    std::string with_folder, without_folder;
  };
  const tc cases[] = {
      {1, com1, "/dev/ttyS0"},
      {2, "/dev/ttyS1", "/dev/ttyS1"},
      {32, "/dev/ttyS31", "/dev/ttyS31"},
      {33, "/dev/ttyUSB0", "/dev/ttyUSB0"},
      {40, com40, "/dev/ttyUSB7"},
      {64, "/dev/ttyUSB31", "/dev/ttyUSB31"},
      {65, "/dev/ttyACM0", "/dev/ttyACM0"},
      {96, "/dev/ttyACM31", "/dev/ttyACM31"},
      {97, "", ""},
      {200, com200, ""},
      {256, "", ""},
      {257, "", ""},
      {0, "", ""},
      {-3, "", ""},
  };
  EXPECT_EQ(kvl::port_device_path(folder.path() + "/", 1), com1);
  for (const auto& c : cases) {
    EXPECT_EQ(kvl::port_device_path(folder.path(), c.n), c.with_folder) << "COM" << c.n;
    EXPECT_EQ(kvl::port_device_path("", c.n), c.without_folder) << "COM" << c.n;
  }

  // A number above 96 opens only through the folder.
  TModbSerial m;
  EXPECT_FALSE(m.Open_Com(200, 2, 2));
  m.set_ports_dir(folder.path());
  EXPECT_TRUE(m.Open_Com(200, 2, 2));
  EXPECT_EQ(m.device_path(200), com200);
}

TEST(SerialPort, OnlyTerminalsOpen) {
  kvl_test::ports_folder folder;
  const std::string plain = folder.path() + "/plain.bin";
  std::ofstream(plain) << "not a port";
  const std::string dir = folder.path() + "/sub";
  std::filesystem::create_directory(dir);
  struct tc {
    const char* what;
    std::string target;
  };
  const tc cases[] = {{"regular file", plain},
                      {"character device that is no terminal", "/dev/null"},
                      {"directory", dir},
                      {"dangling link", folder.path() + "/missing"}};
  TModbSerial m;
  m.set_ports_dir(folder.path());
  int n = 100;
  for (const auto& c : cases) {
    folder.link(n, c.target);
    EXPECT_FALSE(m.Open_Com(n, 2, 2)) << c.what;
    EXPECT_FALSE(m.is_open()) << c.what;
    EXPECT_FALSE(m.setup_port(n, 2, 2)) << c.what;
    ++n;
  }
  std::ifstream in(plain);
  std::string content;
  std::getline(in, content);
  EXPECT_EQ(content, "not a port");
}

TEST(SerialPort, ExclusiveUse) {
  kvl_test::pty_device dev;
  kvl_test::ports_folder folder;
  folder.link(3, dev.slave_path());
  TModbSerial a, b;
  a.set_ports_dir(folder.path());
  b.set_ports_dir(folder.path());

  ASSERT_TRUE(a.Open_Com(3, 2, 2));
  EXPECT_FALSE(b.Open_Com(3, 2, 2)) << "a port held by another open must not be shared";
  EXPECT_FALSE(b.is_open());
  bool avail[4] = {true, true, true, true};
  EXPECT_EQ(b.fill_com_table(avail, 4), 0);
  EXPECT_FALSE(avail[2]) << "the probe lists a port another holder uses";

  // Probing closes the prober's own port first, so its own port is found.
  EXPECT_EQ(a.fill_com_table(avail, 4), 0);
  EXPECT_FALSE(a.is_open());
  EXPECT_TRUE(avail[2]);
  EXPECT_TRUE(b.Open_Com(3, 2, 2));
  EXPECT_FALSE(a.setup_port(3, 2, 2));
  b.close_com();
  EXPECT_TRUE(a.setup_port(3, 2, 2));
}

TEST(SerialPort, LineSettingsAppliedAndRestored) {
  kvl_test::pty_device dev;
  kvl_test::ports_folder folder;
  folder.link(5, dev.slave_path());
  side_fd side(dev.slave_path());
  ASSERT_GE(side.fd, 0);
  termios before = side.get();
  before.c_lflag |= ICANON | ECHO | ECHONL;
  before.c_iflag |= ICRNL | IXON;
  before.c_cc[VMIN] = 1;
  cfsetspeed(&before, B38400);
  ASSERT_EQ(::tcsetattr(side.fd, TCSANOW, &before), 0);
  before = side.get();
  ASSERT_NE(before.c_lflag & ECHO, 0u);
  const termios given_back = without_echo(before);

  struct tc {
    int baud_idx, parity;
    speed_t speed;
  };
  const tc cases[] = {{2, kvl::parity_even, B9600},
                      {0, kvl::parity_none, B2400},
                      {6, kvl::parity_odd, B115200},
                      {3, kvl::parity_mark, B19200},
                      {5, kvl::parity_space, B57600}};
  TModbSerial m;
  m.set_ports_dir(folder.path());
  for (const auto& c : cases) {
    ASSERT_TRUE(m.Open_Com(5, c.baud_idx, c.parity)) << c.baud_idx;
    EXPECT_EQ(m.baud_index(), c.baud_idx);
    EXPECT_EQ(m.parity_mode(), c.parity);
    const termios t = side.get();
    EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG), 0u);
    EXPECT_EQ(t.c_iflag & (ICRNL | IXON | IXOFF), 0u);
    EXPECT_EQ(t.c_oflag & OPOST, 0u);
    EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_NE(t.c_cflag & CLOCAL, 0u);
    EXPECT_EQ(t.c_cflag & CRTSCTS, 0u);
    EXPECT_EQ(t.c_cc[VMIN], 0);
    EXPECT_EQ(t.c_cc[VTIME], 0);
    EXPECT_EQ(cfgetospeed(&t), c.speed);
    m.close_com();
    EXPECT_FALSE(m.is_open());
    EXPECT_TRUE(same_termios(side.get(), given_back))
        << "close_com must give the previous settings back, without the echo";
  }
  // The destructor gives the port back as well.
  {
    TModbSerial scoped;
    scoped.set_ports_dir(folder.path());
    ASSERT_TRUE(scoped.Open_Com(5, 2, 2));
  }
  EXPECT_TRUE(same_termios(side.get(), given_back));
}

// A line that stays open after close_com (here the slave side of a pseudo-terminal held by
// another descriptor, as our claim holds a port between polling cycles) must not echo: what the
// bus sends would go straight back onto it, and every device would hear its answer twice.
TEST(SerialPort, LineHeldOpenAfterCloseDoesNotEcho) {
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(master, 0);
  ASSERT_EQ(::grantpt(master), 0);
  ASSERT_EQ(::unlockpt(master), 0);
  const std::string slave = ::ptsname(master);
  kvl_test::ports_folder folder;
  folder.link(5, slave);
  side_fd side(slave);  // the slave side stays open throughout
  ASSERT_GE(side.fd, 0);
  termios echoing = side.get();
  echoing.c_lflag |= ECHO | ECHONL | ICANON;
  ASSERT_EQ(::tcsetattr(side.fd, TCSANOW, &echoing), 0);
  {
    TModbSerial m;
    m.set_ports_dir(folder.path());
    ASSERT_TRUE(m.Open_Com(5, 2, kvl::parity_even));
    m.close_com();
  }
  // The bus sends a line; the holder reads it, then answers with a marker. An echo would have
  // been queued towards the master side as the line was received, so ahead of the marker.
  const std::string sent = "ABC\n";
  ASSERT_EQ(::write(master, sent.data(), sent.size()), static_cast<ssize_t>(sent.size()));
  std::string got = read_until(side.fd, '\n');
  EXPECT_EQ(got, sent);
  ASSERT_EQ(::write(side.fd, "Z", 1), 1);
  EXPECT_EQ(read_until(master, 'Z'), "Z") << "the line echoed what the bus sent";
  ::close(master);
}

TEST(SerialPort, SetupPortReopensOnlyOnChange) {
  kvl_test::pty_device dev;
  kvl_test::ports_folder folder;
  folder.link(5, dev.slave_path());
  folder.link(6, dev.slave_path());
  side_fd side(dev.slave_path());
  TModbSerial m;
  m.set_ports_dir(folder.path());

  // The side descriptor marks the open port; an open (re)applies VMIN = 0 and so clears the mark.
  const auto mark = [&] {
    termios t = side.get();
    t.c_cc[VMIN] = 5;
    ASSERT_EQ(::tcsetattr(side.fd, TCSANOW, &t), 0);
  };
  const auto reopened = [&] { return side.get().c_cc[VMIN] == 0; };

  ASSERT_TRUE(m.setup_port(5, 2, 2));
  mark();
  EXPECT_TRUE(m.setup_port(5, 2, 2));
  EXPECT_FALSE(reopened()) << "same settings: the open port is kept";
  struct tc {
    int port, baud, parity;
  };
  for (const tc& c : {tc{5, 2, 0}, tc{5, 3, 0}, tc{6, 3, 0}}) {
    mark();
    EXPECT_TRUE(m.setup_port(c.port, c.baud, c.parity));
    EXPECT_TRUE(reopened()) << c.port << " " << c.baud << " " << c.parity;
    EXPECT_EQ(m.com_index(), c.port);
  }
  m.close_com();
  EXPECT_TRUE(m.setup_port(6, 3, 0)) << "after close_com the same settings open again";
  EXPECT_TRUE(m.is_open());
}

TEST(SerialPort, ArgumentsAndProperties) {
  TModbSerial m;
  EXPECT_EQ(m.max_baud_index(), 6);
  EXPECT_FALSE(m.is_open());
  const int bauds[] = {2400, 4800, 9600, 19200, 38400, 57600, 115200};
  for (int i = 0; i <= 6; ++i) EXPECT_EQ(m.get_baud_value(i), bauds[i]);
  for (int i : {-1, 7, 100}) EXPECT_EQ(m.get_baud_value(i), 0) << i;

  kvl_test::pty_device dev;
  kvl_test::ports_folder folder;
  folder.link(9, dev.slave_path());
  m.set_ports_dir(folder.path());
  struct tc {
    int baud, parity;
  };
  for (const tc& c : {tc{7, 2}, tc{-1, 2}, tc{2, 5}, tc{2, -1}}) {
    EXPECT_FALSE(m.Open_Com(9, c.baud, c.parity)) << c.baud << "/" << c.parity;
    EXPECT_FALSE(m.is_open());
    // The values are remembered even when the open fails.
    EXPECT_EQ(m.com_index(), 9);
    EXPECT_EQ(m.baud_index(), c.baud);
    EXPECT_EQ(m.parity_mode(), c.parity);
  }
  EXPECT_FALSE(m.Open_Com(150, 2, 2)) << "unmapped number";
  EXPECT_EQ(m.com_index(), 150);
}

TEST(SerialPort, ProbeFindsMappedPorts) {
  kvl_test::pty_device d1, d2;
  kvl_test::ports_folder folder;
  folder.link(120, d1.slave_path());
  folder.link(256, d2.slave_path());
  folder.link(130, "/dev/null");
  TModbSerial m;
  m.set_ports_dir(folder.path());
  std::array<bool, 256> avail{};
  avail.fill(true);
  EXPECT_EQ(m.fill_com_table(avail.data(), 256), 0);
  for (int k = 97; k <= 256; ++k) EXPECT_EQ(avail[static_cast<std::size_t>(k - 1)], k == 120 || k == 256) << "COM" << k;

  // The list shows exactly the ports found, and the configured one is picked out of it.
  const auto full = kvl::com_list_items(avail.data(), 256);
  ASSERT_GE(full.size(), 2u);
  EXPECT_EQ(full.back(), "COM256");
  EXPECT_EQ(kvl::select_com_index(full, 256), static_cast<int>(full.size()) - 1);
}

TEST(PortSelectors, ListLogic) {
  struct num_case {
    const char* text;
    int n;
  };
  const num_case nums[] = {{"COM12", 12}, {"COM1", 1},  {"COM256", 256}, {"COM", 0},  {"CO", 0},    {"", 0},
                           {"COMx", 0},   {"COM1x", 0}, {"COM257", 0},   {"COM0", 0}, {"COM-5", 0}, {"COM 3", 0}};
  for (const auto& c : nums) EXPECT_EQ(kvl::com_num_from_list(c.text), c.n) << c.text;

  const std::vector<std::string> items = {"COM1", "COM12", "COM120"};
  EXPECT_EQ(kvl::select_com_index({}, 1), std::nullopt) << "an empty list keeps its selection";
  EXPECT_EQ(kvl::select_com_index(items, 1), 0);
  EXPECT_EQ(kvl::select_com_index(items, 12), 1);
  EXPECT_EQ(kvl::select_com_index(items, 120), 2);
  EXPECT_EQ(kvl::select_com_index(items, 2), -1) << "a port not in the list clears the selection";
  EXPECT_EQ(kvl::select_com_index(items, 0), -1);

  const bool avail[5] = {false, true, false, true, true};
  EXPECT_EQ(kvl::com_list_items(avail, 5), (std::vector<std::string>{"COM2", "COM4", "COM5"}));
  EXPECT_TRUE(kvl::com_list_items(avail, 0).empty());

  const auto addrs = kvl::mod_addr_items();
  ASSERT_EQ(addrs.size(), 247u);
  EXPECT_EQ(addrs.front(), "1");
  EXPECT_EQ(addrs.back(), "247");
  for (int a : {1, 100, 247}) EXPECT_EQ(kvl::mod_addr_from_index(kvl::mod_addr_index(a)), a);
  EXPECT_EQ(kvl::mod_addr_from_index(-1), 0);
  EXPECT_EQ(kvl::mod_addr_from_index(247), 0);
  EXPECT_EQ(kvl::mod_addr_index(0), -1);
  EXPECT_EQ(kvl::mod_addr_index(248), -1);
}
