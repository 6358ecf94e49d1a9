#pragma once
// Modbus RTU master over a serial port (POSIX termios).
//
// TModbSerial owns one serial port and runs one blocking transaction at a time:
// function 3 (read holding registers), function 16 (write multiple registers) and
// function 200 (block read of 64 words from a 32-bit start address).
//
// Result codes of a transaction:
//   0  answer complete, CRC correct
//   2  port not open, bad request arguments, request not accepted by the port,
//      port vanished, exception answer, or no complete answer before the time-out
//   3  answer complete but CRC wrong
// last_result() tells these cases apart (see transaction_result).
//
// Every request starts on a clean, quiet line: whatever is waiting in the input (line noise,
// the tail of a late or over-long answer) is discarded, and the request goes out only after
// 3.5 character times without traffic.
//
// Port numbers 1..256 name device files: an entry "COM<n>" in the ports folder
// (usually a symbolic link) wins; otherwise COM1..32 = /dev/ttyS0..31,
// COM33..64 = /dev/ttyUSB0..31, COM65..96 = /dev/ttyACM0..31.
#include <termios.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace kvl {

using Byte_Pointer = std::uint8_t*;
using int_pointer = std::int32_t*;

constexpr int max_baud_idx = 6;
constexpr int kComPortCount = 256;      // port numbers 1 .. 256
constexpr int kModBufSize = 1025;       // frame buffers
constexpr int kTxQueueSize = 1024;      // transmit queue the room is measured against
constexpr int kMaxReadRegs = 125;       // largest function-3 request
constexpr int kMaxWriteRegs = 123;      // largest function-16 request
constexpr int kMmcWords = 64;           // words of a function-200 answer

// Baud rate by baud index.
inline constexpr std::array<int, max_baud_idx + 1> baud_tab = {2400, 4800, 9600, 19200, 38400, 57600, 115200};
// Milliseconds per character by baud index, used for the answer time-out.
inline constexpr std::array<float, max_baud_idx + 1> char_time_tab = {4.8f, 2.4f, 1.2f, 0.6f, 0.26f, 0.17f, 0.087f};

// Parity codes (passed through as given by the caller).
enum parity_code : int { parity_none = 0, parity_odd = 1, parity_even = 2, parity_mark = 3, parity_space = 4 };

// Answer time-out in ms: trunc((sent + expected) * ms-per-char) + 70, the product taken in
// 32-bit floating point. Returns 70 for a baud index outside 0..6.
int answer_timeout_ms(int char_send_cnt, int expected_len, int baud_idx);

// Time one character takes on the line in microseconds (11 bits: start, 8 data, parity, stop).
// 0 for a baud index outside 0..6.
int char_time_us(int baud_idx);
// Silence that must precede a request: 3.5 character times (4011 us at 9600 baud), at least
// 1750 us, the fixed value the Modbus serial line standard asks for above 19200 baud.
int frame_silence_us(int baud_idx);

// How a transaction ended. Callers of the transactions see only the result code
// (result_code); the distinction is for diagnosis and for tests.
enum class transaction_result {
  ok,             // answer complete, CRC correct
  timeout,        // no complete answer before the time-out
  crc_error,      // answer complete, CRC wrong
  exception,      // exception answer (function code | 0x80, exception code, correct CRC)
  no_port,        // port not open (or lost while the request was prepared)
  bad_request,    // arguments the request cannot carry
  no_room,        // transmit queue stayed full
  write_refused,  // the port refused the request
  port_lost,      // the port vanished while the answer was awaited
};
// 0 for ok, 3 for crc_error, 2 for everything else (an exception answer included).
int result_code(transaction_result r);
const char* result_name(transaction_result r);

// Why the last Open_Com or claim_port failed.
enum class port_fault {
  none,            // the last attempt succeeded
  no_device,       // no device file for that number, or ENOENT / ENODEV / ENXIO
  permission,      // EACCES / EPERM: the user may not open the device
  busy,            // another program or another master holds it (flock, TIOCEXCL, EBUSY)
  not_a_terminal,  // the file is no serial device
  settings,        // the line settings were refused (or the arguments name none)
  other,
};
const char* port_fault_name(port_fault f);

// Device file for port number n: "<ports_dir>/COM<n>" when that entry exists (lstat),
// else the built-in table for 1..96, else "" (no device for that number).
std::string port_device_path(const std::string& ports_dir, int port_num);

// Name of the group owning a device file (links followed), e.g. "dialout"; "" when the file or
// its group is unknown. Lets the window say which group membership gives access to a port.
std::string device_group_name(const std::string& path);

class TModbSerial {
 public:
  TModbSerial();
  ~TModbSerial();  // closes the port (restoring its previous line settings) and drops a claim
  TModbSerial(const TModbSerial&) = delete;
  TModbSerial& operator=(const TModbSerial&) = delete;

  // ---- port layer ----
  // Opens port number port_idx exclusively and applies the line settings. The three
  // values are remembered even when the open fails. Whatever the line delivered before the
  // open is discarded. A line that refuses the settings but already has them (apart from
  // parity and data size, which some lines do not keep) is accepted.
  bool Open_Com(int port_idx, int curr_baud, int parity_l);
  // True at once when the port is open with these settings; otherwise Open_Com.
  bool setup_port(int port_id, int baud_id, int parity_id);
  // Gives the port back with the line settings it had before the open. A claim stays.
  void close_com();
  // Baud rate of a baud index, 0 outside 0..6.
  int get_baud_value(int baud_idx) const;
  // Closes the own port, then probes ports 1..tab_len; com_tab[k-1] := port k can be opened.
  // No line settings are applied. The own claimed port counts as available. Always returns 0.
  int fill_com_table(bool* com_tab, int tab_len);

  // A claim on a port that lasts across Open_Com / close_com, for going on-line: holds the
  // device file open with an exclusive flock, so no other program (nor another TModbSerial)
  // can take the port between two polling cycles. Our own Open_Com of the same device (the
  // same file, whatever path leads to it) goes ahead. False, with last_port_fault(), when the
  // port cannot be claimed (busy when someone else holds it). A claim on another port is
  // given up first; claiming the claimed port again is true at once.
  bool claim_port(int port_num);
  // Gives the claim up (nothing when none is held).
  void release_claim();
  // Port number of the claim, 0 when none. A claim whose device has vanished is dropped by
  // the next port operation or transaction that notices it.
  int claimed_port() const { return claim_fd_ >= 0 ? claim_port_ : 0; }

  // Why the last Open_Com / claim_port failed (none when it succeeded), the device file it
  // tried ("" when the number names none) and the system's error number (0 when none).
  port_fault last_port_fault() const { return port_fault_; }
  const std::string& last_port_path() const { return port_path_; }
  int last_port_errno() const { return port_errno_; }

  // Folder whose entries "COM<n>" map port numbers to device files (empty: none).
  void set_ports_dir(const std::string& dir) { ports_dir_ = dir; }
  const std::string& ports_dir() const { return ports_dir_; }
  std::string device_path(int port_num) const { return port_device_path(ports_dir_, port_num); }

  // Answer time-out of the transactions in ms instead of the one computed from the frame
  // lengths and the baud rate (answer_timeout_ms); 0 (the default) computes it.
  void set_answer_timeout_ms(int ms) { answer_timeout_set_ = ms > 0 ? ms : 0; }
  int answer_timeout_setting() const { return answer_timeout_set_; }

  // ---- properties ----
  int max_baud_index() const { return max_baud_idx; }
  bool is_open() const { return hComPort >= 0; }
  int baud_index() const { return baud_idx; }
  int parity_mode() const { return parity_idx; }
  int com_index() const { return com_idx; }
  // Diagnosis only.
  int last_error() const { return last_err; }
  int send_error_code() const { return send_err_code; }
  int chars_sent() const { return char_send_cnt; }
  // How the last transaction ended, and the exception code of its answer (0 unless it was an
  // exception answer).
  transaction_result last_result() const { return last_result_; }
  int last_exception_code() const { return last_exception_; }

  // ---- transactions ----
  // Reads mod_cnt (1..125) registers from mod_strt; on 0 stores them sign-extended in input_tab[0..n-1].
  int get_mod_regs(int mod_addr, int mod_strt, int mod_cnt, int_pointer input_tab);
  // Writes the low 16 bits of output_tab[0..n-1] (n = 1..123) from mod_strt.
  int set_mod_regs(int mod_addr, int mod_strt, int mod_cnt, const std::int32_t* output_tab);
  // Function 200: 64 words from the 32-bit start mmc_strt; on 0 stores them in input_tab[0..63].
  int get_mod_mmc(int mod_addr, int mmc_strt, int_pointer input_tab);

  // Span forms: the span must hold at least the words exchanged, else 2 without traffic.
  int get_mod_regs(int mod_addr, int mod_strt, int mod_cnt, std::span<std::int32_t> input_tab);
  int set_mod_regs(int mod_addr, int mod_strt, int mod_cnt, std::span<const std::int32_t> output_tab);
  int get_mod_mmc(int mod_addr, int mmc_strt, std::span<std::int32_t> input_tab);

  // True when an attempt returned 0; two attempts when retry_flg, else one.
  bool get_mod_regs_rep(int mod_addr, int mod_strt, int mod_cnt, int_pointer input_tab, bool retry_flg);
  // True when one of at most two attempts returned 0.
  bool set_mod_regs_rep(int mod_addr, int mod_strt, int mod_cnt, const std::int32_t* output_tab);

  // CRC-16/MODBUS of clc_len bytes: uchCRCHi is the low-order byte of the CRC (sent first),
  // uchCRCLo the high-order byte (sent second).
  static void calc_crc(const std::uint8_t* clc_buf, int clc_len, std::uint8_t& uchCRCHi, std::uint8_t& uchCRCLo);

 private:
  enum class fetch { data, none, lost };

  // ---- port layer (serial_port.cpp) ----
  struct opened {
    int fd = -1;       // -1 when the open failed
    bool locked = false;  // fd holds its own flock (not when our claim stands in)
    port_fault fault = port_fault::none;
    int err = 0;
    std::string path;  // the device file, links resolved where they resolve
  };
  // Opens the device of port_num for exclusive use (a terminal, nobody else's TIOCEXCL, our
  // flock unless our claim covers the device). No line settings.
  opened open_device(int port_num) const;
  void release_device(int fd, bool excl, bool locked);
  bool apply_line_settings(int fd, int baud, int parity, termios& before);
  void set_port_fault(port_fault f, int err);
  void drop_claim_if_gone();
  void discard_input();

  // ---- transactions (serial_io.cpp) ----
  int finish(transaction_result r);  // records the outcome, returns its result code
  void wait_line_quiet();
  transaction_result prepare_request();
  transaction_result transact(int len, int mod_addr, int expected_len);  // send + wait
  transaction_result send_frame(int len);
  transaction_result wait_response(int mod_addr, int func, int expected_len);
  bool exception_answer(int func);
  bool more_bytes_follow();
  int next_rec_char();
  fetch read_input(std::uint8_t* buf, int max_len);
  fetch wait_input(long long deadline_ms);
  int resp_word(int p) const;
  void put_header(int mod_addr, int func, std::uint32_t first, std::uint32_t second);

  std::array<std::uint8_t, kModBufSize> mod_read{};
  std::array<std::uint8_t, kModBufSize> send_buf{};
  std::array<std::uint8_t, kModBufSize> rec_buf{};
  int scan_buf_pos = 0;
  int inp_data_len = 0;
  int hComPort = -1;
  int last_err = 0;
  int com_idx = 0;
  int baud_idx = 0;
  int parity_idx = 0;
  int send_err_code = 0;
  int char_send_cnt = 0;

  // What close_com gives back.
  termios saved_tio_{};
  bool tio_saved_ = false;
  bool excl_set_ = false;
  bool port_locked_ = false;  // hComPort holds its own flock (not when the claim stands in)
  int saved_serial_flags_ = 0;
  bool serial_flags_changed_ = false;
  bool port_lost_ = false;  // set by a failing port operation of the running transaction

  // When the line may carry the next request: the last byte received, or the estimated end of
  // the last request on the line, plus the frame silence (CLOCK_MONOTONIC, microseconds).
  long long line_quiet_at_us_ = 0;

  transaction_result last_result_ = transaction_result::ok;
  int last_exception_ = 0;

  int claim_fd_ = -1;
  int claim_port_ = 0;
  port_fault port_fault_ = port_fault::none;
  std::string port_path_;
  int port_errno_ = 0;

  std::string ports_dir_;
  int answer_timeout_set_ = 0;
};

// The program's single bus master.
extern TModbSerial modb_serial;

}  // namespace kvl
