#pragma once
// The program's Modbus master: TModbSerial runs the transactions (modbus_master) in RTU framing
// (rtu_framing) over its own serial port (termios_port) or over a TCP connection (tcp_port) to a
// gateway, in Modbus TCP framing (mbtcp_framing) to a translating gateway, or over another byte
// port given to it.
//
// TModbSerial runs one blocking transaction at a time:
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
// Port numbers 1..256 name device files (see termios_port.h). Numbers from kNetPortFirst name
// network ports ("tcp:HOST:PORT": RTU frames over a TCP connection to a transparent gateway;
// "mbtcp:HOST:PORT": Modbus TCP to a translating gateway) from the master's network port table.
// A network port has no line settings of its own (the gateway's line is set up on the gateway);
// the baud index given to Open_Com is the gateway line's, and lengthens the answer time-out by
// the time request and answer take on that line. A connection that is lost ends one
// transaction with port_lost; the next transaction connects again.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "modbus/byte_port.h"
#include "modbus/framing.h"
#include "modbus/mbtcp_framing.h"
#include "modbus/modbus_master.h"
#include "modbus/rtu_framing.h"
#include "modbus/tcp_port.h"
#include "modbus/termios_port.h"

namespace kvl {

// Port numbers of network ports: kNetPortFirst + i names entry i of the network port table.
constexpr int kNetPortFirst = 257;
constexpr int kNetPortCount = 32;
constexpr bool is_network_port(int port_num) {
  return port_num >= kNetPortFirst && port_num < kNetPortFirst + kNetPortCount;
}

class TModbSerial {
 public:
  // Transactions over the own serial port.
  TModbSerial();
  // Transactions over `port` (which outlives the master) instead, whatever the port number:
  // Open_Com and setup_port open it (its open(): it knows its own settings), close_com closes
  // it. Claims and the port table still concern the serial ports.
  explicit TModbSerial(byte_port& port);
  ~TModbSerial();  // closes the own port (restoring its previous line settings) and drops a claim
  TModbSerial(const TModbSerial&) = delete;
  TModbSerial& operator=(const TModbSerial&) = delete;

  // ---- port layer ----
  // Opens port number port_idx exclusively and applies the line settings. The three
  // values are remembered even when the open fails. Whatever the line delivered before the
  // open is discarded. A line that refuses the settings but already has them (apart from
  // parity and data size, which some lines do not keep) is accepted.
  // A network port number connects (again) to its entry's host and port within the connect
  // time-out; a port of the other kind that was open is closed first.
  bool Open_Com(int port_idx, int curr_baud, int parity_l);
  // True at once when the port is open with these settings; otherwise Open_Com.
  bool setup_port(int port_id, int baud_id, int parity_id);
  // Gives the port back with the line settings it had before the open, local echo excepted
  // (ECHO and ECHONL stay off: a line held open must not send the bus's bytes back). A claim
  // stays.
  void close_com();
  // Baud rate of a baud index, 0 outside 0..6.
  int get_baud_value(int baud_idx) const;
  // Closes the own port, then probes ports 1..tab_len; com_tab[k-1] := port k can be opened.
  // No line settings are applied. The own claimed port counts as available. Only serial ports
  // are probed: entries beyond them are false (network ports are never connected to here).
  // Always returns 0.
  int fill_com_table(bool* com_tab, int tab_len);
  // The same probe with what it found of each port 1..count (at most 256): the device file,
  // whether it opened and why not. Closes the own port first.
  std::vector<t_port_probe> probe_ports(int count);

  // A claim on a port that lasts across Open_Com / close_com, for going on-line: holds the
  // device file open with an exclusive flock, so no other program (nor another TModbSerial)
  // can take the port between two polling cycles. Our own Open_Com of the same device (the
  // same file, whatever path leads to it) goes ahead. False, with last_port_fault(), when the
  // port cannot be claimed (busy when someone else holds it). A claim on another port is
  // given up first; claiming the claimed port again is true at once. A network port number is
  // claimed at once without locking anything: its connection is ours alone.
  bool claim_port(int port_num);
  // Gives the claim up (nothing when none is held).
  void release_claim();
  // Port number of the claim, 0 when none. A claim whose device has vanished is dropped by
  // the next port operation or transaction that notices it.
  int claimed_port() const { return net_claim_ != 0 ? net_claim_ : serial_.claimed_port(); }

  // Why the last Open_Com / claim_port failed (none when it succeeded), the device file it
  // tried ("" when the number names none; the entry's name, "tcp:HOST:PORT", for a network
  // port) and the system's error number (0 when none).
  port_fault last_port_fault() const;
  const std::string& last_port_path() const;
  int last_port_errno() const;

  // Folder whose entries "COM<n>" map port numbers to device files (empty: none).
  void set_ports_dir(const std::string& dir) { serial_.set_ports_dir(dir); }
  const std::string& ports_dir() const { return serial_.ports_dir(); }
  // The device file of a serial port number; "" for a network port number.
  std::string device_path(int port_num) const { return serial_.device_path(port_num); }

  // ---- network ports ----
  // The network port table: entry i ("tcp:HOST:PORT" or "mbtcp:HOST:PORT", as parse_port_name
  // reads them) is port number kNetPortFirst + i. Entries that are no network port name are
  // kept (so numbers stay put) but do not open. At most kNetPortCount entries are used. A port
  // open on a number whose entry changes is closed.
  void set_network_ports(const std::vector<std::string>& names);
  const std::vector<std::string>& network_ports() const { return net_names_; }
  // The name of a network port number ("" when it names no entry).
  std::string network_port_name(int port_num) const;
  // The number of a network port name (the text as parse_port_name reads it, compared in its
  // written-back form), appending it to the table when it is not there yet; 0 when the text
  // is no network port name or the table is full.
  int network_port_number(const std::string& name);
  // The time-outs of network ports; they count from the next connect and the next transaction.
  void set_network_timeouts(const t_net_timeouts& t);
  const t_net_timeouts& network_timeouts() const { return net_timeouts_; }
  // True when the port in use is a network port (the last Open_Com was of a network number).
  bool network_port_in_use() const { return port_ == &net_; }

  // Answer time-out of the transactions in ms instead of the one computed from the frame
  // lengths and the baud rate (answer_timeout_ms, or for a network port its answer time-out
  // and the line time); 0 (the default) computes it.
  void set_answer_timeout_ms(int ms) {
    framing_.set_answer_timeout_ms(ms);
    mbtcp_.set_answer_timeout_ms(ms);
  }
  int answer_timeout_setting() const { return framing_.answer_timeout_setting(); }
  // The time-out the port in use computes for an RTU request of `sent` bytes and an answer of
  // `expected` bytes, whatever the setting above.
  int own_answer_timeout_ms(int sent, int expected) const { return port_->answer_timeout_ms(sent, expected); }

  // The traffic monitor: every request, answer and discarded run of bytes of the transactions
  // (either framing) goes to `sink` from now on; nullptr detaches it. Set between transactions.
  void set_traffic_sink(traffic_sink* sink) {
    framing_.set_traffic_sink(sink);
    mbtcp_.set_traffic_sink(sink);
  }
  traffic_sink* traffic() const { return framing_.traffic(); }

  // ---- properties ----
  int max_baud_index() const { return max_baud_idx; }
  bool is_open() const { return port_->is_open(); }
  int baud_index() const { return baud_idx_; }
  int parity_mode() const { return parity_idx_; }
  int com_index() const { return com_idx_; }
  // The port the transactions use: the own serial port or network connection (after Open_Com
  // of a network number) unless another was given.
  byte_port& port() const { return *port_; }
  // Diagnosis only.
  int last_error() const { return port_->last_error(); }
  int send_error_code() const { return master_.send_error_code(); }
  int chars_sent() const { return master_.chars_sent(); }
  // How the last transaction ended, and the exception code of its answer (0 unless it was an
  // exception answer).
  transaction_result last_result() const { return master_.last_result(); }
  int last_exception_code() const { return master_.last_exception_code(); }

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
  bool own_port() const { return port_ == &serial_; }
  // The transactions go over `port` in `framing` from now on.
  void use(byte_port& port, modbus_framing& framing);
  bool open_network(int port_idx, int curr_baud, int parity_l);
  // After a transaction: a claim whose device has gone is dropped once a transaction found the
  // port missing or lost. Returns rc.
  int settle(int rc);

  termios_port serial_;
  rtu_framing framing_;
  tcp_port net_;
  mbtcp_framing mbtcp_;
  byte_port* port_;
  byte_port* external_ = nullptr;  // the port given to the constructor
  modbus_master master_;
  int com_idx_ = 0;
  int baud_idx_ = 0;
  int parity_idx_ = 0;
  // The outcome of the last Open_Com of a port given from outside.
  port_fault other_fault_ = port_fault::none;
  int other_errno_ = 0;
  std::string other_path_;
  std::vector<std::string> net_names_;
  t_net_timeouts net_timeouts_;
  // The outcome of the last Open_Com / claim_port of a network number; net_last_: that was the
  // last Open_Com or claim_port.
  bool net_last_ = false;
  port_fault net_fault_ = port_fault::none;
  int net_errno_ = 0;
  std::string net_path_;
  int net_claim_ = 0;  // network port number claimed (0: none)
};

// The program's single bus master.
extern TModbSerial modb_serial;

}  // namespace kvl
