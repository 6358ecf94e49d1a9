#pragma once
// Text commands that steer a running simulation: one line in, one answer line out ("OK ..." or
// "ERR ..."); "log" answers "OK <n>" followed by n entry lines. The same commands serve the
// command line (--exec), the control socket and standard input.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "sim_bus.h"

namespace kvl::sim {

// Line behaviour that is not the devices' own: 9600-baud 8E1 character time, answer delay, and
// the time-out of the Modbus TCP gateway in front of the line.
struct WireOptions {
  bool timing = false;
  double char_ms = 11.0 * 1000.0 / 9600.0;  // start, 8 data, parity, stop bit: 1.146 ms
  int delay_ms = 0;
  int gateway_timeout_ms = 500;  // a Modbus TCP gateway's wait for the device's answer
};

// What the process shell around the bus provides.
class ShellHooks {
 public:
  virtual ~ShellHooks() = default;
  virtual std::string line_path() const = 0;  // the pseudo-terminal's slave path ("" when closed)
  virtual bool close_line() = 0;  // vanish: close the pseudo-terminal
  virtual bool reopen_line(std::string& error) = 0;
  virtual void quit() = 0;
};

// "addr=3,model=VAQ21,fw=412,serial=12345678,text=Kessel%2C%20Halle%202"; %XX escapes any byte.
bool parse_device_spec(const std::string& spec, DeviceConfig& cfg, std::string& state_file, std::string& error);

std::vector<std::string> split_words(const std::string& line);

class SimControl {
 public:
  SimControl(SimBus& bus, WireOptions& wire, ShellHooks* shell, std::function<std::int64_t()> now);
  // Executes one command line; the answer has no trailing line break (the log answer has inner ones).
  std::string execute(const std::string& line);

 private:
  SimDevice* device_arg(const std::vector<std::string>& w, std::size_t i, std::string& error);
  std::string device_command(const std::string& cmd, const std::vector<std::string>& w, const std::string& line);

  SimBus& bus_;
  WireOptions& wire_;
  ShellHooks* shell_;
  std::function<std::int64_t()> now_;
};

}  // namespace kvl::sim
