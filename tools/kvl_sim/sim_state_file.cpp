/*
 * Converts a simulated device to the tool's pipe-separated configuration payload and back, and
 * wraps that payload in a container of payload bytes, 0x1A and a decimal checksum. Saving builds
 * the payload, wraps it, writes a temporary file and renames it over the target. Loading reads the
 * whole file, verifies the checksum, then parses the fixed fields in order before scanning the
 * trailing "sim:" fields. Parsing fills a DeviceConfig, builds the device from it, and only then
 * writes the description registers and register 6 directly on the built device.
 */
#include "sim_state_file.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include "core/device_model.h"

namespace kvl::sim {

namespace {

// Each byte is zero-extended before the XOR, so 'A' (0x41) adds 0x5514. The unsigned sum wraps
// modulo 2^32 and is returned as a signed 32-bit value, so a stored checksum can be negative.
std::int32_t checksum(const std::string& payload) {
  std::uint32_t sum = 0;
  for (char c : payload) sum += static_cast<std::uint32_t>(static_cast<unsigned char>(c) ^ 0x5555);
  return static_cast<std::int32_t>(sum);
}

// Only a complete base-10 number is accepted: "12x" fails on the end position, and values beyond
// long long make stoll throw, which also gives false.
bool to_int(const std::string& s, long long& out) {
  if (s.empty()) return false;
  try {
    std::size_t pos = 0;
    out = std::stoll(s, &pos, 10);
    return pos == s.size();
  } catch (...) {
    return false;
  }
}

// Splits off the next field; the rest follows the separator.
std::string next_field(std::string& text) {
  // Once no separator is left, the remainder becomes the last field and later calls return empty
  // strings, which to_int rejects.
  const auto p = text.find('|');
  std::string f;
  if (p == std::string::npos) {
    f = text;
    text.clear();
  } else {
    f = text.substr(0, p);
    text.erase(0, p + 1);
  }
  return f;
}

// Every "|" becomes CR LF; one more CR LF for each three of them (the tool's rule for comments).
std::string expand_breaks(const std::string& s) {
  std::string out;
  int bars = 0;
  for (char c : s) {
    if (c == '|') {
      out += "\r\n";
      ++bars;
    } else {
      out.push_back(c);
    }
  }
  // Example: "a|b|c|d" has three bars, so three CR LF pairs replace them and one more is appended.
  for (int i = 0; i < bars / 3; ++i) out += "\r\n";
  return out;
}

}  // namespace

std::string container_wrap(const std::string& payload) { return payload + '\x1A' + std::to_string(checksum(payload)); }

bool container_unwrap(const std::string& data, std::string& payload) {
  // The first 0x1A splits payload from checksum, and everything after it must be a single decimal
  // number.
  const auto p = data.find('\x1A');
  if (p == std::string::npos) return false;
  long long sum = 0;
  // The range check keeps the value comparable with checksum's signed 32-bit result.
  if (!to_int(data.substr(p + 1), sum) || sum < INT32_MIN || sum > INT32_MAX) return false;
  payload = data.substr(0, p);
  return checksum(payload) == sum;
}

std::string state_payload(const SimDevice& d) {
  std::ostringstream s;
  // Jumper values up to 20 are written as 1, which loading reads as the voltage jumper. The seven
  // bars then give the seven empty fields that loading skips.
  s << '\xFE' << '|' << expand_breaks(utf8_to_latin1(d.description())) << '|' << d.fw() << '|' << model_bit(d.model())
    << '|' << (d.jumper() <= 20 ? 1 : 0) << '|' << "|||||||";
  for (std::int32_t v : d.params()) s << v << '|';
  s << "sim:addr=" << d.address() << '|' << "sim:code=" << d.reg(0) << '|' << "sim:variant=" << d.reg(2) << '|'
    << "sim:jumper=" << d.jumper() << '|' << "sim:settle=" << settle_name(d.settle()) << '|'
    << "sim:settle_reads=" << d.settle_reads() << '|' << "sim:loop=" << (d.loop_closed() ? 1 : 0) << '|'
    << "sim:errors=" << d.errors() << '|' << "sim:errmem=" << d.error_memory() << '|'
    << "sim:input=" << d.input_permille() << '|' << "sim:follow=" << (d.follow_address() ? 1 : 0) << '|';
  // Raw description registers up to the last one in use, four hex digits each.
  int last = kTextRegs - 1;
  while (last >= 0 && d.reg(kTextBase + last) == 0) --last;
  s << "sim:text_regs=";
  char buf[8];
  for (int k = 0; k <= last; ++k) {
    std::snprintf(buf, sizeof buf, "%04X", d.reg(kTextBase + k));
    s << buf;
  }
  s << '|';
  return s.str();
}

std::unique_ptr<SimDevice> device_from_payload(const std::string& payload, int addr, std::string& error) {
  std::string rest = payload;
  if (next_field(rest) != "\xFE") {
    error = "not a configuration file of the current format";
    return nullptr;
  }
  DeviceConfig cfg;
  const std::string comment = next_field(rest);
  long long v = 0;
  // Missing or non-numeric firmware falls back to 400, and an unknown model bit falls back to
  // kFallbackModel.
  cfg.fw = to_int(next_field(rest), v) ? static_cast<int>(v) : 400;
  const long long mode = to_int(next_field(rest), v) ? v : 0;
  const int model = model_index_of(static_cast<int>(mode));
  cfg.model = model < 0 ? kFallbackModel : model;
  const bool voltage = to_int(next_field(rest), v) && v != 0;
  cfg.jumper = voltage ? kJumperVoltage : kJumperCurrent;
  for (int i = 0; i < 7; ++i) next_field(rest);
  const int n = param_count(cfg.model);
  for (int r = 0; r < n; ++r) {
    const std::string f = next_field(rest);
    if (!to_int(f, v) || v < INT32_MIN || v > INT32_MAX) {
      error = "parameter " + std::to_string(r) + " is not a number";
      return nullptr;
    }
    cfg.params.push_back(static_cast<std::int32_t>(v));
  }
  cfg.text = latin1_to_utf8(comment);
  // The default address is the high byte of parameter 113, so 0x0A05 gives 10. A sim:addr field
  // overrides it.
  cfg.addr = (cfg.params[113] >> 8) & 0xFF;
  std::string text_regs;
  long long errmem = -1;
  bool have_text_regs = false;
  while (!rest.empty()) {
    const std::string f = next_field(rest);
    // Fields without the "sim:" prefix or without '=' are skipped rather than rejected.
    if (f.rfind("sim:", 0) != 0) continue;
    const auto eq = f.find('=');
    if (eq == std::string::npos) continue;
    const std::string key = f.substr(4, eq - 4);
    const std::string val = f.substr(eq + 1);
    if (key == "text_regs") {
      text_regs = val;
      have_text_regs = true;
      continue;
    }
    if (key == "settle") {
      if (!parse_settle(val, cfg.settle)) {
        error = "bad settle mode: " + val;
        return nullptr;
      }
      continue;
    }
    // This check runs before the key is matched, so an unknown key with a non-numeric value fails,
    // while one with a number is ignored.
    if (!to_int(val, v)) {
      error = "bad value of sim:" + key;
      return nullptr;
    }
    const int iv = static_cast<int>(v);
    if (key == "addr")
      cfg.addr = iv;
    else if (key == "code")
      cfg.dev_code = iv;
    else if (key == "variant")
      cfg.variant = iv;
    else if (key == "jumper")
      cfg.jumper = iv;
    else if (key == "settle_reads")
      cfg.settle_reads = iv;
    else if (key == "loop")
      cfg.loop_closed = iv != 0;
    else if (key == "errors")
      cfg.errors = iv;
    else if (key == "errmem")
      errmem = v;
    else if (key == "input")
      cfg.input_permille = iv;
    else if (key == "follow")
      cfg.follow_address = iv != 0;
  }
  // An address passed in beats the file's address, and anything outside 1..247 becomes 1.
  if (addr > 0) cfg.addr = addr;
  if (cfg.addr < 1 || cfg.addr > 247) cfg.addr = 1;
  auto dev = std::make_unique<SimDevice>(cfg);
  if (have_text_regs) {
    // Each register takes exactly four hex digits. A shorter string leaves the remaining registers
    // zero, so 8 digits set two registers and clear the rest.
    if (text_regs.size() % 4 || text_regs.size() / 4 > static_cast<std::size_t>(kTextRegs)) {
      error = "bad sim:text_regs";
      return nullptr;
    }
    for (std::size_t k = 0; k < static_cast<std::size_t>(kTextRegs); ++k) {
      std::uint16_t w = 0;
      if (k * 4 < text_regs.size()) {
        try {
          std::size_t pos = 0;
          w = static_cast<std::uint16_t>(std::stoul(text_regs.substr(k * 4, 4), &pos, 16));
          if (pos != 4) throw 0;
        } catch (...) {
          error = "bad sim:text_regs";
          return nullptr;
        }
      }
      dev->set_reg(kTextBase + static_cast<int>(k), w);
    }
  }
  // -1 marks an absent errmem field, so register 6 keeps what the constructor gave it.
  if (errmem >= 0) dev->set_reg(6, static_cast<std::uint16_t>(errmem));
  return dev;
}

bool save_state(const SimDevice& d, const std::string& path, std::string& error) {
  const std::string tmp = path + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out << container_wrap(state_payload(d));
    out.flush();
    if (!out) {
      error = "cannot write " + tmp;
      // The partial temporary file is removed so a failed save leaves only the old target behind.
      std::remove(tmp.c_str());
      return false;
    }
  }
  if (std::rename(tmp.c_str(), path.c_str()) != 0) {
    error = "cannot replace " + path;
    std::remove(tmp.c_str());
    return false;
  }
  return true;
}

std::unique_ptr<SimDevice> load_state(const std::string& path, int addr, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot read " + path;
    return nullptr;
  }
  std::ostringstream buf;
  buf << in.rdbuf();
  std::string payload;
  if (!container_unwrap(buf.str(), payload)) {
    error = "damaged file (checksum): " + path;
    return nullptr;
  }
  return device_from_payload(payload, addr, error);
}

}  // namespace kvl::sim
