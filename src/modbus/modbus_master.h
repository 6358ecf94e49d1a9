#pragma once
// The transactions of a Modbus master over any byte port and framing: function 3 (read holding
// registers), function 16 (write multiple registers) and function 200 (block read of 64 words
// from a 32-bit start address), one blocking transaction at a time.
//
// Result codes of a transaction:
//   0  answer complete, CRC correct
//   2  port not open, bad request arguments, request not accepted by the port,
//      port vanished, exception answer, or no complete answer before the time-out
//   3  answer complete but CRC wrong
// last_result() tells these cases apart (see transaction_result).
#include <array>
#include <cstdint>
#include <span>

#include "modbus/byte_port.h"
#include "modbus/framing.h"

namespace kvl {

using Byte_Pointer = std::uint8_t*;
using int_pointer = std::int32_t*;

constexpr int kMaxReadRegs = 125;  // largest function-3 request
constexpr int kMaxWriteRegs = 123;  // largest function-16 request
constexpr int kMmcWords = 64;  // words of a function-200 answer

class modbus_master {
 public:
  // Transactions over `port` in `framing`; both outlive the master.
  modbus_master(byte_port& port, modbus_framing& framing) : port_(&port), framing_(&framing) {}
  modbus_master(const modbus_master&) = delete;
  modbus_master& operator=(const modbus_master&) = delete;

  byte_port& port() const { return *port_; }
  void set_port(byte_port& port) { port_ = &port; }
  modbus_framing& framing() const { return *framing_; }
  void set_framing(modbus_framing& framing) { framing_ = &framing; }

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

  // How the last transaction ended, and the exception code of its answer (0 unless it was an
  // exception answer).
  transaction_result last_result() const { return last_result_; }
  int last_exception_code() const { return last_exception_; }
  // Diagnosis: 1 when the last refused request found the transmit queue full, 2 when the port
  // refused it (0 before any was refused); bytes the last request put on the link.
  int send_error_code() const { return send_err_code_; }
  int chars_sent() const { return framing_->sent_bytes(); }

 private:
  int finish(transaction_result r);  // records the outcome, returns its result code
  // The request in pdu_[0 .. pdu_len) to mod_addr; a normal answer's unit has answer_len bytes.
  transaction_result run(int mod_addr, int pdu_len, int answer_len);
  // `count` 16-bit words of the answer from unit offset `first` on, sign-extended, into tab.
  void answer_words(int first, int count, int_pointer tab) const;

  byte_port* port_;
  modbus_framing* framing_;
  std::array<std::uint8_t, kMaxPduSize> pdu_{};
  transaction_result last_result_ = transaction_result::ok;
  int last_exception_ = 0;
  int send_err_code_ = 0;
};

}  // namespace kvl
