// Port layer of TModbSerial: the port map, opening and closing a port with its line settings,
// the claim that keeps a port ours across opens, and why an open failed.
#include <fcntl.h>
#include <grp.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <vector>

#include "modbus/serial_io.h"

namespace kvl {

namespace {

constexpr std::array<speed_t, max_baud_idx + 1> kSpeeds = {B2400, B4800, B9600, B19200, B38400, B57600, B115200};

// Built-in names: COM1..32 ttyS, COM33..64 ttyUSB, COM65..96 ttyACM.
struct builtin_range {
  int first;
  const char* prefix;
};
constexpr std::array<builtin_range, 3> kBuiltin = {{{1, "/dev/ttyS"}, {33, "/dev/ttyUSB"}, {65, "/dev/ttyACM"}}};
constexpr int kBuiltinSpan = 32;

constexpr int kOpenFlags = O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC;

void set_line(termios& tio, int baud, int parity) {
  tio.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF |
                                        IXANY | IGNPAR | INPCK | IUCLC | IMAXBEL);
  tio.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  tio.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ECHOE | ECHOK | ICANON | ISIG | IEXTEN);
  tio.c_cflag &= ~static_cast<tcflag_t>(CSIZE | CSTOPB | PARENB | PARODD | CMSPAR | CRTSCTS);
  tio.c_cflag |= CS8 | CREAD | CLOCAL;
  switch (parity) {
    case parity_odd: tio.c_cflag |= PARENB | PARODD; break;
    case parity_even: tio.c_cflag |= PARENB; break;
    case parity_mark: tio.c_cflag |= PARENB | PARODD | CMSPAR; break;
    case parity_space: tio.c_cflag |= PARENB | CMSPAR; break;
    default: break;
  }
  if (parity != parity_none) tio.c_iflag |= INPCK;
  tio.c_cc[VMIN] = 0;
  tio.c_cc[VTIME] = 0;
  cfsetispeed(&tio, kSpeeds[static_cast<std::size_t>(baud)]);
  cfsetospeed(&tio, kSpeeds[static_cast<std::size_t>(baud)]);
}

// What some lines do not keep: pseudo-terminals and network serial bridges drop the parity
// (and with it parity checking) and force 8 data bits, which is what we ask for anyway.
constexpr tcflag_t kUnkeptCflag = CSIZE | PARENB | PARODD | CMSPAR;
constexpr tcflag_t kUnkeptIflag = INPCK;

// True when the line already holds the settings `want`, apart from what it does not keep.
bool line_holds(const termios& want, const termios& have) {
  return (have.c_cflag & CSIZE) == CS8 && (want.c_cflag & ~kUnkeptCflag) == (have.c_cflag & ~kUnkeptCflag) &&
         (want.c_iflag & ~kUnkeptIflag) == (have.c_iflag & ~kUnkeptIflag) && want.c_oflag == have.c_oflag &&
         want.c_lflag == have.c_lflag && want.c_cc[VMIN] == have.c_cc[VMIN] &&
         want.c_cc[VTIME] == have.c_cc[VTIME] && cfgetispeed(&want) == cfgetispeed(&have) &&
         cfgetospeed(&want) == cfgetospeed(&have);
}

port_fault fault_of_errno(int err) {
  switch (err) {
    case ENOENT:
    case ENODEV:
    case ENXIO:
    case ENOTDIR:
      return port_fault::no_device;
    case EACCES:
    case EPERM:
      return port_fault::permission;
    case EBUSY:
    case EWOULDBLOCK:
      return port_fault::busy;
    case ENOTTY:
    case EISDIR:
      return port_fault::not_a_terminal;
    default:
      return port_fault::other;
  }
}

// The device a path leads to, for messages: links resolved where they resolve.
std::string resolved_path(const std::string& path) {
  char buf[PATH_MAX];
  if (!path.empty() && ::realpath(path.c_str(), buf) != nullptr) return buf;
  return path;
}

bool same_file(int fd_a, int fd_b) {
  struct stat a {}, b {};
  return ::fstat(fd_a, &a) == 0 && ::fstat(fd_b, &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool same_file(int fd, const std::string& path) {
  struct stat a {}, b {};
  return ::fstat(fd, &a) == 0 && ::stat(path.c_str(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Another descriptor has set TIOCEXCL on this terminal (a root open gets past TIOCEXCL, so
// the flag is asked for explicitly).
bool exclusive_elsewhere(int fd) {
  int excl = 0;
  return ::ioctl(fd, TIOCGEXCL, &excl) == 0 && excl != 0;
}

}  // namespace

std::string port_device_path(const std::string& ports_dir, int port_num) {
  if (port_num < 1 || port_num > kComPortCount) return {};
  if (!ports_dir.empty()) {
    std::string entry = ports_dir;
    if (entry.back() != '/') entry += '/';
    entry += "COM" + std::to_string(port_num);
    struct stat st {};
    if (::lstat(entry.c_str(), &st) == 0) return entry;  // the folder wins, even over a dangling link
  }
  for (const auto& r : kBuiltin)
    if (port_num >= r.first && port_num < r.first + kBuiltinSpan) return r.prefix + std::to_string(port_num - r.first);
  return {};
}

std::string device_group_name(const std::string& path) {
  struct stat st {};
  if (path.empty() || ::stat(path.c_str(), &st) != 0) return {};
  std::vector<char> buf(4096);
  group gr{};
  group* found = nullptr;
  while (::getgrgid_r(st.st_gid, &gr, buf.data(), buf.size(), &found) == ERANGE && buf.size() < (1u << 20))
    buf.resize(buf.size() * 2);
  return found != nullptr && found->gr_name != nullptr ? found->gr_name : std::string();
}

const char* port_fault_name(port_fault f) {
  switch (f) {
    case port_fault::none: return "none";
    case port_fault::no_device: return "no_device";
    case port_fault::permission: return "permission";
    case port_fault::busy: return "busy";
    case port_fault::not_a_terminal: return "not_a_terminal";
    case port_fault::settings: return "settings";
    case port_fault::other: return "other";
  }
  return "other";
}

TModbSerial::TModbSerial() = default;

TModbSerial::~TModbSerial() {
  close_com();
  release_claim();
}

void TModbSerial::set_port_fault(port_fault f, int err) {
  port_fault_ = f;
  port_errno_ = err;
}

TModbSerial::opened TModbSerial::open_device(int port_num) const {
  opened o;
  const std::string path = device_path(port_num);
  o.path = resolved_path(path);
  if (path.empty()) {
    o.err = ENOENT;
    o.fault = port_fault::no_device;
    return o;
  }
  const int fd = ::open(path.c_str(), kOpenFlags);
  if (fd < 0) {
    o.err = errno;
    o.fault = fault_of_errno(o.err);
    return o;
  }
  // Under our own claim the claim's lock already keeps everybody else out.
  const bool under_claim = claim_fd_ >= 0 && same_file(fd, claim_fd_);
  if (!::isatty(fd)) {
    o.err = ENOTTY;
  } else if (exclusive_elsewhere(fd)) {
    o.err = EBUSY;
  } else if (!under_claim && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    o.err = errno == EWOULDBLOCK ? EBUSY : errno;
  }
  if (o.err != 0) {
    ::close(fd);
    o.fault = fault_of_errno(o.err);
    return o;
  }
  o.fd = fd;
  o.locked = !under_claim;
  return o;
}

void TModbSerial::release_device(int fd, bool excl, bool locked) {
  if (excl) ::ioctl(fd, TIOCNXCL);
  if (locked) ::flock(fd, LOCK_UN);
  ::close(fd);
}

// Applies the line settings; `before` receives what close_com gives back.
bool TModbSerial::apply_line_settings(int fd, int baud, int parity, termios& before) {
  if (::tcgetattr(fd, &before) != 0) {
    last_err = errno;
    set_port_fault(port_fault::settings, last_err);
    return false;
  }
  termios want = before;
  set_line(want, baud, parity);
  if (::tcsetattr(fd, TCSANOW, &want) == 0) return true;
  last_err = errno;
  // Some lines drop the parity on the first setting and refuse every later one (EINVAL); a
  // line that already holds what we ask for is usable as it is.
  termios have{};
  if (::tcgetattr(fd, &have) == 0 && line_holds(want, have)) return true;
  ::tcsetattr(fd, TCSANOW, &before);
  set_port_fault(port_fault::settings, last_err);
  return false;
}

void TModbSerial::discard_input() {
  scan_buf_pos = 0;
  inp_data_len = 0;
  if (hComPort >= 0) ::tcflush(hComPort, TCIOFLUSH);
}

bool TModbSerial::Open_Com(int port_idx, int curr_baud, int parity_l) {
  com_idx = port_idx;
  baud_idx = curr_baud;
  parity_idx = parity_l;
  close_com();
  if (curr_baud < 0 || curr_baud > max_baud_idx || parity_l < parity_none || parity_l > parity_space) {
    last_err = EINVAL;
    port_path_ = resolved_path(device_path(port_idx));
    set_port_fault(port_fault::settings, EINVAL);
    return false;
  }
  const opened o = open_device(port_idx);
  port_path_ = o.path;
  if (o.fd < 0) {
    set_port_fault(o.fault, o.err);
    return false;
  }
  excl_set_ = ::ioctl(o.fd, TIOCEXCL) == 0;
  termios before{};
  if (!apply_line_settings(o.fd, curr_baud, parity_l, before)) {
    // A port whose settings did not apply is not kept: a later setup_port must not reuse it.
    release_device(o.fd, excl_set_, o.locked);
    excl_set_ = false;
    return false;
  }
  hComPort = o.fd;
  port_locked_ = o.locked;
  saved_tio_ = before;
  tio_saved_ = true;

  // USB adapters otherwise hold answers back by their latency timer; refusal is no error.
  serial_flags_changed_ = false;
  serial_struct ss{};
  if (::ioctl(hComPort, TIOCGSERIAL, &ss) == 0 && (ss.flags & ASYNC_LOW_LATENCY) == 0) {
    saved_serial_flags_ = ss.flags;
    ss.flags |= ASYNC_LOW_LATENCY;
    serial_flags_changed_ = ::ioctl(hComPort, TIOCSSERIAL, &ss) == 0;
  }
  // What the line delivered before (even while the port was closed: a terminal keeps its
  // input queue between opens) belongs to nobody.
  discard_input();
  set_port_fault(port_fault::none, 0);
  return true;
}

bool TModbSerial::setup_port(int port_id, int baud_id, int parity_id) {
  if (is_open() && port_id == com_idx && baud_id == baud_idx && parity_id == parity_idx) return true;
  return Open_Com(port_id, baud_id, parity_id);
}

void TModbSerial::close_com() {
  scan_buf_pos = 0;
  inp_data_len = 0;
  if (hComPort >= 0) {
    // Failures here (a port that has vanished) change nothing: the handle is given back all the same.
    if (serial_flags_changed_) {
      serial_struct ss{};
      if (::ioctl(hComPort, TIOCGSERIAL, &ss) == 0) {
        ss.flags = saved_serial_flags_;
        ::ioctl(hComPort, TIOCSSERIAL, &ss);
      }
    }
    if (tio_saved_) ::tcsetattr(hComPort, TCSANOW, &saved_tio_);
    release_device(hComPort, excl_set_, port_locked_);
    hComPort = -1;
    tio_saved_ = false;
    excl_set_ = false;
    port_locked_ = false;
    serial_flags_changed_ = false;
  }
  drop_claim_if_gone();
}

int TModbSerial::get_baud_value(int idx) const {
  if (idx < 0 || idx > max_baud_idx) return 0;
  return baud_tab[static_cast<std::size_t>(idx)];
}

int TModbSerial::fill_com_table(bool* com_tab, int tab_len) {
  close_com();
  if (com_tab == nullptr) return 0;
  for (int k = 1; k <= tab_len; ++k) {
    const opened o = open_device(k);
    com_tab[k - 1] = o.fd >= 0;
    if (o.fd >= 0) release_device(o.fd, false, o.locked);
  }
  return 0;
}

// ---------------------------------------------------------------- claim

bool TModbSerial::claim_port(int port_num) {
  drop_claim_if_gone();
  const std::string path = device_path(port_num);
  port_path_ = resolved_path(path);
  if (claim_fd_ >= 0 && claim_port_ == port_num && !path.empty() && same_file(claim_fd_, path)) {
    set_port_fault(port_fault::none, 0);
    return true;
  }
  release_claim();
  if (path.empty()) {
    set_port_fault(port_fault::no_device, ENOENT);
    return false;
  }
  // Our own open port on this device holds TIOCEXCL (which keeps out any further open but
  // root's) and its own lock; both are ours, so they step aside for the claim.
  const bool own_open = hComPort >= 0 && same_file(hComPort, path);
  if (own_open && excl_set_) ::ioctl(hComPort, TIOCNXCL);
  const int fd = ::open(path.c_str(), kOpenFlags);
  const int open_err = errno;
  if (own_open && excl_set_) ::ioctl(hComPort, TIOCEXCL);
  if (fd < 0) {
    set_port_fault(fault_of_errno(open_err), open_err);
    return false;
  }
  int err = 0;
  if (!::isatty(fd)) {
    err = ENOTTY;
  } else if (!own_open && exclusive_elsewhere(fd)) {
    err = EBUSY;
  } else {
    if (own_open && port_locked_) ::flock(hComPort, LOCK_UN);
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      err = errno == EWOULDBLOCK ? EBUSY : errno;
      if (own_open && port_locked_) ::flock(hComPort, LOCK_EX | LOCK_NB);
    } else if (own_open) {
      port_locked_ = false;
    }
  }
  if (err != 0) {
    ::close(fd);
    set_port_fault(fault_of_errno(err), err);
    return false;
  }
  claim_fd_ = fd;
  claim_port_ = port_num;
  set_port_fault(port_fault::none, 0);
  return true;
}

void TModbSerial::release_claim() {
  if (claim_fd_ < 0) return;
  const bool port_under_claim = hComPort >= 0 && !port_locked_ && same_file(hComPort, claim_fd_);
  ::flock(claim_fd_, LOCK_UN);
  ::close(claim_fd_);
  claim_fd_ = -1;
  claim_port_ = 0;
  // An open port that relied on the claim goes on under its own lock.
  if (port_under_claim) port_locked_ = ::flock(hComPort, LOCK_EX | LOCK_NB) == 0;
}

// A claimed device that has gone (adapter pulled, pseudo-terminal closed) reports a hang-up
// or an error on the claim's descriptor; the descriptor is of no use any more and is closed.
void TModbSerial::drop_claim_if_gone() {
  if (claim_fd_ < 0) return;
  pollfd p{claim_fd_, POLLIN, 0};
  if (::poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
    ::close(claim_fd_);
    claim_fd_ = -1;
    claim_port_ = 0;
  }
}

}  // namespace kvl
