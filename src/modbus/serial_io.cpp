// Transactions of TModbSerial: framing, the quiet line before a request, sending, and
// collecting and judging the answer. The port layer is in serial_port.cpp.
#include <poll.h>
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "modbus/crc16.h"
#include "modbus/serial_io.h"

namespace kvl {

TModbSerial modb_serial;

namespace {

long long now_us() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<long long>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

long long now_ms() { return now_us() / 1000; }

void sleep_ms(int ms) {
  timespec ts{0, static_cast<long>(ms) * 1000000L};
  while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
  }
}

// A character on the line: start bit, 8 data bits, parity (or a second stop bit), stop bit.
constexpr int kCharBits = 11;
// The Modbus serial line standard fixes the frame silence above 19200 baud.
constexpr int kMinFrameSilenceUs = 1750;
// A line that never falls quiet (another master, a babbling device) must not hang the caller:
// after this long the request goes out regardless.
constexpr long long kMaxQuietWaitUs = 100000;

// Exception answer: slave address, function code with this bit set, exception code, CRC.
constexpr int kExceptionBit = 0x80;
constexpr int kExceptionLen = 3;  // without the CRC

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

int result_code(transaction_result r) {
  switch (r) {
    case transaction_result::ok: return 0;
    case transaction_result::crc_error: return 3;
    default: return 2;
  }
}

const char* result_name(transaction_result r) {
  switch (r) {
    case transaction_result::ok: return "ok";
    case transaction_result::timeout: return "timeout";
    case transaction_result::crc_error: return "crc_error";
    case transaction_result::exception: return "exception";
    case transaction_result::no_port: return "no_port";
    case transaction_result::bad_request: return "bad_request";
    case transaction_result::no_room: return "no_room";
    case transaction_result::write_refused: return "write_refused";
    case transaction_result::port_lost: return "port_lost";
  }
  return "?";
}

// ---------------------------------------------------------------- transactions

void TModbSerial::calc_crc(const std::uint8_t* clc_buf, int clc_len, std::uint8_t& uchCRCHi, std::uint8_t& uchCRCLo) {
  const std::uint16_t crc = kvl::calc_crc(clc_buf, clc_len > 0 ? static_cast<std::size_t>(clc_len) : 0u);
  uchCRCHi = static_cast<std::uint8_t>(crc & 0xFFu);
  uchCRCLo = static_cast<std::uint8_t>(crc >> 8);
}

int TModbSerial::finish(transaction_result r) {
  last_result_ = r;
  last_exception_ = r == transaction_result::exception ? mod_read[2] : 0;
  if (r == transaction_result::port_lost || r == transaction_result::no_port) drop_claim_if_gone();
  return result_code(r);
}

// Sleeps the rest of the frame silence. A byte that arrives meanwhile answers nothing of ours:
// it is dropped and the silence starts again.
void TModbSerial::wait_line_quiet() {
  const long long give_up = now_us() + kMaxQuietWaitUs;
  for (;;) {
    const long long rem = std::min(line_quiet_at_us_, give_up) - now_us();
    if (rem <= 0) return;
    pollfd p{hComPort, POLLIN, 0};
    const timespec ts{static_cast<time_t>(rem / 1000000), static_cast<long>(rem % 1000000) * 1000};
    const int r = ::ppoll(&p, 1, &ts, nullptr);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0 || (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) return;  // the purge finds out
    if (r > 0 && read_input(rec_buf.data(), kModBufSize - 1) != fetch::data) return;
  }
}

// Starts the request on a clean, quiet line: nothing fetched or waiting from before survives.
transaction_result TModbSerial::prepare_request() {
  wait_line_quiet();
  port_lost_ = false;  // a port that is really gone fails the purge below
  scan_buf_pos = 0;
  inp_data_len = 0;
  if (::tcflush(hComPort, TCIOFLUSH) == 0) return transaction_result::ok;
  last_err = errno;
  // Reopen with the stored settings; when that fails the port stays closed.
  Open_Com(com_idx, baud_idx, parity_idx);
  return is_open() ? transaction_result::ok : transaction_result::no_port;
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

transaction_result TModbSerial::send_frame(int len) {
  if (!is_open()) return transaction_result::no_port;
  bool room = false;
  for (int i = 0; i < 10 && !room; ++i) {
    int queued = 0;
    if (::ioctl(hComPort, TIOCOUTQ, &queued) != 0) {
      last_err = errno;
      send_err_code = 2;
      return transaction_result::write_refused;
    }
    room = kTxQueueSize - queued >= len;
    if (!room) sleep_ms(1);
  }
  if (!room) {
    send_err_code = 1;
    return transaction_result::no_room;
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
    return transaction_result::write_refused;
  }
  char_send_cnt = len;
  // The line is busy until the frame has gone out; an answer that arrives moves this on.
  line_quiet_at_us_ = now_us() + static_cast<long long>(len) * char_time_us(baud_idx) + frame_silence_us(baud_idx);
  return transaction_result::ok;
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
  if (got > 0) line_quiet_at_us_ = now_us() + frame_silence_us(baud_idx);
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
      line_quiet_at_us_ = now_us() + frame_silence_us(baud_idx);
      return fetch::data;
    }
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    last_err = n < 0 ? errno : EIO;
    port_lost_ = true;
    return fetch::lost;
  }
}

// Waits a frame silence for a further byte of the answer.
bool TModbSerial::more_bytes_follow() {
  if (scan_buf_pos > 0) return true;
  pollfd p{hComPort, POLLIN, 0};
  const int ms = (frame_silence_us(baud_idx) + 999) / 1000;
  int r = 0;
  do {
    r = ::poll(&p, 1, ms);
  } while (r < 0 && errno == EINTR);
  return r > 0 && (p.revents & POLLIN) != 0;
}

// The five bytes stored so far are an exception answer to function `func`: its code with bit 7
// set, and a correct CRC. Function 200 has bit 7 set itself, so its normal answer begins the
// same way; there the five bytes count only when the line falls silent after them.
bool TModbSerial::exception_answer(int func) {
  if (mod_read[1] != (func | kExceptionBit)) return false;
  std::uint8_t hi = 0, lo = 0;
  calc_crc(mod_read.data(), kExceptionLen, hi, lo);
  if (mod_read[kExceptionLen] != hi || mod_read[kExceptionLen + 1] != lo) return false;
  return (func & kExceptionBit) == 0 || !more_bytes_follow();
}

transaction_result TModbSerial::wait_response(int mod_addr, int func, int expected_len) {
  const long long t0 = now_ms();
  const int timeout =
      answer_timeout_set_ > 0 ? answer_timeout_set_ : answer_timeout_ms(char_send_cnt, expected_len, baud_idx);
  const int addr = mod_addr & 0xFF;
  int stored = 0;
  for (;;) {
    if (now_ms() - t0 > timeout) return transaction_result::timeout;
    const int c = next_rec_char();
    if (c < 0) {
      if (port_lost_ || wait_input(t0 + timeout + 1) == fetch::lost) return transaction_result::port_lost;
      continue;
    }
    if (stored == 0 && c != addr) continue;  // leading bytes before the slave address are dropped
    mod_read[static_cast<std::size_t>(stored++)] = static_cast<std::uint8_t>(c);
    if (stored == kExceptionLen + 2 && exception_answer(func)) return transaction_result::exception;
    if (stored == expected_len + 2) {
      std::uint8_t hi = 0, lo = 0;
      calc_crc(mod_read.data(), expected_len, hi, lo);
      return mod_read[static_cast<std::size_t>(expected_len)] == hi &&
                     mod_read[static_cast<std::size_t>(expected_len + 1)] == lo
                 ? transaction_result::ok
                 : transaction_result::crc_error;
    }
  }
}

transaction_result TModbSerial::transact(int len, int mod_addr, int expected_len) {
  std::uint8_t hi = 0, lo = 0;
  calc_crc(send_buf.data(), len, hi, lo);
  send_buf[static_cast<std::size_t>(len)] = hi;
  send_buf[static_cast<std::size_t>(len + 1)] = lo;
  const transaction_result r = send_frame(len + 2);
  if (r != transaction_result::ok) return r;
  return wait_response(mod_addr, send_buf[1], expected_len);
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
  if (!is_open()) return finish(transaction_result::no_port);
  if (!regs_request_ok(mod_strt, mod_cnt, kMaxReadRegs, input_tab)) return finish(transaction_result::bad_request);
  if (const transaction_result p = prepare_request(); p != transaction_result::ok) return finish(p);
  put_header(mod_addr, 3, static_cast<std::uint32_t>(mod_strt), static_cast<std::uint32_t>(mod_cnt));
  const transaction_result r = transact(6, mod_addr, 2 * mod_cnt + 3);
  if (r == transaction_result::ok)
    for (int i = 0; i < mod_cnt; ++i) input_tab[i] = resp_word(3 + 2 * i);
  return finish(r);
}

int TModbSerial::set_mod_regs(int mod_addr, int mod_strt, int mod_cnt, const std::int32_t* output_tab) {
  if (!is_open()) return finish(transaction_result::no_port);
  if (!regs_request_ok(mod_strt, mod_cnt, kMaxWriteRegs, output_tab)) return finish(transaction_result::bad_request);
  if (const transaction_result p = prepare_request(); p != transaction_result::ok) return finish(p);
  put_header(mod_addr, 16, static_cast<std::uint32_t>(mod_strt), static_cast<std::uint32_t>(mod_cnt));
  send_buf[6] = static_cast<std::uint8_t>(2 * mod_cnt);
  for (int i = 0; i < mod_cnt; ++i) {
    send_buf[static_cast<std::size_t>(7 + 2 * i)] = static_cast<std::uint8_t>(output_tab[i] >> 8);
    send_buf[static_cast<std::size_t>(8 + 2 * i)] = static_cast<std::uint8_t>(output_tab[i]);
  }
  return finish(transact(7 + 2 * mod_cnt, mod_addr, 6));
}

int TModbSerial::get_mod_mmc(int mod_addr, int mmc_strt, int_pointer input_tab) {
  if (!is_open()) return finish(transaction_result::no_port);
  if (input_tab == nullptr) return finish(transaction_result::bad_request);
  if (const transaction_result p = prepare_request(); p != transaction_result::ok) return finish(p);
  const auto u = static_cast<std::uint32_t>(mmc_strt);  // 32-bit start, bits 31..24 first
  put_header(mod_addr, 200, u >> 16, u & 0xFFFFu);
  const transaction_result r = transact(6, mod_addr, 2 * kMmcWords + 2);
  if (r == transaction_result::ok)
    for (int i = 0; i < kMmcWords; ++i) input_tab[i] = resp_word(2 + 2 * i);
  return finish(r);
}

int TModbSerial::get_mod_regs(int mod_addr, int mod_strt, int mod_cnt, std::span<std::int32_t> input_tab) {
  if (mod_cnt < 0 || input_tab.size() < static_cast<std::size_t>(mod_cnt)) return finish(transaction_result::bad_request);
  return get_mod_regs(mod_addr, mod_strt, mod_cnt, input_tab.data());
}

int TModbSerial::set_mod_regs(int mod_addr, int mod_strt, int mod_cnt, std::span<const std::int32_t> output_tab) {
  if (mod_cnt < 0 || output_tab.size() < static_cast<std::size_t>(mod_cnt))
    return finish(transaction_result::bad_request);
  return set_mod_regs(mod_addr, mod_strt, mod_cnt, output_tab.data());
}

int TModbSerial::get_mod_mmc(int mod_addr, int mmc_strt, std::span<std::int32_t> input_tab) {
  if (input_tab.size() < static_cast<std::size_t>(kMmcWords)) return finish(transaction_result::bad_request);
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
