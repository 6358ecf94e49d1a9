// The serial line as a byte port: the port map, opening and closing a port with its line
// settings, the claim that keeps a port ours across opens, why an open failed, and the bytes
// going in and out.
#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <vector>

#include "modbus/fd_wait.h"
#include "modbus/port_diag.h"
#include "modbus/termios_port.h"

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

// The Modbus serial line standard fixes the frame silence above 19200 baud.
constexpr int kMinFrameSilenceUs = 1750;

void sleep_ms(int ms) {
  timespec ts{0, static_cast<long>(ms) * 1000000L};
  while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
  }
}

void set_line(termios& tio, int baud, int parity) {
  tio.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF |
                                        IXANY | IGNPAR | INPCK | IUCLC | IMAXBEL);
  tio.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  tio.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ECHOE | ECHOK | ICANON | ISIG | IEXTEN);
  tio.c_cflag &= ~static_cast<tcflag_t>(CSIZE | CSTOPB | PARENB | PARODD | CMSPAR | CRTSCTS);
  tio.c_cflag |= CS8 | CREAD | CLOCAL;
  switch (parity) {
    case parity_odd:
      tio.c_cflag |= PARENB | PARODD;
      break;
    case parity_even:
      tio.c_cflag |= PARENB;
      break;
    case parity_mark:
      tio.c_cflag |= PARENB | PARODD | CMSPAR;
      break;
    case parity_space:
      tio.c_cflag |= PARENB | CMSPAR;
      break;
    default:
      break;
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
         want.c_lflag == have.c_lflag && want.c_cc[VMIN] == have.c_cc[VMIN] && want.c_cc[VTIME] == have.c_cc[VTIME] &&
         cfgetispeed(&want) == cfgetispeed(&have) && cfgetospeed(&want) == cfgetospeed(&have);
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
  struct stat a {
  }, b{};
  return ::fstat(fd_a, &a) == 0 && ::fstat(fd_b, &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool same_file(int fd, const std::string& path) {
  struct stat a {
  }, b{};
  return ::fstat(fd, &a) == 0 && ::stat(path.c_str(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Another descriptor has set TIOCEXCL on this terminal (a root open gets past TIOCEXCL, so
// the flag is asked for explicitly).
bool exclusive_elsewhere(int fd) {
  int excl = 0;
  return ::ioctl(fd, TIOCGEXCL, &excl) == 0 && excl != 0;
}

}  // namespace

int answer_timeout_ms(int char_send_cnt, int expected_len, int baud_idx) {
  if (baud_idx < 0 || baud_idx > max_baud_idx) return 70;
  const float t = static_cast<float>(char_send_cnt + expected_len) * char_time_tab[static_cast<std::size_t>(baud_idx)];
  return static_cast<int>(t) + 70;
}

int char_time_us(int baud_idx) {
  if (baud_idx < 0 || baud_idx > max_baud_idx) return 0;
  const int baud = baud_tab[static_cast<std::size_t>(baud_idx)];
  return (kCharBits * 1000000 + baud - 1) / baud;
}

int frame_silence_us(int baud_idx) {
  if (baud_idx < 0 || baud_idx > max_baud_idx) return kMinFrameSilenceUs;
  const int baud = baud_tab[static_cast<std::size_t>(baud_idx)];
  return std::max(kMinFrameSilenceUs, (kCharBits * 3500000 + baud - 1) / baud);
}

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
  return group_name_of(st.st_gid);
}

termios_port::~termios_port() {
  close();
  release_claim();
}

void termios_port::set_fault(port_fault f, int err) {
  fault_ = f;
  fault_errno_ = err;
}

termios_port::opened termios_port::open_device(int port_num) const {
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

void termios_port::release_device(int fd, bool excl, bool locked) {
  if (excl) ::ioctl(fd, TIOCNXCL);
  if (locked) ::flock(fd, LOCK_UN);
  ::close(fd);
}

// Applies the line settings; `before` receives what close gives back.
bool termios_port::apply_line_settings(int fd, int baud, int parity, termios& before) {
  if (::tcgetattr(fd, &before) != 0) {
    last_err_ = errno;
    set_fault(port_fault::settings, last_err_);
    return false;
  }
  termios want = before;
  set_line(want, baud, parity);
  if (::tcsetattr(fd, TCSANOW, &want) == 0) return true;
  last_err_ = errno;
  // Some lines drop the parity on the first setting and refuse every later one (EINVAL); a
  // line that already holds what we ask for is usable as it is.
  termios have{};
  if (::tcgetattr(fd, &have) == 0 && line_holds(want, have)) return true;
  ::tcsetattr(fd, TCSANOW, &before);
  set_fault(port_fault::settings, last_err_);
  return false;
}

bool termios_port::open(int port_idx, int curr_baud, int parity_l) {
  port_num_ = port_idx;
  baud_idx_ = curr_baud;
  parity_ = parity_l;
  close();
  if (curr_baud < 0 || curr_baud > max_baud_idx || parity_l < parity_none || parity_l > parity_space) {
    last_err_ = EINVAL;
    path_ = resolved_path(device_path(port_idx));
    set_fault(port_fault::settings, EINVAL);
    return false;
  }
  const opened o = open_device(port_idx);
  path_ = o.path;
  if (o.fd < 0) {
    set_fault(o.fault, o.err);
    return false;
  }
  excl_set_ = ::ioctl(o.fd, TIOCEXCL) == 0;
  termios before{};
  if (!apply_line_settings(o.fd, curr_baud, parity_l, before)) {
    // A port whose settings did not apply is not kept: a later open must not reuse it.
    release_device(o.fd, excl_set_, o.locked);
    excl_set_ = false;
    return false;
  }
  fd_ = o.fd;
  locked_ = o.locked;
  saved_tio_ = before;
  tio_saved_ = true;

  // USB adapters otherwise hold answers back by their latency timer; refusal is no error.
  serial_flags_changed_ = false;
  serial_struct ss{};
  if (::ioctl(fd_, TIOCGSERIAL, &ss) == 0 && (ss.flags & ASYNC_LOW_LATENCY) == 0) {
    saved_serial_flags_ = ss.flags;
    ss.flags |= ASYNC_LOW_LATENCY;
    serial_flags_changed_ = ::ioctl(fd_, TIOCSSERIAL, &ss) == 0;
  }
  // What the line delivered before (even while the port was closed: a terminal keeps its
  // input queue between opens) belongs to nobody.
  ::tcflush(fd_, TCIOFLUSH);
  set_fault(port_fault::none, 0);
  return true;
}

bool termios_port::open() { return open(port_num_, baud_idx_, parity_); }

void termios_port::close() {
  if (fd_ >= 0) {
    // Failures here (a port that has vanished) change nothing: the handle is given back all the same.
    if (serial_flags_changed_) {
      serial_struct ss{};
      if (::ioctl(fd_, TIOCGSERIAL, &ss) == 0) {
        ss.flags = saved_serial_flags_;
        ::ioctl(fd_, TIOCSSERIAL, &ss);
      }
    }
    // The previous settings come back, but never the echo: a line still held open (our claim
    // between two polling cycles, the other side of a pseudo-terminal) would otherwise send every
    // byte it receives back onto the bus.
    if (tio_saved_) {
      termios back = saved_tio_;
      back.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL);
      ::tcsetattr(fd_, TCSANOW, &back);
    }
    release_device(fd_, excl_set_, locked_);
    fd_ = -1;
    tio_saved_ = false;
    excl_set_ = false;
    locked_ = false;
    serial_flags_changed_ = false;
  }
  drop_claim_if_gone();
}

void termios_port::probe(bool* com_tab, int tab_len) const {
  if (com_tab == nullptr) return;
  for (int k = 1; k <= tab_len; ++k) com_tab[k - 1] = probe_port(k).available;
}

t_port_probe termios_port::probe_port(int port_num) const {
  t_port_probe p;
  p.com_num = port_num;
  p.path = device_path(port_num);
  struct stat st {};
  p.exists = !p.path.empty() && ::lstat(p.path.c_str(), &st) == 0;
  if (!p.path.empty() && ::stat(p.path.c_str(), &st) == 0) {
    p.have_stat = true;
    p.st_gid = st.st_gid;
  }
  const opened o = open_device(port_num);
  p.device = o.path;
  p.available = o.fd >= 0;
  p.fault = o.fault;
  p.err = o.err;
  if (o.fd >= 0) {
    if (o.locked) ::flock(o.fd, LOCK_UN);
    ::close(o.fd);
  }
  return p;
}

// ---------------------------------------------------------------- claim

bool termios_port::claim(int port_num) {
  drop_claim_if_gone();
  const std::string path = device_path(port_num);
  path_ = resolved_path(path);
  if (claim_fd_ >= 0 && claim_port_ == port_num && !path.empty() && same_file(claim_fd_, path)) {
    set_fault(port_fault::none, 0);
    return true;
  }
  release_claim();
  if (path.empty()) {
    set_fault(port_fault::no_device, ENOENT);
    return false;
  }
  // Our own open port on this device holds TIOCEXCL (which keeps out any further open but
  // root's) and its own lock; both are ours, so they step aside for the claim.
  const bool own_open = fd_ >= 0 && same_file(fd_, path);
  if (own_open && excl_set_) ::ioctl(fd_, TIOCNXCL);
  const int fd = ::open(path.c_str(), kOpenFlags);
  const int open_err = errno;
  if (own_open && excl_set_) ::ioctl(fd_, TIOCEXCL);
  if (fd < 0) {
    set_fault(fault_of_errno(open_err), open_err);
    return false;
  }
  int err = 0;
  if (!::isatty(fd)) {
    err = ENOTTY;
  } else if (!own_open && exclusive_elsewhere(fd)) {
    err = EBUSY;
  } else {
    if (own_open && locked_) ::flock(fd_, LOCK_UN);
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      err = errno == EWOULDBLOCK ? EBUSY : errno;
      if (own_open && locked_) ::flock(fd_, LOCK_EX | LOCK_NB);
    } else if (own_open) {
      locked_ = false;
    }
  }
  if (err != 0) {
    ::close(fd);
    set_fault(fault_of_errno(err), err);
    return false;
  }
  claim_fd_ = fd;
  claim_port_ = port_num;
  set_fault(port_fault::none, 0);
  return true;
}

void termios_port::release_claim() {
  if (claim_fd_ < 0) return;
  const bool port_under_claim = fd_ >= 0 && !locked_ && same_file(fd_, claim_fd_);
  ::flock(claim_fd_, LOCK_UN);
  ::close(claim_fd_);
  claim_fd_ = -1;
  claim_port_ = 0;
  // An open port that relied on the claim goes on under its own lock.
  if (port_under_claim) locked_ = ::flock(fd_, LOCK_EX | LOCK_NB) == 0;
}

// A claimed device that has gone (adapter pulled, pseudo-terminal closed) reports a hang-up
// or an error on the claim's descriptor; the descriptor is of no use any more and is closed.
void termios_port::drop_claim_if_gone() {
  if (claim_fd_ < 0) return;
  pollfd p{claim_fd_, POLLIN, 0};
  if (::poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
    ::close(claim_fd_);
    claim_fd_ = -1;
    claim_port_ = 0;
  }
}

// ---------------------------------------------------------------- bytes

port_write termios_port::write(std::span<const std::uint8_t> data) {
  if (fd_ < 0) {
    last_err_ = EBADF;
    return port_write::refused;
  }
  const int len = static_cast<int>(data.size());
  bool room = false;
  for (int i = 0; i < 10 && !room; ++i) {
    int queued = 0;
    if (::ioctl(fd_, TIOCOUTQ, &queued) != 0) {
      last_err_ = errno;
      return port_write::refused;
    }
    room = kTxQueueSize - queued >= len;
    if (!room) sleep_ms(1);
  }
  if (!room) return port_write::no_room;
  // The frame fits the queue; a short write only happens on a congested driver, so the rest gets
  // as long as the frame itself takes on the line (plus the usual 70 ms) to go out.
  const long long deadline = monotonic_us() + 1000LL * answer_timeout_ms(len, 0);
  int done = 0;
  while (done < len) {
    const ssize_t w = ::write(fd_, data.data() + done, static_cast<std::size_t>(len - done));
    if (w > 0) {
      done += static_cast<int>(w);
      continue;
    }
    if (w < 0 && errno == EINTR) continue;
    if (w < 0 && errno == EAGAIN) {
      const long long now = monotonic_us();
      pollfd p{fd_, POLLOUT, 0};
      const timespec ts = poll_timeout(now, deadline);
      const int r = now < deadline ? ::ppoll(&p, 1, &ts, nullptr) : 0;
      if (r > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)) == 0) continue;
      if (r < 0 && errno == EINTR) continue;
      last_err_ = r == 0 ? EAGAIN : EIO;
    } else {
      last_err_ = w < 0 ? errno : EIO;
    }
    return port_write::refused;
  }
  return port_write::ok;
}

port_wake termios_port::wait_readable(long long now_us, long long deadline_us) {
  if (fd_ < 0) return {port_wait::lost, now_us};
  const fd_wake w = wait_fd(fd_, POLLIN, now_us, deadline_us);
  if (w.err != 0) {
    last_err_ = w.err;
    return {port_wait::lost, w.at_us};
  }
  if (w.revents == 0) return {port_wait::timeout, w.at_us};
  if ((w.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
    last_err_ = EIO;
    return {port_wait::lost, w.at_us};
  }
  return {port_wait::readable, w.at_us};
}

int termios_port::read(std::span<std::uint8_t> buf) {
  if (fd_ < 0) {
    last_err_ = EBADF;
    return -1;
  }
  for (;;) {
    const ssize_t n = ::read(fd_, buf.data(), buf.size());
    if (n > 0) return static_cast<int>(n);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) return 0;
    if (n < 0) {
      last_err_ = errno;
      return -1;
    }
    // A line without VMIN and VTIME reads nothing as 0 bytes; the input queue tells an empty
    // line from a dead one (data announced but none to read: the device is gone).
    int waiting = 0;
    if (::ioctl(fd_, FIONREAD, &waiting) != 0) {
      last_err_ = errno;
      return -1;
    }
    if (waiting > 0) {
      last_err_ = EIO;
      return -1;
    }
    return 0;
  }
}

bool termios_port::purge() {
  if (fd_ >= 0 && ::tcflush(fd_, TCIOFLUSH) == 0) return true;
  last_err_ = fd_ >= 0 ? errno : EBADF;
  return false;
}

}  // namespace kvl
