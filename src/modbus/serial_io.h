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
//      port vanished, or no complete answer before the time-out
//   3  answer complete but CRC wrong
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

// Device file for port number n: "<ports_dir>/COM<n>" when that entry exists (lstat),
// else the built-in table for 1..96, else "" (no device for that number).
std::string port_device_path(const std::string& ports_dir, int port_num);

class TModbSerial {
 public:
  TModbSerial();
  ~TModbSerial();  // closes the port (restoring its previous line settings)
  TModbSerial(const TModbSerial&) = delete;
  TModbSerial& operator=(const TModbSerial&) = delete;

  // ---- port layer ----
  // Opens port number port_idx exclusively and applies the line settings. The three
  // values are remembered even when the open fails.
  bool Open_Com(int port_idx, int curr_baud, int parity_l);
  // True at once when the port is open with these settings; otherwise Open_Com.
  bool setup_port(int port_id, int baud_id, int parity_id);
  // Gives the port back with the line settings it had before the open.
  void close_com();
  // Baud rate of a baud index, 0 outside 0..6.
  int get_baud_value(int baud_idx) const;
  // Closes the own port, then probes ports 1..tab_len; com_tab[k-1] := port k can be opened.
  // No line settings are applied. Always returns 0.
  int fill_com_table(bool* com_tab, int tab_len);

  // Folder whose entries "COM<n>" map port numbers to device files (empty: none).
  void set_ports_dir(const std::string& dir) { ports_dir_ = dir; }
  const std::string& ports_dir() const { return ports_dir_; }
  std::string device_path(int port_num) const { return port_device_path(ports_dir_, port_num); }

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

  int open_device(int port_num, bool claim);  // fd or -1; claim = set TIOCEXCL
  void release_device(int fd, bool claimed);

  bool prepare_request();
  int transact(int len, int mod_addr, int expected_len);  // send + wait; result code
  int send_frame(int len);
  int wait_response(int mod_addr, int expected_len);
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
  int saved_serial_flags_ = 0;
  bool serial_flags_changed_ = false;
  bool port_lost_ = false;  // set by a failing port operation of the running transaction

  std::string ports_dir_;
};

// The program's single bus master.
extern TModbSerial modb_serial;

}  // namespace kvl
