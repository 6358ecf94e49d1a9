// TModbSerial: the serial port or a network connection, its framing and the transactions put
// together.
#include "modbus/serial_io.h"

#include <algorithm>
#include <cerrno>

#include "modbus/crc16.h"
#include "modbus/port_name.h"

namespace kvl {

TModbSerial modb_serial;

// Both pointers start at the own serial port with RTU framing, so Open_Com takes the serial or
// network path. master_ is declared after serial_ and framing_, so the references it is given
// already point at constructed members.
TModbSerial::TModbSerial() : port_(&serial_), master_(serial_, framing_) {}

// With a port given from outside, Open_Com only closes and reopens that port. Its outcome is kept
// in other_fault_ and other_errno_, and net_last_ is never consulted for it.
TModbSerial::TModbSerial(byte_port& port) : port_(&port), external_(&port), master_(port, framing_) {}

TModbSerial::~TModbSerial() = default;  // the serial port closes itself and drops its claim

void TModbSerial::calc_crc(const std::uint8_t* clc_buf, int clc_len, std::uint8_t& uchCRCHi, std::uint8_t& uchCRCLo) {
  // A negative length is treated as 0 bytes.
  const std::uint16_t crc = kvl::calc_crc(clc_buf, clc_len > 0 ? static_cast<std::size_t>(clc_len) : 0u);
  // The low-order byte goes out first, hence its name. Example: crc 0xABCD gives uchCRCHi 0xCD and
  // uchCRCLo 0xAB.
  uchCRCHi = static_cast<std::uint8_t>(crc & 0xFFu);
  uchCRCLo = static_cast<std::uint8_t>(crc >> 8);
}

// ---------------------------------------------------------------- port layer

void TModbSerial::use(byte_port& port, modbus_framing& framing) {
  // The port and its framing are always switched together. is_open, close_com and the diagnosis
  // getters read port_.
  port_ = &port;
  master_.set_port(port);
  master_.set_framing(framing);
}

bool TModbSerial::Open_Com(int port_idx, int curr_baud, int parity_l) {
  com_idx_ = port_idx;
  baud_idx_ = curr_baud;
  parity_idx_ = parity_l;
  // The three values are remembered but not applied: the given port knows its own settings.
  if (external_ != nullptr) {
    port_->close();
    const bool ok = port_->open();
    other_fault_ = ok ? port_fault::none : port_fault::other;
    other_errno_ = ok ? 0 : port_->last_error();
    return ok;
  }
  if (is_network_port(port_idx)) return open_network(port_idx, curr_baud, parity_l);
  // A network connection left open is closed first. Clearing net_last_ makes the last_port_*
  // getters report the serial port's outcome.
  net_.close();
  use(serial_, framing_);
  net_last_ = false;
  return serial_.open(port_idx, curr_baud, parity_l);
}

bool TModbSerial::open_network(int port_idx, int curr_baud, int parity_l) {
  // Both kinds are closed before connecting, so at most one port is open.
  serial_.close();  // the serial port that was open is given back
  net_.close();
  net_last_ = true;
  net_path_ = network_port_name(port_idx);
  const t_port_name name = parse_port_name(net_path_);
  // Framing follows the name's kind: mbtcp names get Modbus TCP framing, every other name RTU
  // framing. port_ points at net_ from here on, even when the checks below fail.
  use(net_, name.kind == port_name_kind::mbtcp ? static_cast<modbus_framing&>(mbtcp_) : framing_);
  const auto failed = [this](port_fault f, int err) {
    net_fault_ = f;
    net_errno_ = err;
    return false;
  };
  if (name.kind != port_name_kind::tcp && name.kind != port_name_kind::mbtcp)
    return failed(port_fault::no_device, ENOENT);
  // The gateway's line is set up on the gateway; the settings are checked all the same, as for
  // a serial port, since the baud rate goes into the answer time-out.
  if (curr_baud < 0 || curr_baud > max_baud_idx || parity_l < parity_none || parity_l > parity_space)
    return failed(port_fault::settings, EINVAL);
  // Timeouts are applied on every connect, so set_network_timeouts takes effect from the next
  // Open_Com.
  net_.set_timeouts(net_timeouts_);
  const bool ok = net_.open(name.host, name.tcp_port, curr_baud);
  // The fault is copied whether or not the connect succeeded, so a success clears an earlier
  // failure.
  net_fault_ = net_.last_fault();
  net_errno_ = net_.last_fault_errno();
  return ok;
}

bool TModbSerial::setup_port(int port_id, int baud_id, int parity_id) {
  // The remembered values are stored even by a failed Open_Com, so is_open is what keeps a failed
  // port from counting as set up.
  if (is_open() && port_id == com_idx_ && baud_id == baud_idx_ && parity_id == parity_idx_) return true;
  return Open_Com(port_id, baud_id, parity_id);
}

// Only the port in use is closed. A claim held by the serial port is not touched here.
void TModbSerial::close_com() { port_->close(); }

int TModbSerial::get_baud_value(int idx) const {
  if (idx < 0 || idx > max_baud_idx) return 0;
  return baud_tab[static_cast<std::size_t>(idx)];
}

int TModbSerial::fill_com_table(bool* com_tab, int tab_len) {
  close_com();
  if (com_tab == nullptr) return 0;
  // Only serial numbers are probed. With tab_len above kComPortCount, the entries past
  // kComPortCount are set false by the next loop. With a smaller tab_len that loop does not run.
  serial_.probe(com_tab, std::min(tab_len, kComPortCount));
  for (int k = kComPortCount + 1; k <= tab_len; ++k) com_tab[k - 1] = false;
  return 0;
}

std::vector<t_port_probe> TModbSerial::probe_ports(int count) {
  close_com();
  std::vector<t_port_probe> out;
  // A negative count gives an empty result, and a larger one is capped at kComPortCount.
  const int n = std::clamp(count, 0, kComPortCount);
  out.reserve(static_cast<std::size_t>(n));
  for (int k = 1; k <= n; ++k) out.push_back(serial_.probe_port(k));
  return out;
}

bool TModbSerial::claim_port(int port_num) {
  // A network number is claimed only by the master's own ports. With an external port, every
  // number goes to the serial claim below.
  if (external_ == nullptr && is_network_port(port_num)) {
    serial_.release_claim();
    net_claim_ = port_num;
    net_last_ = true;
    net_fault_ = port_fault::none;
    net_errno_ = 0;
    net_path_ = network_port_name(port_num);
    return true;
  }
  // A serial claim drops any network claim, so claimed_port reports the serial one.
  net_claim_ = 0;
  net_last_ = false;
  return serial_.claim(port_num);
}

void TModbSerial::release_claim() {
  net_claim_ = 0;
  serial_.release_claim();
}

port_fault TModbSerial::last_port_fault() const {
  if (external_ != nullptr) return other_fault_;
  return net_last_ ? net_fault_ : serial_.last_fault();
}

const std::string& TModbSerial::last_port_path() const {
  if (external_ != nullptr) return other_path_;
  return net_last_ ? net_path_ : serial_.last_path();
}

int TModbSerial::last_port_errno() const {
  if (external_ != nullptr) return other_errno_;
  return net_last_ ? net_errno_ : serial_.last_fault_errno();
}

// ---------------------------------------------------------------- network ports

void TModbSerial::set_network_ports(const std::vector<std::string>& names) {
  // The name is taken before the table changes, so the current number's entry can be compared
  // after replacing it.
  const std::string was = network_port_name(com_idx_);
  net_names_ = names;
  if (net_names_.size() > static_cast<std::size_t>(kNetPortCount)) net_names_.resize(kNetPortCount);
  // Only an open network connection is closed. A serial port is unaffected by the table.
  if (port_ == &net_ && network_port_name(com_idx_) != was) net_.close();
}

void TModbSerial::set_network_timeouts(const t_net_timeouts& t) {
  net_timeouts_ = t;
  net_.set_timeouts(t);
}

std::string TModbSerial::network_port_name(int port_num) const {
  if (!is_network_port(port_num)) return {};
  const auto i = static_cast<std::size_t>(port_num - kNetPortFirst);
  // A number in range with no table entry yet yields "".
  return i < net_names_.size() ? net_names_[i] : std::string();
}

int TModbSerial::network_port_number(const std::string& name) {
  const t_port_name p = parse_port_name(name);
  if (p.kind != port_name_kind::tcp && p.kind != port_name_kind::mbtcp) return 0;
  // Names are compared in their written-back form, so different spellings of one host and port
  // find the same entry.
  const std::string text = port_name_text(p);
  for (std::size_t i = 0; i < net_names_.size(); ++i) {
    const t_port_name q = parse_port_name(net_names_[i]);
    if (q.kind == p.kind && port_name_text(q) == text) return kNetPortFirst + static_cast<int>(i);
  }
  // When the table is full, a new name gets 0 rather than displacing an entry.
  if (net_names_.size() >= static_cast<std::size_t>(kNetPortCount)) return 0;
  net_names_.push_back(text);
  return kNetPortFirst + static_cast<int>(net_names_.size()) - 1;
}

// ---------------------------------------------------------------- transactions

int TModbSerial::settle(int rc) {
  const transaction_result r = master_.last_result();
  // Only the own serial port holds a claim worth checking. Network and external ports skip this
  // step.
  if (own_port() && (r == transaction_result::port_lost || r == transaction_result::no_port))
    serial_.drop_claim_if_gone();
  return rc;
}

int TModbSerial::get_mod_regs(int mod_addr, int mod_strt, int mod_cnt, int_pointer input_tab) {
  // Every transaction passes through settle, so a vanished device's claim is dropped right after
  // the transaction that found the port missing or lost.
  return settle(master_.get_mod_regs(mod_addr, mod_strt, mod_cnt, input_tab));
}

int TModbSerial::set_mod_regs(int mod_addr, int mod_strt, int mod_cnt, const std::int32_t* output_tab) {
  return settle(master_.set_mod_regs(mod_addr, mod_strt, mod_cnt, output_tab));
}

int TModbSerial::get_mod_mmc(int mod_addr, int mmc_strt, int_pointer input_tab) {
  return settle(master_.get_mod_mmc(mod_addr, mmc_strt, input_tab));
}

int TModbSerial::get_mod_regs(int mod_addr, int mod_strt, int mod_cnt, std::span<std::int32_t> input_tab) {
  return settle(master_.get_mod_regs(mod_addr, mod_strt, mod_cnt, input_tab));
}

int TModbSerial::set_mod_regs(int mod_addr, int mod_strt, int mod_cnt, std::span<const std::int32_t> output_tab) {
  return settle(master_.set_mod_regs(mod_addr, mod_strt, mod_cnt, output_tab));
}

int TModbSerial::get_mod_mmc(int mod_addr, int mmc_strt, std::span<std::int32_t> input_tab) {
  return settle(master_.get_mod_mmc(mod_addr, mmc_strt, input_tab));
}

bool TModbSerial::get_mod_regs_rep(int mod_addr, int mod_strt, int mod_cnt, int_pointer input_tab, bool retry_flg) {
  // Example: retry_flg false runs one attempt, true runs two. The loop stops at the first result
  // of 0.
  for (int attempt = retry_flg ? 2 : 1; attempt > 0; --attempt)
    if (get_mod_regs(mod_addr, mod_strt, mod_cnt, input_tab) == 0) return true;
  return false;
}

bool TModbSerial::set_mod_regs_rep(int mod_addr, int mod_strt, int mod_cnt, const std::int32_t* output_tab) {
  // Writes always get two attempts, with no flag.
  for (int attempt = 2; attempt > 0; --attempt)
    if (set_mod_regs(mod_addr, mod_strt, mod_cnt, output_tab) == 0) return true;
  return false;
}

}  // namespace kvl
