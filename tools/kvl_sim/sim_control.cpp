/*
 * Text command interface of the simulator. execute takes one line, splits it into words and
 * handles bus-wide commands: devices, wire timing, faults, the log, and line control through the
 * optional ShellHooks. Anything else goes to device_command, which needs a device address as the
 * second word. Replies are one line starting with OK or ERR, except log, which adds a line per
 * entry. The SimBus and WireOptions are changed in place through references, and now_ gives the
 * time for live register reads.
 */
#include "sim_control.h"

#include <cctype>
#include <sstream>

#include "sim_state_file.h"

namespace kvl::sim {

namespace {

// A % followed by two hex digits becomes that byte, e.g. %2C gives a comma, so spec values can
// carry commas. A lone % or one with non-hex digits is kept as it is.
std::string unescape(const std::string& s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size() && std::isxdigit(static_cast<unsigned char>(s[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(s[i + 2]))) {
      out.push_back(static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16)));
      i += 2;
    } else {
      out.push_back(s[i]);
    }
  }
  return out;
}

// The text after the first `n` words of a line.
std::string rest_after(const std::string& line, int n) {
  // Unlike split_words, the spacing inside the rest is kept, e.g. rest_after("tag 5  my  tag", 2)
  // gives "my  tag"; the result is empty when there are fewer than n+1 words.
  std::size_t p = 0;
  for (int i = 0; i < n; ++i) {
    p = line.find_first_not_of(" \t", p);
    if (p == std::string::npos) return {};
    p = line.find_first_of(" \t", p);
    if (p == std::string::npos) return {};
  }
  p = line.find_first_not_of(" \t", p);
  return p == std::string::npos ? std::string() : line.substr(p);
}

std::string ok(const std::string& s = {}) { return s.empty() ? "OK" : "OK " + s; }
std::string err(const std::string& s) { return "ERR " + s; }

// The help text; the models count is hard-coded in execute rather than taken from here.
const char* kHelp =
    "commands: ping | path | models | devices | add SPEC | remove A | timing on|off | delay MS | gateway_timeout MS | "
    "fault A|* KIND [ARG] [after=N] [count=N] [fn=F] [reg=R] | fault A|* clear | faults | vanish | reopen | "
    "log | log clear | get A REG [N] | set A REG V... | status A | errors A F | errmem A F | "
    "settle A MODE [READS] | loop A open|closed|VALUE | input A PERMILLE|wave | jumper A current|voltage|N | "
    "serial A TEXT | tag A TEXT | text A TEXT | fw A N | follow A on|off | save A FILE | load FILE [A] | quit";

}  // namespace

// Splits on any whitespace; empty or blank lines give no words.
std::vector<std::string> split_words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> w;
  std::string t;
  while (in >> t) w.push_back(t);
  return w;
}

// cfg is not reset, so keys not named keep what cfg already held, and a repeated key overrides the
// earlier one. Values are unescaped, keys are not.
bool parse_device_spec(const std::string& spec, DeviceConfig& cfg, std::string& state_file, std::string& error) {
  std::istringstream in(spec);
  std::string item;
  while (std::getline(in, item, ',')) {
    // Empty items are skipped, so a trailing or doubled comma is accepted.
    if (item.empty()) continue;
    const auto eq = item.find('=');
    if (eq == std::string::npos) {
      error = "expected key=value: " + item;
      return false;
    }
    const std::string key = item.substr(0, eq);
    const std::string val = unescape(item.substr(eq + 1));
    int v = 0;
    // Parses val into v, and sets the error message on failure.
    auto need_int = [&]() {
      if (!parse_int(val, v)) {
        error = "not a number: " + item;
        return false;
      }
      return true;
    };
    if (key == "model") {
      cfg.model = model_by_name(val);
      if (cfg.model < 0) {
        error = "unknown model: " + val;
        return false;
      }
    } else if (key == "output") {
      if (val == "current")
        cfg.jumper = kJumperCurrent;
      else if (val == "voltage")
        cfg.jumper = kJumperVoltage;
      else {
        error = "output is current or voltage";
        return false;
      }
    } else if (key == "serial") {
      cfg.serial = val;
    } else if (key == "tag") {
      cfg.tag = val;
    } else if (key == "text") {
      cfg.text = val;
    } else if (key == "state") {
      state_file = val;
    } else if (key == "settle") {
      if (!parse_settle(val, cfg.settle)) {
        error = "unknown settle mode: " + val;
        return false;
      }
    } else if (key == "loop") {
      if (val != "open" && val != "closed") {
        error = "loop is open or closed";
        return false;
      }
      cfg.loop_closed = val == "closed";
    } else if (key == "input") {
      if (val == "wave")
        cfg.input_permille = -1;
      else if (need_int())
        cfg.input_permille = v;
      else
        return false;
    } else {
      // The remaining keys are all numeric, and the value is checked before the key, so an unknown
      // key with a non-number value reports "not a number".
      if (!need_int()) return false;
      if (key == "addr")
        cfg.addr = v;
      else if (key == "fw")
        cfg.fw = v;
      else if (key == "jumper")
        cfg.jumper = v;
      else if (key == "code")
        cfg.dev_code = v;
      else if (key == "variant")
        cfg.variant = v;
      else if (key == "settle_reads")
        cfg.settle_reads = v;
      else if (key == "errors")
        cfg.errors = v;
      else if (key == "follow")
        cfg.follow_address = v != 0;
      else {
        error = "unknown key: " + key;
        return false;
      }
    }
  }
  // The range is checked after all items, whatever set the address.
  if (cfg.addr < 1 || cfg.addr > 247) {
    error = "address must be 1 to 247";
    return false;
  }
  return true;
}

// shell may be null; path then answers an empty OK, and vanish and reopen fail.
SimControl::SimControl(SimBus& bus, WireOptions& wire, ShellHooks* shell, std::function<std::int64_t()> now)
    : bus_(bus), wire_(wire), shell_(shell), now_(std::move(now)) {}

// Parses w[i] as an address and looks up the device; error tells a missing or bad number apart
// from an empty address.
SimDevice* SimControl::device_arg(const std::vector<std::string>& w, std::size_t i, std::string& error) {
  int a = 0;
  if (w.size() <= i || !parse_int(w[i], a)) {
    error = "device address missing";
    return nullptr;
  }
  SimDevice* d = bus_.device(a);
  if (!d) error = "no device at address " + w[i];
  return d;
}

std::string SimControl::execute(const std::string& raw) {
  std::string line = raw;
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
  const auto w = split_words(line);
  if (w.empty()) return err("empty command");
  const std::string& cmd = w[0];
  std::string error;
  int v = 0;

  if (cmd == "help") return ok(kHelp);
  if (cmd == "ping") return ok("pong");
  if (cmd == "path") return ok(shell_ ? shell_->line_path() : std::string());
  if (cmd == "quit") {
    if (shell_) shell_->quit();
    return ok("bye");
  }
  if (cmd == "models") {
    std::string s;
    // Model numbers 0 to 20 are listed, a count fixed here.
    for (int m = 0; m < 21; ++m) s += (m ? " " : "") + std::to_string(m) + ":" + model_name(m);
    return ok(s);
  }
  if (cmd == "devices") {
    std::string s;
    // device(a) cannot be null here, since a comes from the bus's own address list.
    for (int a : bus_.addresses())
      s += (s.empty() ? "" : " ") + std::to_string(a) + ":" + model_name(bus_.device(a)->model());
    return ok(s);
  }
  if (cmd == "add") {
    DeviceConfig cfg;
    std::string state;
    // The spec is the raw text after "add", so spaces within it survive.
    if (w.size() < 2 || !parse_device_spec(rest_after(line, 1), cfg, state, error))
      return err(error.empty() ? "device spec missing" : error);
    if (!state.empty()) {
      // The address override is found by a text search for "addr="; without it 0 is passed to
      // load_state. With a state file, the spec's other keys are not used.
      const bool addr_given = rest_after(line, 1).find("addr=") != std::string::npos;
      auto dev = load_state(state, addr_given ? cfg.addr : 0, error);
      if (!dev) return err(error);
      if (!bus_.add_device(std::move(dev), &error)) return err(error);
      return ok();
    }
    if (!bus_.add_device(cfg, &error)) return err(error);
    return ok();
  }
  if (cmd == "remove") {
    if (w.size() < 2 || !parse_int(w[1], v) || !bus_.remove_device(v)) return err("no such device");
    return ok();
  }
  if (cmd == "timing") {
    if (w.size() < 2 || (w[1] != "on" && w[1] != "off")) return err("timing on|off");
    wire_.timing = w[1] == "on";
    return ok();
  }
  if (cmd == "delay") {
    if (w.size() < 2 || !parse_int(w[1], v) || v < 0) return err("delay MS");
    wire_.delay_ms = v;
    return ok();
  }
  if (cmd == "gateway_timeout") {
    if (w.size() < 2 || !parse_int(w[1], v) || v < 1) return err("gateway_timeout MS");
    wire_.gateway_timeout_ms = v;
    return ok();
  }
  if (cmd == "fault") {
    if (w.size() < 3) return err("fault A|* KIND ...");
    int a = 0;
    // "*" leaves a at 0, meaning every device; numbered addresses must be 1 to 247.
    if (w[1] != "*" && (!parse_int(w[1], a) || a < 1 || a > 247)) return err("bad address: " + w[1]);
    // With "*", clear removes every rule, including per-address ones.
    if (w[2] == "clear" || w[2] == "none") {
      bus_.clear_faults(a);
      return ok();
    }
    FaultRule rule;
    if (!parse_fault(std::vector<std::string>(w.begin() + 2, w.end()), rule, error)) return err(error);
    // refuse rules are only accepted for "*".
    if (rule.kind == FaultKind::refuse && a != 0) return err("refuse is a fault of the gateways: fault * refuse");
    bus_.add_fault(a, rule);
    return ok();
  }
  if (cmd == "faults") {
    std::string s;
    for (const auto& [a, r] : bus_.faults())
      s += (s.empty() ? "" : "; ") + (a ? std::to_string(a) : "*") + " " + describe_fault(r);
    return ok(s);
  }
  if (cmd == "vanish") {
    if (!shell_ || !shell_->close_line()) return err("no line to close");
    return ok();
  }
  if (cmd == "reopen") {
    if (!shell_ || !shell_->reopen_line(error)) return err(error.empty() ? "no shell" : error);
    return ok(shell_->line_path());
  }
  if (cmd == "log") {
    if (w.size() > 1 && w[1] == "clear") {
      bus_.clear_log();
      return ok();
    }
    // The first line gives the number of entries, followed by one formatted entry per line.
    std::string s = "OK " + std::to_string(bus_.log().size());
    for (const auto& e : bus_.log()) s += "\n" + format_log_entry(e);
    return s;
  }
  if (cmd == "load") {
    if (w.size() < 2) return err("load FILE [A]");
    int a = 0;
    if (w.size() > 2 && !parse_int(w[2], a)) return err("bad address");
    auto dev = load_state(w[1], a, error);
    if (!dev) return err(error);
    // Any device already at the loaded address is removed first, so the add below cannot fail for
    // a taken address.
    bus_.remove_device(dev->address());
    const int addr = dev->address();
    bus_.add_device(std::move(dev));
    return ok(std::to_string(addr));
  }
  // Every word not matched above is tried as a per-device command.
  return device_command(cmd, w, line);
}

std::string SimControl::device_command(const std::string& cmd, const std::vector<std::string>& w,
                                       const std::string& line) {
  std::string error;
  SimDevice* d = device_arg(w, 1, error);
  // A bare unknown word reports an unknown command, and "foo 9" with no device at 9 reports the
  // missing device.
  if (!d) return err(w.size() < 2 ? "unknown command: " + cmd : error);
  int v = 0;
  // The unescaped text after the address is used as the value by serial, tag, text and save.
  const std::string rest = unescape(rest_after(line, 2));

  if (cmd == "get") {
    int reg = 0;
    int n = 1;
    // The registers reg to reg+n-1 must lie inside kRegSpace. update_live runs first so that live
    // registers match the current time.
    if (w.size() < 3 || !parse_int(w[2], reg) || (w.size() > 3 && !parse_int(w[3], n)) || n < 1 || reg < 0 ||
        reg + n > kRegSpace) {
      return err("get A REG [N]");
    }
    d->update_live(now_());
    std::string s;
    for (int i = 0; i < n; ++i) s += (i ? " " : "") + std::to_string(d->reg(reg + i));
    return ok(s);
  }
  if (cmd == "set") {
    int reg = 0;
    // Each word after REG is one value, and all of them must fit inside kRegSpace.
    if (w.size() < 4 || !parse_int(w[2], reg) || reg < 0 || reg + static_cast<int>(w.size()) - 3 > kRegSpace) {
      return err("set A REG V...");
    }
    for (std::size_t i = 3; i < w.size(); ++i) {
      if (!parse_int(w[i], v)) return err("not a number: " + w[i]);
      // Values are cut to 16 bits, so -1 is stored as 65535. If a later word is not a number, the
      // earlier values stay written.
      d->set_reg(reg + static_cast<int>(i) - 3, static_cast<std::uint16_t>(v));
    }
    return ok();
  }
  if (cmd == "status") {
    std::ostringstream s;
    s << "addr=" << d->address() << " model=" << model_name(d->model()) << " fw=" << d->fw()
      << " jumper=" << d->jumper() << " calibration=" << (d->in_calibration() ? 1 : 0)
      << " forced=" << (d->output_forced() ? 1 : 0) << " forced_value=" << d->forced_value()
      << " commits=" << d->commits() << " settle=" << settle_name(d->settle()) << " settle_step=" << d->settle_step()
      << " loop=" << (d->loop_closed() ? "closed" : "open") << " errors=" << d->errors()
      << " errmem=" << d->error_memory() << " serial=" << d->serial() << " tag=" << d->tag();
    return ok(s.str());
  }
  // errors goes through set_errors, while errmem and fw write a 16-bit register directly.
  if (cmd == "errors" || cmd == "errmem" || cmd == "fw") {
    if (w.size() < 3 || !parse_int(w[2], v)) return err(cmd + " A VALUE");
    if (cmd == "errors")
      d->set_errors(v);
    else if (cmd == "errmem")
      d->set_reg(6, static_cast<std::uint16_t>(v));
    else
      d->set_reg(4, static_cast<std::uint16_t>(v));
    return ok();
  }
  if (cmd == "settle") {
    SettleMode m;
    int reads = d->settle_reads();
    // READS defaults to the device's current setting.
    if (w.size() < 3 || !parse_settle(w[2], m) || (w.size() > 3 && !parse_int(w[3], reads))) {
      return err("settle A constant|rise|fall|oscillate|drift [READS]");
    }
    d->set_settle(m, reads);
    return ok();
  }
  if (cmd == "loop") {
    int value = 0;
    if (w.size() >= 3 && (w[2] == "open" || w[2] == "closed")) {
      d->set_loop_closed(w[2] == "closed");
    } else if (w.size() >= 3 && parse_int(w[2], value) && value >= 0) {
      d->set_loop_value(value);  // a measured value just below or above the closed-loop limit
    } else {
      return err("loop A open|closed|VALUE");
    }
    return ok();
  }
  if (cmd == "input") {
    if (w.size() > 2 && w[2] == "wave") {
      d->set_input_permille(-1);
      return ok();
    }
    // Permille is limited to 0 to 1000; wave is stored as -1.
    if (w.size() < 3 || !parse_int(w[2], v) || v < 0 || v > 1000) return err("input A PERMILLE|wave");
    d->set_input_permille(v);
    return ok();
  }
  // The names map to the jumper constants, and a number must be 0 to 255.
  if (cmd == "jumper") {
    if (w.size() > 2 && w[2] == "current")
      v = kJumperCurrent;
    else if (w.size() > 2 && w[2] == "voltage")
      v = kJumperVoltage;
    else if (w.size() < 3 || !parse_int(w[2], v) || v < 0 || v > 255)
      return err("jumper A current|voltage|N");
    d->set_jumper(v);
    return ok();
  }
  if (cmd == "follow") {
    if (w.size() < 3 || (w[2] != "on" && w[2] != "off")) return err("follow A on|off");
    d->set_follow_address(w[2] == "on");
    return ok();
  }
  if (cmd == "serial") {
    // The rest of the line, unescaped, becomes the text, and it may be empty.
    d->set_serial(rest);
    return ok();
  }
  if (cmd == "tag") {
    d->set_tag(rest);
    return ok();
  }
  if (cmd == "text") {
    d->set_description(rest);
    return ok();
  }
  if (cmd == "save") {
    // The file name is the unescaped rest of the line, so it may contain spaces.
    if (rest.empty()) return err("save A FILE");
    if (!save_state(*d, rest, error)) return err(error);
    return ok();
  }
  return err("unknown command: " + cmd);
}

}  // namespace kvl::sim
