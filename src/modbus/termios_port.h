#pragma once
// The serial line as a byte port (POSIX termios): port numbers and their device files, opening
// a port exclusively with its line settings and giving it back with the settings it had, the
// claim that keeps a port ours across opens, and why an open failed.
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

#include "modbus/byte_port.h"

namespace kvl {

constexpr int max_baud_idx = 6;
constexpr int kComPortCount = 256;  // port numbers 1 .. 256
constexpr int kTxQueueSize = 1024;  // transmit queue the room is measured against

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

// Device file for port number n: "<ports_dir>/COM<n>" when that entry exists (lstat),
// else the built-in table for 1..96, else "" (no device for that number).
std::string port_device_path(const std::string& ports_dir, int port_num);

// Name of the group owning a device file (links followed), e.g. "dialout"; "" when the file or
// its group is unknown. Lets the window say which group membership gives access to a port.
std::string device_group_name(const std::string& path);

// What a probe of one port number found: the device file the number names, whether it is there
// and opened, why not, and whom the file belongs to (its group gives access to it).
struct t_port_probe {
  int com_num = 0;
  std::string path;  // the device file the number names ("" when it names none)
  std::string device;  // the same with links resolved (as far as they resolve)
  bool exists = false;  // the path is there (a dangling link counts)
  bool available = false;  // it opened for exclusive use
  port_fault fault = port_fault::none;  // why it did not open (none when it did)
  int err = 0;  // the system's error number of that (0 when none)
  bool have_stat = false;  // st_gid is the device file's group
  unsigned st_gid = 0;
};

class termios_port final : public byte_port {
 public:
  termios_port() = default;
  ~termios_port() override;  // closes the port (restoring its previous line settings) and drops a claim
  termios_port(const termios_port&) = delete;
  termios_port& operator=(const termios_port&) = delete;

  // Opens port number port_num exclusively and applies the line settings (baud index 0..6,
  // parity code). The three values are remembered even when the open fails. Whatever the line
  // delivered before the open is discarded. A line that refuses the settings but already has
  // them (apart from parity and data size, which some lines do not keep) is accepted.
  bool open(int port_num, int baud_idx, int parity);
  // Opens again with the remembered values.
  bool open() override;
  // Gives the port back with the line settings it had before the open, local echo excepted
  // (ECHO and ECHONL stay off). A claim stays.
  void close() override;
  bool is_open() const override { return fd_ >= 0; }

  // Waits for room in the transmit queue (about 10 ms), then writes; the rest of a short write
  // gets as long as the frame takes on the line plus 70 ms.
  port_write write(std::span<const std::uint8_t> data) override;
  // A hang-up or an error of the line ends the wait as lost.
  port_wake wait_readable(long long now_us, long long deadline_us) override;
  int read(std::span<std::uint8_t> buf) override;
  bool purge() override;

  int char_time_us() const override { return kvl::char_time_us(baud_idx_); }
  int frame_silence_us() const override { return kvl::frame_silence_us(baud_idx_); }
  int answer_timeout_ms(int sent, int expected) const override {
    return kvl::answer_timeout_ms(sent, expected, baud_idx_);
  }
  int last_error() const override { return last_err_; }

  int port_number() const { return port_num_; }
  int baud_index() const { return baud_idx_; }
  int parity_mode() const { return parity_; }

  // Probes ports 1..tab_len (without line settings); com_tab[k-1] := port k can be opened. The
  // claimed port counts as available.
  void probe(bool* com_tab, int tab_len) const;
  // The same for one port number, with the reason when it does not open.
  t_port_probe probe_port(int port_num) const;

  // A claim on a port that lasts across open / close: holds the device file open with an
  // exclusive flock, so no other program (nor another port object) can take the port meanwhile.
  // Our own open of the same device (the same file, whatever path leads to it) goes ahead.
  // False, with last_fault(), when the port cannot be claimed (busy when someone else holds
  // it). A claim on another port is given up first; claiming the claimed port again is true
  // at once.
  bool claim(int port_num);
  void release_claim();
  // Port number of the claim, 0 when none.
  int claimed_port() const { return claim_fd_ >= 0 ? claim_port_ : 0; }
  // A claimed device that has gone (adapter pulled, pseudo-terminal closed) reports a hang-up
  // or an error on the claim's descriptor; the claim is dropped then.
  void drop_claim_if_gone();

  // Why the last open / claim failed (none when it succeeded), the device file it tried (""
  // when the number names none) and the system's error number (0 when none).
  port_fault last_fault() const { return fault_; }
  const std::string& last_path() const { return path_; }
  int last_fault_errno() const { return fault_errno_; }

  // Folder whose entries "COM<n>" map port numbers to device files (empty: none).
  void set_ports_dir(const std::string& dir) { ports_dir_ = dir; }
  const std::string& ports_dir() const { return ports_dir_; }
  std::string device_path(int port_num) const { return port_device_path(ports_dir_, port_num); }

 private:
  struct opened {
    int fd = -1;  // -1 when the open failed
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
  void set_fault(port_fault f, int err);

  int fd_ = -1;
  int port_num_ = 0;
  int baud_idx_ = 0;
  int parity_ = 0;
  int last_err_ = 0;

  // What close gives back.
  termios saved_tio_{};
  bool tio_saved_ = false;
  bool excl_set_ = false;
  bool locked_ = false;  // fd_ holds its own flock (not when the claim stands in)
  int saved_serial_flags_ = 0;
  bool serial_flags_changed_ = false;

  int claim_fd_ = -1;
  int claim_port_ = 0;
  port_fault fault_ = port_fault::none;
  std::string path_;
  int fault_errno_ = 0;

  std::string ports_dir_;
};

}  // namespace kvl
