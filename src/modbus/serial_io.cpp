// TModbSerial: the serial port, the RTU framing and the transactions put together.
#include "modbus/serial_io.h"

#include "modbus/crc16.h"
#include "modbus/port_name.h"

namespace kvl {

TModbSerial modb_serial;

TModbSerial::TModbSerial() : port_(&serial_), master_(serial_, framing_) {}

TModbSerial::TModbSerial(byte_port& port) : port_(&port), master_(port, framing_) {}

TModbSerial::~TModbSerial() = default;  // the serial port closes itself and drops its claim

void TModbSerial::calc_crc(const std::uint8_t* clc_buf, int clc_len, std::uint8_t& uchCRCHi, std::uint8_t& uchCRCLo) {
  const std::uint16_t crc = kvl::calc_crc(clc_buf, clc_len > 0 ? static_cast<std::size_t>(clc_len) : 0u);
  uchCRCHi = static_cast<std::uint8_t>(crc & 0xFFu);
  uchCRCLo = static_cast<std::uint8_t>(crc >> 8);
}

// ---------------------------------------------------------------- port layer

bool TModbSerial::Open_Com(int port_idx, int curr_baud, int parity_l) {
  com_idx_ = port_idx;
  baud_idx_ = curr_baud;
  parity_idx_ = parity_l;
  if (own_port()) return serial_.open(port_idx, curr_baud, parity_l);
  port_->close();
  const bool ok = port_->open();
  other_fault_ = ok ? port_fault::none : port_fault::other;
  other_errno_ = ok ? 0 : port_->last_error();
  return ok;
}

bool TModbSerial::setup_port(int port_id, int baud_id, int parity_id) {
  if (is_open() && port_id == com_idx_ && baud_id == baud_idx_ && parity_id == parity_idx_) return true;
  return Open_Com(port_id, baud_id, parity_id);
}

void TModbSerial::close_com() { port_->close(); }

int TModbSerial::get_baud_value(int idx) const {
  if (idx < 0 || idx > max_baud_idx) return 0;
  return baud_tab[static_cast<std::size_t>(idx)];
}

int TModbSerial::fill_com_table(bool* com_tab, int tab_len) {
  close_com();
  serial_.probe(com_tab, tab_len);
  return 0;
}

port_fault TModbSerial::last_port_fault() const { return own_port() ? serial_.last_fault() : other_fault_; }

const std::string& TModbSerial::last_port_path() const { return own_port() ? serial_.last_path() : other_path_; }

int TModbSerial::last_port_errno() const { return own_port() ? serial_.last_fault_errno() : other_errno_; }

// ---------------------------------------------------------------- network ports

void TModbSerial::set_network_ports(const std::vector<std::string>& names) {
  net_names_ = names;
  if (net_names_.size() > static_cast<std::size_t>(kNetPortCount)) net_names_.resize(kNetPortCount);
}

std::string TModbSerial::network_port_name(int port_num) const {
  if (!is_network_port(port_num)) return {};
  const auto i = static_cast<std::size_t>(port_num - kNetPortFirst);
  return i < net_names_.size() ? net_names_[i] : std::string();
}

int TModbSerial::network_port_number(const std::string& name) {
  const t_port_name p = parse_port_name(name);
  if (p.kind != port_name_kind::tcp && p.kind != port_name_kind::mbtcp) return 0;
  const std::string text = port_name_text(p);
  for (std::size_t i = 0; i < net_names_.size(); ++i) {
    const t_port_name q = parse_port_name(net_names_[i]);
    if (q.kind == p.kind && port_name_text(q) == text) return kNetPortFirst + static_cast<int>(i);
  }
  if (net_names_.size() >= static_cast<std::size_t>(kNetPortCount)) return 0;
  net_names_.push_back(text);
  return kNetPortFirst + static_cast<int>(net_names_.size()) - 1;
}

// ---------------------------------------------------------------- transactions

int TModbSerial::settle(int rc) {
  const transaction_result r = master_.last_result();
  if (own_port() && (r == transaction_result::port_lost || r == transaction_result::no_port))
    serial_.drop_claim_if_gone();
  return rc;
}

int TModbSerial::get_mod_regs(int mod_addr, int mod_strt, int mod_cnt, int_pointer input_tab) {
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
