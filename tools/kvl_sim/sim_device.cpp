/*
 * Simulates one transmitter as a flat array of 16-bit registers covering a live block, a parameter
 * block and a text block. The constructor fills identification, parameters, address, serial, tag
 * and description, then computes the live block once. Each bus entry point (read, write,
 * read_block) first calls note_request, which tracks runs of identical calibration-block reads. It
 * then calls update_live, which rebuilds the live registers from the input fraction, the
 * parameters and the settle step. Text helpers convert between UTF-8 and Latin-1 and pack
 * eight-character fields low byte first, but the description high byte first.
 */
#include "sim_device.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "core/default_params.h"
#include "core/device_model.h"

namespace kvl::sim {

namespace {

// Alarm state registers of alarms 1 to 4 (alarm 4 sits at 56, not 55).
constexpr std::array<int, 4> kAlarmRegs = {52, 53, 54, 56};

// An index outside 0 .. kModelCount-1 falls back to kFallbackModel, so every dev_tab lookup below
// stays inside the table.
int clamp_model(int m) { return (m < 0 || m >= kModelCount) ? kFallbackModel : m; }

// Rounds to nearest and extrapolates for x outside 0..1: lerp(-100, 100, 0.25) gives -50.
std::int32_t lerp(std::int32_t a, std::int32_t b, double x) {
  return static_cast<std::int32_t>(std::lround(a + (static_cast<double>(b) - a) * x));
}

// Saturates to the signed 16-bit range, then keeps the two's-complement bits: -5 becomes 0xFFFB
// and 40000 becomes 0x7FFF.
std::uint16_t clamp_i16(std::int64_t v) {
  v = std::clamp<std::int64_t>(v, -32768, 32767);
  return static_cast<std::uint16_t>(static_cast<std::int16_t>(v));
}

// description() stops at the first byte failing this test, so the 0x03 end mark and the zero
// padding end the text.
bool is_text_char(unsigned c) { return c == 10 || c == 13 || (c >= 32 && c <= 250); }

}  // namespace

const char* settle_name(SettleMode m) {
  switch (m) {
    case SettleMode::constant:
      return "constant";
    case SettleMode::rise:
      return "rise";
    case SettleMode::fall:
      return "fall";
    case SettleMode::oscillate:
      return "oscillate";
    case SettleMode::drift:
      return "drift";
  }
  return "constant";
}

// Exact, case-sensitive match; "const" and "osc" are short forms. On failure `out` is left
// untouched.
bool parse_settle(const std::string& text, SettleMode& out) {
  static const std::pair<const char*, SettleMode> names[] = {
      {"constant", SettleMode::constant}, {"const", SettleMode::constant},      {"rise", SettleMode::rise},
      {"fall", SettleMode::fall},         {"oscillate", SettleMode::oscillate}, {"osc", SettleMode::oscillate},
      {"drift", SettleMode::drift}};
  for (const auto& [n, m] : names) {
    if (text == n) {
      out = m;
      return true;
    }
  }
  return false;
}

// The first listed variant stands for the model.
void model_identity(int model, int& dev_code, int& variant) {
  const t_dev_row& row = dev_tab[clamp_model(model)];
  dev_code = row.dev_code;
  variant = row.variants[0];
  if (dev_code == 0) {  // KYR3-DX AC has no code of its own in the tool's tables
    dev_code = 119;
    variant = 1001;
  }
}

// An all-digit name is taken as an index, so "3" gives 3 and a number past the table gives -1. Any
// other name is compared case-insensitively with the table names.
int model_by_name(const std::string& name) {
  if (!name.empty() &&
      std::all_of(name.begin(), name.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); })) {
    const int i = std::atoi(name.c_str());
    return (i >= 0 && i < kModelCount) ? i : -1;
  }
  auto lower = [](std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
  };
  const std::string want = lower(name);
  for (int i = 0; i < kModelCount; ++i) {
    if (lower(dev_tab[i].name) == want) return i;
  }
  return -1;
}

std::string model_name(int model) { return dev_tab[clamp_model(model)].name; }

// The lead byte's range picks the sequence length; continuation bytes are masked but not checked.
// A lead byte without enough following bytes is copied as it is. Example: C3 A9 gives code point
// 0xE9, stored as the single byte 0xE9.
std::string utf8_to_latin1(const std::string& s) {
  std::string out;
  for (std::size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    unsigned cp = c;
    std::size_t len = 1;
    if (c >= 0xC0 && c < 0xE0 && i + 1 < s.size()) {
      cp = ((c & 0x1F) << 6) | (static_cast<unsigned char>(s[i + 1]) & 0x3F);
      len = 2;
    } else if (c >= 0xE0 && c < 0xF0 && i + 2 < s.size()) {
      cp = ((c & 0x0F) << 12) | ((static_cast<unsigned char>(s[i + 1]) & 0x3F) << 6) |
           (static_cast<unsigned char>(s[i + 2]) & 0x3F);
      len = 3;
    } else if (c >= 0xF0 && i + 3 < s.size()) {
      cp = ((c & 0x07) << 18) | ((static_cast<unsigned char>(s[i + 1]) & 0x3F) << 12) |
           ((static_cast<unsigned char>(s[i + 2]) & 0x3F) << 6) | (static_cast<unsigned char>(s[i + 3]) & 0x3F);
      len = 4;
    }
    out.push_back(static_cast<char>(cp & 0xFF));
    i += len;
  }
  return out;
}

// Bytes from 0x80 up become two-byte sequences, e.g. 0xE9 becomes C3 A9.
std::string latin1_to_utf8(const std::string& s) {
  std::string out;
  for (char ch : s) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

// Takes the low byte before the high byte of each of the four registers. The space padding written
// by pack_text8 is returned as it is.
std::string unpack_text8(const SimDevice& d, int address) {
  std::string s;
  for (int i = 0; i < 4; ++i) {
    const std::uint16_t w = d.reg(address + i);
    s.push_back(static_cast<char>(w & 0xFF));
    s.push_back(static_cast<char>(w >> 8));
  }
  return latin1_to_utf8(s);
}

// ---------------------------------------------------------------------------------------------

SimDevice::SimDevice(const DeviceConfig& cfg) {
  // set_params must run before set_address, because set_address keeps the low byte of P113 from
  // the parameter set. A supplied parameter set without a serial keeps whatever its serial
  // registers hold.
  model_ = clamp_model(cfg.model);
  n_params_ = dev_tab[model_].n_regs;
  addr_ = std::clamp(cfg.addr, 1, 247);

  int code = 0;
  int variant = 0;
  model_identity(model_, code, variant);
  regs_[0] = static_cast<std::uint16_t>(cfg.dev_code >= 0 ? cfg.dev_code : code);
  regs_[2] = static_cast<std::uint16_t>(cfg.variant >= 0 ? cfg.variant : variant);
  regs_[4] = static_cast<std::uint16_t>(cfg.fw >= 0 ? cfg.fw : (is_vaq() ? 412 : 405));

  if (cfg.params.empty()) {
    set_params(default_param_set(model_));
  } else {
    set_params(cfg.params);
  }
  set_address(addr_);

  // The address is already clamped to 1..247, so address 5 gives "26000005" and always fits.
  char serial[16];
  std::snprintf(serial, sizeof serial, "2600%04d", addr_);
  if (!cfg.serial.empty()) {
    set_serial(cfg.serial);
  } else if (cfg.params.empty()) {  // a factory-fresh device gets a serial number of its own
    set_serial(serial);
  }
  if (!cfg.tag.empty()) set_tag(cfg.tag);
  set_description(cfg.text);

  set_jumper(cfg.jumper);
  errors_ = cfg.errors & 0xFFFF;
  settle_ = cfg.settle;
  settle_reads_ = std::max(0, cfg.settle_reads);
  loop_closed_ = cfg.loop_closed;
  input_permille_ = cfg.input_permille;
  follow_address_ = cfg.follow_address;
  // Fills the live block so that values are in place before the first bus read.
  update_live(0);
}

bool SimDevice::is_vaq() const { return family_of(model_) == dev_family::vaq; }

void SimDevice::set_address(int a) {
  // Only the high byte changes: address 3 with low byte 0x21 gives 0x0321.
  addr_ = std::clamp(a, 1, 247);
  // The device's own address is the high byte of parameter register 113.
  regs_[kParamBase + 113] = static_cast<std::uint16_t>((addr_ << 8) | (regs_[kParamBase + 113] & 0xFF));
}

// Low byte 0x37 is fixed; update_live rewrites it too.
void SimDevice::set_jumper(int j) { regs_[26] = static_cast<std::uint16_t>(((j & 0xFF) << 8) | 0x37); }

void SimDevice::set_settle(SettleMode m, int reads) {
  settle_ = m;
  settle_reads_ = std::max(0, reads);
  // Marks the run broken, so the next calibration read starts again at step 0.
  run_broken_ = true;
}

// Valid ranges are the live block 0..64, the model's parameter count after kParamBase, and the
// text block.
bool SimDevice::exists(int a) const {
  return (a >= 0 && a <= kLiveEnd) || (a >= kParamBase && a < kParamBase + n_params_) ||
         (a >= kTextBase && a < kTextBase + kTextRegs);
}

bool SimDevice::writable(int a) const {
  if (!exists(a)) return false;
  // Every existing register above the live block, parameters and text, is writable.
  if (a > kLiveEnd) return true;
  // Identification, current errors and the measured registers are the device's own.
  if (a <= 5) return false;
  if (a >= 25 && a <= 49) return false;
  return a != 53 && a != 54 && a != 62 && a != 64;
}

// A write or a read outside 28..44 breaks the run. A calibration read repeating the previous start
// and count advances the step; any other calibration read restarts it. Reads of 28/17 three times
// give steps 0, 1, 2; a following read of 28/10 gives 0.
void SimDevice::note_request(bool block_read, int start, int count) {
  if (!block_read) {
    run_broken_ = true;
    return;
  }
  if (run_broken_ || start != last_read_start_ || count != last_read_count_) {
    settle_step_ = 0;
  } else {
    ++settle_step_;
  }
  run_broken_ = false;
  last_read_start_ = start;
  last_read_count_ = count;
}

// Most targets include the address, so devices on one bus report different values.
std::int32_t SimDevice::settle_target(int a) const {
  switch (a) {
    case 28:
      return 1234567 + addr_ * 100;
    case 30:
      return 45678 + addr_;
    case 32:
      return 2345678 + addr_ * 100;
    case 34:
      return 876543 + addr_ * 100;
    case 36:
      return 3456789 + addr_ * 100;
    case 38:
      return loop_value_ >= 0 ? loop_value_ : (loop_closed_ ? 2950000 : 1450000);
    case 44:
      return 2350;  // cold junction, hundredths of a degree
    default:
      return 0;
  }
}

// `left` is the number of reads still to come. With rise, 4 reads and target T, steps 0..4 give
// T-8000, T-6000, T-4000, T-2000, T. Oscillate gives +8000, then -6000, then +4000. Drift grows by
// amp each read, with the step capped at 100000.
std::int32_t SimDevice::settle_value(int a) const {
  const std::int32_t target = settle_target(a);
  const std::int32_t amp = (a == 44) ? 15 : 2000;
  const int k = settle_reads_;
  const int s = settle_step_;
  const int left = std::max(0, k - s);
  switch (settle_) {
    case SettleMode::constant:
      return target;
    case SettleMode::rise:
      return target - amp * left;
    case SettleMode::fall:
      return target + amp * left;
    case SettleMode::oscillate:
      return target + ((s % 2) ? -amp : amp) * left;
    case SettleMode::drift:
      return target + amp * std::min(s, 100000);
  }
  return target;
}

void SimDevice::update_live(std::int64_t now_ms) {
  // Input as a fraction of the measuring range.
  double x;
  if (input_permille_ >= 0) {
    x = std::min(input_permille_, 1000) / 1000.0;
  } else {
    // Wave with a 20 s period, x from 0.15 to 0.85; at 5000 ms it gives 0.85.
    x = 0.5 + 0.35 * std::sin(2.0 * std::numbers::pi * static_cast<double>(now_ms % 20000) / 20000.0);
  }

  std::int32_t lo = param(80);
  std::int32_t hi = param(81);
  bool whole_degree_alarms = false;
  // For a VAQ with a non-physical sensor code, the range comes from P97/P98 in whole degrees,
  // scaled to one decimal. Alarm limits are then compared in whole degrees.
  if (is_vaq()) {
    const int code = clamp_sensor_code(param(99));
    if (!sensor_tab[code].physical) {
      lo = param(97) * 10;  // whole degrees -> one decimal
      hi = param(98) * 10;
      whole_degree_alarms = true;
    }
  }
  const std::int32_t meas = lerp(lo, hi, x);

  regs_[5] = static_cast<std::uint16_t>(errors_);
  // Error flags are ORed in and never cleared here, so this register remembers every flag ever
  // set.
  regs_[6] = static_cast<std::uint16_t>(regs_[6] | errors_);
  regs_[25] = 0x7B42;  // high byte: supply circuit, low byte: input stage
  // Keeps the jumper byte and restores the low byte.
  regs_[26] = static_cast<std::uint16_t>((regs_[26] & 0xFF00) | 0x37);
  regs_[27] = static_cast<std::uint16_t>(12000 + addr_);
  // Each 32-bit value is stored low word first in the pairs 28/29 .. 38/39.
  for (int a = 28; a <= 38; a += 2) {
    const auto v = static_cast<std::uint32_t>(settle_value(a));
    regs_[a] = static_cast<std::uint16_t>(v & 0xFFFF);
    regs_[a + 1] = static_cast<std::uint16_t>(v >> 16);
  }
  for (int a = 40; a <= 43; ++a) regs_[a] = 0;
  regs_[44] = clamp_i16(settle_value(44));

  regs_[48] = clamp_i16(meas);
  // Fraction in hundredths of a percent: 0.5 gives 5000.
  regs_[49] = static_cast<std::uint16_t>(std::lround(x * 10000));
  std::int32_t out;
  if (output_forced()) {
    out = forced_value_;
  } else if (jumper() <= 20) {
    out = lerp(param(51), param(52), x);  // 2 V .. 10 V
  } else {
    out = lerp(param(57), param(58), x);  // 4 mA .. 20 mA
  }
  regs_[50] = static_cast<std::uint16_t>(out);

  const int alarms = dev_tab[model_].alarms;
  for (int i = 0; i < 4; ++i) {
    // Bits 2-3 select the function (0 is off) and bit 0 means high alarm. Only the model's first
    // `alarms` alarms can be active. Example: cfg 5 is function 1, high, active when v exceeds
    // P109+i.
    const int cfg = param(83 + i);
    const int function = (cfg >> 2) & 3;
    const bool high = (cfg & 1) != 0;
    const std::int32_t limit = param(109 + i);
    const std::int32_t v = whole_degree_alarms ? meas / 10 : meas;
    const bool active = i < alarms && function != 0 && (high ? v > limit : v < limit);
    regs_[kAlarmRegs[i]] = active ? 1 : 0;
  }
  regs_[62] = loop_closed_ ? static_cast<std::uint16_t>(1250 + (addr_ % 10) * 10) : 20000;
  regs_[64] = loop_closed_ ? 12 : 5000;
}

int SimDevice::read(int start, int count, std::int64_t now_ms, std::vector<std::uint16_t>& out) {
  // Count and every address are checked before any state changes, so an exception leaves the
  // settle run untouched.
  if (count < 1 || count > 125) return kExcIllegalValue;
  for (int a = start; a < start + count; ++a) {
    if (!exists(a)) return kExcIllegalAddress;
  }
  // A read counts as a calibration read when it overlaps 28..44.
  note_request(start <= 44 && start + count - 1 >= 28, start, count);
  update_live(now_ms);
  out.assign(regs_.begin() + start, regs_.begin() + start + count);
  return 0;
}

int SimDevice::write(int start, std::span<const std::uint16_t> values, std::int64_t now_ms) {
  const int count = static_cast<int>(values.size());
  if (count < 1 || count > 123) return kExcIllegalValue;
  // Every address is checked before any store, so an exception writes nothing.
  for (int a = start; a < start + count; ++a) {
    if (!writable(a)) return kExcIllegalAddress;
  }
  note_request(false, start, count);
  for (int i = 0; i < count; ++i) {
    const int a = start + i;
    const std::uint16_t v = values[i];
    switch (a) {
      // The written value is also kept as the forced output used by update_live.
      case 50:
        forced_value_ = v;
        regs_[a] = v;
        break;
      case 52:  // alarm state: written back by the output release, the device keeps its own
        break;
      case 56:  // store the parameters; alarm 4 stays what the device measures
        ++commits_;
        // The address is taken from P113's high byte as already stored, so a write of P113 earlier
        // in this same block counts. Values outside 1..247 are ignored.
        if (follow_address_) {
          const int own = regs_[kParamBase + 113] >> 8;
          if (own >= 1 && own <= 247) addr_ = own;
        }
        break;
      default:
        regs_[a] = v;
        break;
    }
  }
  update_live(now_ms);
  return 0;
}

// Always breaks the settle run. The 64-bit sum keeps a start near 2^32 from wrapping back into the
// map; words outside it stay 0.
std::vector<std::uint16_t> SimDevice::read_block(std::uint32_t start, std::int64_t now_ms) {
  note_request(false, 0, 0);
  update_live(now_ms);
  std::vector<std::uint16_t> out(64, 0);
  for (std::uint32_t i = 0; i < 64; ++i) {
    const std::uint64_t a = static_cast<std::uint64_t>(start) + i;
    if (a < kRegSpace && exists(static_cast<int>(a))) out[i] = regs_[a];
  }
  return out;
}

std::uint16_t SimDevice::reg(int a) const { return (a >= 0 && a < kRegSpace) ? regs_[a] : 0; }

// Bypasses writable() and keeps forced_value_ and errors_ in step. Register 5 is rebuilt from
// errors_ by update_live, so setting it persists only through errors_.
void SimDevice::set_reg(int a, std::uint16_t v) {
  if (a < 0 || a >= kRegSpace) return;
  regs_[a] = v;
  if (a == 50) forced_value_ = v;
  if (a == 5) errors_ = v;
}

std::string SimDevice::serial() const { return unpack_text8(*this, kParamBase + 123); }
std::string SimDevice::tag() const { return unpack_text8(*this, kParamBase + 119); }

// Longer text is cut to 8 bytes and shorter text padded with spaces. "AB" gives 0x4241, then
// 0x2020 three times.
static void pack_text8(std::array<std::uint16_t, kRegSpace>& regs, int address, const std::string& utf8) {
  std::string s = utf8_to_latin1(utf8);
  s.resize(8, ' ');
  for (int i = 0; i < 4; ++i) {
    regs[address + i] = static_cast<std::uint16_t>(static_cast<unsigned char>(s[2 * i]) |
                                                   (static_cast<unsigned char>(s[2 * i + 1]) << 8));
  }
}

void SimDevice::set_serial(const std::string& s) { pack_text8(regs_, kParamBase + 123, s); }
void SimDevice::set_tag(const std::string& t) { pack_text8(regs_, kParamBase + 119, t); }

// Reads high byte first and stops at the first byte that is not text.
std::string SimDevice::description() const {
  std::string s;
  for (int k = 0; k < kTextRegs; ++k) {
    const std::uint16_t w = regs_[kTextBase + k];
    const unsigned hi = w >> 8;
    const unsigned lo = w & 0xFF;
    if (!is_text_char(hi)) break;
    s.push_back(static_cast<char>(hi));
    if (!is_text_char(lo)) break;
    s.push_back(static_cast<char>(lo));
  }
  return latin1_to_utf8(s);
}

void SimDevice::set_description(const std::string& utf8) {
  std::string bytes = utf8_to_latin1(utf8);
  // At most 2*kTextRegs-1 bytes are kept, so the 0x03 mark always fits. An odd length is padded
  // with a zero byte, and the rest of the block is zeroed. "Abc" becomes "Abc\x03" in two
  // registers.
  if (bytes.size() > 2 * kTextRegs - 1) bytes.resize(2 * kTextRegs - 1);
  bytes.push_back('\x03');  // end of text, as the tool writes it
  if (bytes.size() % 2) bytes.push_back('\0');
  std::fill(regs_.begin() + kTextBase, regs_.begin() + kTextBase + kTextRegs, 0);
  for (std::size_t i = 0; i < bytes.size(); i += 2) {
    regs_[kTextBase + i / 2] = static_cast<std::uint16_t>((static_cast<unsigned char>(bytes[i]) << 8) |
                                                          static_cast<unsigned char>(bytes[i + 1]));
  }
}

std::vector<std::int32_t> SimDevice::params() const {
  std::vector<std::int32_t> v(n_params_);
  // param() reads each register as signed 16-bit.
  for (int r = 0; r < n_params_; ++r) v[r] = param(r);
  return v;
}

// Extra values are ignored and registers past a short list keep their contents; each value is
// truncated to 16 bits.
void SimDevice::set_params(std::span<const std::int32_t> values) {
  const int n = std::min<int>(n_params_, static_cast<int>(values.size()));
  for (int r = 0; r < n; ++r) regs_[kParamBase + r] = static_cast<std::uint16_t>(values[r]);
}

}  // namespace kvl::sim
