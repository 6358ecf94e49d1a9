// Transactions of modbus_master: the request units of functions 3, 16 and 200 and the words of
// their answers. The framing carries them over the port.
#include "modbus/modbus_master.h"

namespace kvl {

namespace {

// A register request the buffers and the protocol can carry: start 0..65535, 1..max_cnt registers.
bool regs_request_ok(int mod_strt, int mod_cnt, int max_cnt, const void* tab) {
  // start + count may not pass 0x10000, so the last register is at most 0xFFFF. For example, start
  // 65500 allows 36 registers but refuses 37. A null table is refused before any traffic.
  return mod_strt >= 0 && mod_cnt >= 1 && mod_cnt <= max_cnt && mod_strt + mod_cnt <= 0x10000 && tab != nullptr;
}

// Function code and two 16-bit fields, high byte first (unit offsets 0 .. 4).
void put_header(std::span<std::uint8_t> pdu, int func, std::uint32_t first, std::uint32_t second) {
  // High byte first: first 0x1234 gives pdu[1]=0x12 and pdu[2]=0x34. The casts keep only 8 bits,
  // so anything above bit 15 of first or second is lost.
  pdu[0] = static_cast<std::uint8_t>(func);
  pdu[1] = static_cast<std::uint8_t>(first >> 8);
  pdu[2] = static_cast<std::uint8_t>(first);
  pdu[3] = static_cast<std::uint8_t>(second >> 8);
  pdu[4] = static_cast<std::uint8_t>(second);
}

}  // namespace

// Every public path ends here, including refusals made before any traffic, so last_result() always
// describes the last call. The exception code is the answer's second byte, after the function
// code. send_err_code_ changes only for no_room and write_refused and otherwise keeps the last
// refusal's value.
int modbus_master::finish(transaction_result r) {
  last_result_ = r;
  last_exception_ = 0;
  if (r == transaction_result::exception) {
    const auto a = framing_->answer();
    last_exception_ = a.size() >= 2 ? a[1] : 0;
  }
  if (r == transaction_result::no_room) send_err_code_ = 1;
  if (r == transaction_result::write_refused) send_err_code_ = 2;
  return result_code(r);
}

// Sends the first pdu_len bytes of pdu_. answer_len is the length of a normal answer unit.
transaction_result modbus_master::run(int mod_addr, int pdu_len, int answer_len) {
  return framing_->exchange(*port_, mod_addr,
                            std::span<const std::uint8_t>(pdu_.data(), static_cast<std::size_t>(pdu_len)), answer_len);
}

// Each pair is read high byte first and sign-extended through int16: bytes 0xFF 0xFE give 0xFFFE,
// which becomes -2. Callers call this only after an ok run whose answer_len covers these bytes.
void modbus_master::answer_words(int first, int count, int_pointer tab) const {
  const std::uint8_t* a = framing_->answer().data() + first;
  for (int i = 0; i < count; ++i, a += 2)
    tab[i] = static_cast<std::int16_t>(static_cast<std::uint16_t>(a[0] << 8 | a[1]));
}

int modbus_master::get_mod_regs(int mod_addr, int mod_strt, int mod_cnt, int_pointer input_tab) {
  if (!port_->is_open()) return finish(transaction_result::no_port);
  // The port is checked before the arguments, so a closed port reports no_port even for bad
  // arguments.
  if (!regs_request_ok(mod_strt, mod_cnt, kMaxReadRegs, input_tab)) return finish(transaction_result::bad_request);
  put_header(pdu_, 3, static_cast<std::uint32_t>(mod_strt), static_cast<std::uint32_t>(mod_cnt));
  // Answer: function code, byte count, the words.
  const transaction_result r = run(mod_addr, 5, 2 * mod_cnt + 2);
  // The table is written only on ok; after a failure input_tab is left untouched. For 10 registers
  // the answer has 22 bytes and the words start at offset 2.
  if (r == transaction_result::ok) answer_words(2, mod_cnt, input_tab);
  return finish(r);
}

int modbus_master::set_mod_regs(int mod_addr, int mod_strt, int mod_cnt, const std::int32_t* output_tab) {
  if (!port_->is_open()) return finish(transaction_result::no_port);
  if (!regs_request_ok(mod_strt, mod_cnt, kMaxWriteRegs, output_tab)) return finish(transaction_result::bad_request);
  put_header(pdu_, 16, static_cast<std::uint32_t>(mod_strt), static_cast<std::uint32_t>(mod_cnt));
  // The byte count fits in one byte because the count is at most 123, giving 246. The data starts
  // at offset 6, so 3 registers make pdu_len 12.
  pdu_[5] = static_cast<std::uint8_t>(2 * mod_cnt);
  for (int i = 0; i < mod_cnt; ++i) {
    // Only the low 16 bits go out: 70000 (0x11170) is sent as 0x1170.
    pdu_[static_cast<std::size_t>(6 + 2 * i)] = static_cast<std::uint8_t>(output_tab[i] >> 8);
    pdu_[static_cast<std::size_t>(7 + 2 * i)] = static_cast<std::uint8_t>(output_tab[i]);
  }
  // Answer: function code, start, count.
  return finish(run(mod_addr, 6 + 2 * mod_cnt, 5));
}

int modbus_master::get_mod_mmc(int mod_addr, int mmc_strt, int_pointer input_tab) {
  if (!port_->is_open()) return finish(transaction_result::no_port);
  if (input_tab == nullptr) return finish(transaction_result::bad_request);
  // mmc_strt has no range check: -1 wraps to 0xFFFFFFFF. 0x00012345 splits into 0x0001 and 0x2345.
  const auto u = static_cast<std::uint32_t>(mmc_strt);  // 32-bit start, bits 31..24 first
  put_header(pdu_, 200, u >> 16, u & 0xFFFFu);
  // Answer: function code and the words, no byte count.
  const transaction_result r = run(mod_addr, 5, 2 * kMmcWords + 1);
  if (r == transaction_result::ok) answer_words(1, kMmcWords, input_tab);
  return finish(r);
}

int modbus_master::get_mod_regs(int mod_addr, int mod_strt, int mod_cnt, std::span<std::int32_t> input_tab) {
  // The span is checked before the port, so a short span gives bad_request even when the port is
  // closed. A negative count is refused here, before any size cast.
  if (mod_cnt < 0 || input_tab.size() < static_cast<std::size_t>(mod_cnt))
    return finish(transaction_result::bad_request);
  return get_mod_regs(mod_addr, mod_strt, mod_cnt, input_tab.data());
}

int modbus_master::set_mod_regs(int mod_addr, int mod_strt, int mod_cnt, std::span<const std::int32_t> output_tab) {
  if (mod_cnt < 0 || output_tab.size() < static_cast<std::size_t>(mod_cnt))
    return finish(transaction_result::bad_request);
  return set_mod_regs(mod_addr, mod_strt, mod_cnt, output_tab.data());
}

int modbus_master::get_mod_mmc(int mod_addr, int mmc_strt, std::span<std::int32_t> input_tab) {
  if (input_tab.size() < static_cast<std::size_t>(kMmcWords)) return finish(transaction_result::bad_request);
  return get_mod_mmc(mod_addr, mmc_strt, input_tab.data());
}

bool modbus_master::get_mod_regs_rep(int mod_addr, int mod_strt, int mod_cnt, int_pointer input_tab, bool retry_flg) {
  // Every attempt goes through finish, so after false last_result() holds the final attempt's
  // outcome. Argument refusals are retried as well, without traffic.
  for (int attempt = retry_flg ? 2 : 1; attempt > 0; --attempt)
    if (get_mod_regs(mod_addr, mod_strt, mod_cnt, input_tab) == 0) return true;
  return false;
}

bool modbus_master::set_mod_regs_rep(int mod_addr, int mod_strt, int mod_cnt, const std::int32_t* output_tab) {
  // Up to two attempts are always made, with no retry flag.
  for (int attempt = 2; attempt > 0; --attempt)
    if (set_mod_regs(mod_addr, mod_strt, mod_cnt, output_tab) == 0) return true;
  return false;
}

}  // namespace kvl
