#include "modbus/serial_io.h"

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
#include <cstring>

#include "modbus/crc16.h"

namespace kvl {

TModbSerial modb_serial;

namespace {

long long now_ms() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

void sleep_ms(int ms) {
  timespec ts{0, static_cast<long>(ms) * 1000000L};
  while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
  }
}

constexpr std::array<speed_t, max_baud_idx + 1> kSpeeds = {B2400, B4800, B9600, B19200, B38400, B57600, B115200};

// Built-in names: COM1..32 ttyS, COM33..64 ttyUSB, COM65..96 ttyACM.
struct builtin_range {
  int first;
  const char* prefix;
};
constexpr std::array<builtin_range, 3> kBuiltin = {{{1, "/dev/ttyS"}, {33, "/dev/ttyUSB"}, {65, "/dev/ttyACM"}}};
constexpr int kBuiltinSpan = 32;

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

}  // namespace

int answer_timeout_ms(int char_send_cnt, int expected_len, int baud_idx) {
  if (baud_idx < 0 || baud_idx > max_baud_idx) return 70;
  const float t = static_cast<float>(char_send_cnt + expected_len) * char_time_tab[static_cast<std::size_t>(baud_idx)];
  return static_cast<int>(t) + 70;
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

TModbSerial::TModbSerial() = default;

TModbSerial::~TModbSerial() { close_com(); }

// ---------------------------------------------------------------- port layer

int TModbSerial::open_device(int port_num, bool claim) {
  const std::string path = device_path(port_num);
  if (path.empty()) {
    errno = ENOENT;
    return -1;
  }
  const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  int err = 0;
  int excl = 0;
  if (!::isatty(fd)) {
    err = ENOTTY;
  } else if (::ioctl(fd, TIOCGEXCL, &excl) == 0 && excl != 0) {
    err = EBUSY;  // another holder claimed it (an open by root gets past TIOCEXCL)
  } else if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    err = errno == EWOULDBLOCK ? EBUSY : errno;
  }
  if (err != 0) {
    ::close(fd);
    errno = err;
    return -1;
  }
  if (claim) excl_set_ = ::ioctl(fd, TIOCEXCL) == 0;
  return fd;
}

void TModbSerial::release_device(int fd, bool claimed) {
  if (claimed) ::ioctl(fd, TIOCNXCL);
  ::flock(fd, LOCK_UN);
  ::close(fd);
}

bool TModbSerial::Open_Com(int port_idx, int curr_baud, int parity_l) {
  com_idx = port_idx;
  baud_idx = curr_baud;
  parity_idx = parity_l;
  close_com();
  if (curr_baud < 0 || curr_baud > max_baud_idx || parity_l < parity_none || parity_l > parity_space) {
    last_err = EINVAL;
    return false;
  }
  excl_set_ = false;
  const int fd = open_device(port_idx, true);
  if (fd < 0) return false;

  termios tio{};
  if (::tcgetattr(fd, &tio) != 0) {
    last_err = errno;
    release_device(fd, excl_set_);
    excl_set_ = false;
    return false;
  }
  const termios before = tio;
  set_line(tio, curr_baud, parity_l);
  if (::tcsetattr(fd, TCSANOW, &tio) != 0) {
    // A port whose settings did not apply is not kept: a later setup_port must not reuse it.
    last_err = errno;
    ::tcsetattr(fd, TCSANOW, &before);
    release_device(fd, excl_set_);
    excl_set_ = false;
    return false;
  }
  hComPort = fd;
  saved_tio_ = before;
  tio_saved_ = true;

  // USB adapters otherwise hold answers back by their latency timer; refusal is no error.
  serial_flags_changed_ = false;
  serial_struct ss{};
  if (::ioctl(fd, TIOCGSERIAL, &ss) == 0 && (ss.flags & ASYNC_LOW_LATENCY) == 0) {
    saved_serial_flags_ = ss.flags;
    ss.flags |= ASYNC_LOW_LATENCY;
    serial_flags_changed_ = ::ioctl(fd, TIOCSSERIAL, &ss) == 0;
  }
  return true;
}

bool TModbSerial::setup_port(int port_id, int baud_id, int parity_id) {
  if (is_open() && port_id == com_idx && baud_id == baud_idx && parity_id == parity_idx) return true;
  return Open_Com(port_id, baud_id, parity_id);
}

void TModbSerial::close_com() {
  if (hComPort < 0) return;
  // Failures here (a port that has vanished) change nothing: the handle is given back all the same.
  if (serial_flags_changed_) {
    serial_struct ss{};
    if (::ioctl(hComPort, TIOCGSERIAL, &ss) == 0) {
      ss.flags = saved_serial_flags_;
      ::ioctl(hComPort, TIOCSSERIAL, &ss);
    }
  }
  if (tio_saved_) ::tcsetattr(hComPort, TCSANOW, &saved_tio_);
  release_device(hComPort, excl_set_);
  hComPort = -1;
  tio_saved_ = false;
  excl_set_ = false;
  serial_flags_changed_ = false;
}

int TModbSerial::get_baud_value(int idx) const {
  if (idx < 0 || idx > max_baud_idx) return 0;
  return baud_tab[static_cast<std::size_t>(idx)];
}

int TModbSerial::fill_com_table(bool* com_tab, int tab_len) {
  close_com();
  if (com_tab == nullptr) return 0;
  for (int k = 1; k <= tab_len; ++k) {
    const int fd = open_device(k, false);
    com_tab[k - 1] = fd >= 0;
    if (fd >= 0) release_device(fd, false);
  }
  return 0;
}

// ---------------------------------------------------------------- transactions

void TModbSerial::calc_crc(const std::uint8_t* clc_buf, int clc_len, std::uint8_t& uchCRCHi, std::uint8_t& uchCRCLo) {
  const std::uint16_t crc = kvl::calc_crc(clc_buf, clc_len > 0 ? static_cast<std::size_t>(clc_len) : 0u);
  uchCRCHi = static_cast<std::uint8_t>(crc & 0xFFu);
  uchCRCLo = static_cast<std::uint8_t>(crc >> 8);
}

bool TModbSerial::prepare_request() {
  port_lost_ = false;
  if (::tcflush(hComPort, TCIOFLUSH) == 0) return true;
  last_err = errno;
  // Reopen with the stored settings; when that fails the port stays closed and the send reports 2.
  Open_Com(com_idx, baud_idx, parity_idx);
  return false;
}

// Slave address, function code and two 16-bit fields, high byte first (offsets 0 .. 5).
void TModbSerial::put_header(int mod_addr, int func, std::uint32_t first, std::uint32_t second) {
  send_buf[0] = static_cast<std::uint8_t>(mod_addr & 0xFF);
  send_buf[1] = static_cast<std::uint8_t>(func);
  send_buf[2] = static_cast<std::uint8_t>(first >> 8);
  send_buf[3] = static_cast<std::uint8_t>(first);
  send_buf[4] = static_cast<std::uint8_t>(second >> 8);
  send_buf[5] = static_cast<std::uint8_t>(second);
}

int TModbSerial::send_frame(int len) {
  if (!is_open()) return 2;
  bool room = false;
  for (int i = 0; i < 10 && !room; ++i) {
    int queued = 0;
    if (::ioctl(hComPort, TIOCOUTQ, &queued) != 0) {
      last_err = errno;
      send_err_code = 2;
      return 2;
    }
    room = kTxQueueSize - queued >= len;
    if (!room) sleep_ms(1);
  }
  if (!room) {
    send_err_code = 1;
    return 2;
  }
  // The frame fits the queue; a short write only happens on a congested driver, so the rest gets
  // as long as the frame itself takes on the line (plus the usual 70 ms) to go out.
  const long long deadline = now_ms() + answer_timeout_ms(len, 0, baud_idx);
  int done = 0;
  while (done < len) {
    const ssize_t w = ::write(hComPort, send_buf.data() + done, static_cast<std::size_t>(len - done));
    if (w > 0) {
      done += static_cast<int>(w);
      continue;
    }
    if (w < 0 && errno == EINTR) continue;
    if (w < 0 && errno == EAGAIN) {
      const long long rem = deadline - now_ms();
      pollfd p{hComPort, POLLOUT, 0};
      const int r = rem > 0 ? ::poll(&p, 1, static_cast<int>(rem)) : 0;
      if (r > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)) == 0) continue;
      if (r < 0 && errno == EINTR) continue;
      last_err = r == 0 ? EAGAIN : EIO;
    } else {
      last_err = w < 0 ? errno : EIO;
    }
    send_err_code = 2;
    return 2;
  }
  char_send_cnt = len;
  return 0;
}

TModbSerial::fetch TModbSerial::read_input(std::uint8_t* buf, int max_len) {
  int waiting = 0;
  if (::ioctl(hComPort, FIONREAD, &waiting) != 0) {
    last_err = errno;
    port_lost_ = true;
    return fetch::lost;
  }
  int got = 0;
  if (waiting > 0) {
    const ssize_t n = ::read(hComPort, buf, static_cast<std::size_t>(std::min(max_len, waiting)));
    if (n > 0) {
      got = static_cast<int>(n);
    } else if (n == 0) {  // data announced but none to read: the device is gone
      last_err = EIO;
      port_lost_ = true;
    } else if (errno != EINTR && errno != EAGAIN) {
      last_err = errno;
      port_lost_ = true;
    }
  }
  inp_data_len = scan_buf_pos = got;
  if (port_lost_) return fetch::lost;
  return got > 0 ? fetch::data : fetch::none;
}

int TModbSerial::next_rec_char() {
  if (scan_buf_pos == 0) read_input(rec_buf.data(), kModBufSize - 1);
  if (scan_buf_pos <= 0) return -1;
  const int c = rec_buf[static_cast<std::size_t>(inp_data_len - scan_buf_pos)];
  --scan_buf_pos;
  return c;
}

// Sleeps until input arrives or the deadline passes. A hang-up, an error, or "readable" with
// nothing to read marks the port lost.
TModbSerial::fetch TModbSerial::wait_input(long long deadline_ms) {
  for (;;) {
    const long long rem = deadline_ms - now_ms();
    if (rem <= 0) return fetch::none;
    pollfd p{hComPort, POLLIN, 0};
    const int r = ::poll(&p, 1, static_cast<int>(std::min<long long>(rem, 60000)));
    if (r < 0) {
      if (errno == EINTR) continue;
      last_err = errno;
      port_lost_ = true;
      return fetch::lost;
    }
    if (r == 0) continue;  // the loop re-checks the deadline
    if (p.revents & (POLLHUP | POLLERR | POLLNVAL)) {
      last_err = EIO;
      port_lost_ = true;
      return fetch::lost;
    }
    if (read_input(rec_buf.data(), kModBufSize - 1) != fetch::none) return port_lost_ ? fetch::lost : fetch::data;
    // Readable, yet the queue reports nothing: a direct read tells a live line from a dead one.
    const ssize_t n = ::read(hComPort, rec_buf.data(), kModBufSize - 1);
    if (n > 0) {
      inp_data_len = scan_buf_pos = static_cast<int>(n);
      return fetch::data;
    }
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    last_err = n < 0 ? errno : EIO;
    port_lost_ = true;
    return fetch::lost;
  }
}

int TModbSerial::wait_response(int mod_addr, int expected_len) {
  const long long t0 = now_ms();
  const int timeout = answer_timeout_ms(char_send_cnt, expected_len, baud_idx);
  const int addr = mod_addr & 0xFF;
  int stored = 0;
  for (;;) {
    if (now_ms() - t0 > timeout) return 2;
    const int c = next_rec_char();
    if (c < 0) {
      if (port_lost_ || wait_input(t0 + timeout + 1) == fetch::lost) return 2;
      continue;
    }
    if (stored == 0 && c != addr) continue;  // leading bytes before the slave address are dropped
    mod_read[static_cast<std::size_t>(stored++)] = static_cast<std::uint8_t>(c);
    if (stored == expected_len + 2) {
      std::uint8_t hi = 0, lo = 0;
      calc_crc(mod_read.data(), expected_len, hi, lo);
      return mod_read[static_cast<std::size_t>(expected_len)] == hi &&
                     mod_read[static_cast<std::size_t>(expected_len + 1)] == lo
                 ? 0
                 : 3;
    }
  }
}

int TModbSerial::transact(int len, int mod_addr, int expected_len) {
  std::uint8_t hi = 0, lo = 0;
  calc_crc(send_buf.data(), len, hi, lo);
  send_buf[static_cast<std::size_t>(len)] = hi;
  send_buf[static_cast<std::size_t>(len + 1)] = lo;
  const int rc = send_frame(len + 2);
  if (rc != 0) return rc;
  return wait_response(mod_addr, expected_len);
}

int TModbSerial::resp_word(int p) const {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(mod_read[static_cast<std::size_t>(p)] << 8 |
                                                              mod_read[static_cast<std::size_t>(p + 1)]));
}

namespace {
// A register request the buffers and the protocol can carry: start 0..65535, 1..max_cnt registers.
bool regs_request_ok(int mod_strt, int mod_cnt, int max_cnt, const void* tab) {
  return mod_strt >= 0 && mod_cnt >= 1 && mod_cnt <= max_cnt && mod_strt + mod_cnt <= 0x10000 && tab != nullptr;
}
}  // namespace

int TModbSerial::get_mod_regs(int mod_addr, int mod_strt, int mod_cnt, int_pointer input_tab) {
  if (!is_open() || !regs_request_ok(mod_strt, mod_cnt, kMaxReadRegs, input_tab)) return 2;
  prepare_request();
  put_header(mod_addr, 3, static_cast<std::uint32_t>(mod_strt), static_cast<std::uint32_t>(mod_cnt));
  const int rc = transact(6, mod_addr, 2 * mod_cnt + 3);
  if (rc == 0)
    for (int i = 0; i < mod_cnt; ++i) input_tab[i] = resp_word(3 + 2 * i);
  return rc;
}

int TModbSerial::set_mod_regs(int mod_addr, int mod_strt, int mod_cnt, const std::int32_t* output_tab) {
  if (!is_open() || !regs_request_ok(mod_strt, mod_cnt, kMaxWriteRegs, output_tab)) return 2;
  prepare_request();
  put_header(mod_addr, 16, static_cast<std::uint32_t>(mod_strt), static_cast<std::uint32_t>(mod_cnt));
  send_buf[6] = static_cast<std::uint8_t>(2 * mod_cnt);
  for (int i = 0; i < mod_cnt; ++i) {
    send_buf[static_cast<std::size_t>(7 + 2 * i)] = static_cast<std::uint8_t>(output_tab[i] >> 8);
    send_buf[static_cast<std::size_t>(8 + 2 * i)] = static_cast<std::uint8_t>(output_tab[i]);
  }
  return transact(7 + 2 * mod_cnt, mod_addr, 6);
}

int TModbSerial::get_mod_mmc(int mod_addr, int mmc_strt, int_pointer input_tab) {
  if (!is_open() || input_tab == nullptr) return 2;
  prepare_request();
  const auto u = static_cast<std::uint32_t>(mmc_strt);  // 32-bit start, bits 31..24 first
  put_header(mod_addr, 200, u >> 16, u & 0xFFFFu);
  const int rc = transact(6, mod_addr, 2 * kMmcWords + 2);
  if (rc == 0)
    for (int i = 0; i < kMmcWords; ++i) input_tab[i] = resp_word(2 + 2 * i);
  return rc;
}

int TModbSerial::get_mod_regs(int mod_addr, int mod_strt, int mod_cnt, std::span<std::int32_t> input_tab) {
  if (mod_cnt < 0 || input_tab.size() < static_cast<std::size_t>(mod_cnt)) return 2;
  return get_mod_regs(mod_addr, mod_strt, mod_cnt, input_tab.data());
}

int TModbSerial::set_mod_regs(int mod_addr, int mod_strt, int mod_cnt, std::span<const std::int32_t> output_tab) {
  if (mod_cnt < 0 || output_tab.size() < static_cast<std::size_t>(mod_cnt)) return 2;
  return set_mod_regs(mod_addr, mod_strt, mod_cnt, output_tab.data());
}

int TModbSerial::get_mod_mmc(int mod_addr, int mmc_strt, std::span<std::int32_t> input_tab) {
  if (input_tab.size() < static_cast<std::size_t>(kMmcWords)) return 2;
  return get_mod_mmc(mod_addr, mmc_strt, input_tab.data());
}

bool TModbSerial::get_mod_regs_rep(int mod_addr, int mod_strt, int mod_cnt, int_pointer input_tab, bool retry_flg) {
  for (int attempt = retry_flg ? 2 : 1; attempt > 0; --attempt)
    if (get_mod_regs(mod_addr, mod_strt, mod_cnt, input_tab) == 0) return true;
  return false;
}

bool TModbSerial::set_mod_regs_rep(int mod_addr, int mod_strt, int mod_cnt, const std::int32_t* output_tab) {
  for (int attempt = 2; attempt > 0; --attempt)
    if (set_mod_regs(mod_addr, mod_strt, mod_cnt, output_tab) == 0) return true;
  return false;
}

}  // namespace kvl
