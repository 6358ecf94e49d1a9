#pragma once
// One simulated transmitter: its register map, the live measurement block and the reactions to
// the command registers. No I/O here; the bus (sim_bus.h) feeds it decoded requests.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/common_data.h"

namespace kvl::sim {

// The register map is the tool's own (core/common_data.h).
using kvl::kParamBase;
using kvl::kTextBase;
constexpr int kRegSpace = kRegCount;  // addresses 0 .. 11000
constexpr int kLiveEnd = 64;  // identification and measurement block 0 .. 64
constexpr int kTextRegs = kTextEnd - kTextBase + 1;  // 2000 .. 2999

// Modbus exception codes the device answers with.
constexpr int kExcIllegalFunction = 1;
constexpr int kExcIllegalAddress = 2;
constexpr int kExcIllegalValue = 3;

// How the calibration block (registers 28 to 44) approaches its values in a run of reads.
enum class SettleMode { constant, rise, fall, oscillate, drift };

const char* settle_name(SettleMode m);
bool parse_settle(const std::string& text, SettleMode& out);

// Jumper byte (high byte of register 26) for the two output modes.
constexpr int kJumperCurrent = 30;
constexpr int kJumperVoltage = 10;

struct DeviceConfig {
  int addr = 1;  // bus address 1 .. 247
  int model = 2;  // model index 0 .. 20
  int fw = -1;  // firmware x 100; -1: 412 for vaq, 405 otherwise
  int jumper = kJumperCurrent;  // high byte of register 26
  int dev_code = -1;  // -1: from the model table
  int variant = -1;  // -1: from the model table
  std::string serial{};  // empty: "2600" + four digits of the address
  std::string tag{};  // empty: keep the parameter set's tag
  std::string text{};  // description (UTF-8)
  SettleMode settle = SettleMode::constant;
  int settle_reads = 4;  // reads until the block stands still (rise, fall, oscillate)
  bool loop_closed = true;  // thermocouple loop (register pair 38/39, loop resistance)
  int errors = 0;  // current error flags (register 5)
  int input_permille = -1;  // fixed input 0..1000 of the measuring range; -1: slow wave
  bool follow_address = false;  // writing register 56 moves the device to the address in P113
  std::vector<std::int32_t> params{};  // parameter block; empty: the family's default set
};

// Device code and variant that identify a model (KYR3-DX AC: 119 / 1001).
void model_identity(int model, int& dev_code, int& variant);
// Model index by name ("VAQ21-ThC/D") or number ("3"); -1 when unknown.
int model_by_name(const std::string& name);
std::string model_name(int model);

class SimDevice {
 public:
  explicit SimDevice(const DeviceConfig& cfg);

  int address() const { return addr_; }
  void set_address(int a);
  int model() const { return model_; }
  int param_count() const { return n_params_; }
  bool is_vaq() const;

  // --- the bus side -------------------------------------------------------------------
  // Function 3. Returns 0 and fills `out`, or an exception code.
  int read(int start, int count, std::int64_t now_ms, std::vector<std::uint16_t>& out);
  // Function 16. Returns 0 or an exception code; nothing is stored on an exception.
  int write(int start, std::span<const std::uint16_t> values, std::int64_t now_ms);
  // Function 200: 64 words from a 32-bit start address (0 outside the register map).
  std::vector<std::uint16_t> read_block(std::uint32_t start, std::int64_t now_ms);

  // --- direct access (control channel, tests, state files) ------------------------------
  std::uint16_t reg(int address) const;
  void set_reg(int address, std::uint16_t value);
  // Recompute the live registers for time `now_ms` (done by every read as well).
  void update_live(std::int64_t now_ms);

  int fw() const { return regs_[4]; }
  int jumper() const { return regs_[26] >> 8; }
  void set_jumper(int j);
  int errors() const { return errors_; }
  void set_errors(int e) { errors_ = e & 0xFFFF; }
  int error_memory() const { return regs_[6]; }
  SettleMode settle() const { return settle_; }
  int settle_reads() const { return settle_reads_; }
  void set_settle(SettleMode m, int reads);
  bool loop_closed() const { return loop_closed_; }
  void set_loop_closed(bool c) {
    loop_closed_ = c;
    loop_value_ = -1;
  }
  // A measured loop value (register pair 38/39) in place of the closed/open one; -1: none.
  std::int32_t loop_value() const { return loop_value_; }
  void set_loop_value(std::int32_t v) { loop_value_ = v < 0 ? -1 : v; }
  int input_permille() const { return input_permille_; }
  void set_input_permille(int p) { input_permille_ = p; }
  bool follow_address() const { return follow_address_; }
  void set_follow_address(bool f) { follow_address_ = f; }

  bool in_calibration() const { return regs_[59] == 1; }
  bool output_forced() const { return regs_[51] == 1; }
  int forced_value() const { return forced_value_; }
  int commits() const { return commits_; }  // writes of register 56
  int settle_step() const { return settle_step_; }

  std::string serial() const;  // parameter registers 123 .. 126
  std::string tag() const;  // parameter registers 119 .. 122
  void set_serial(const std::string& s);
  void set_tag(const std::string& t);
  // Description text (Latin-1 bytes decoded to UTF-8) and its packing into 2000 .. 2999.
  std::string description() const;
  void set_description(const std::string& utf8);

  std::vector<std::int32_t> params() const;  // signed values of the parameter block
  void set_params(std::span<const std::int32_t> values);

  // Settled value of a calibration register pair / register (targets of the settling).
  std::int32_t settle_target(int address) const;

 private:
  bool exists(int address) const;
  bool writable(int address) const;
  void note_request(bool calib_read, int start, int count);
  std::int32_t settle_value(int address) const;
  std::int32_t param(int r) const { return static_cast<std::int16_t>(regs_[kParamBase + r]); }

  std::array<std::uint16_t, kRegSpace> regs_{};
  int addr_ = 1;
  int model_ = 2;
  int n_params_ = 140;
  int errors_ = 0;
  SettleMode settle_ = SettleMode::constant;
  int settle_reads_ = 4;
  bool loop_closed_ = true;
  std::int32_t loop_value_ = -1;
  int input_permille_ = -1;
  bool follow_address_ = false;
  int forced_value_ = 0;
  int commits_ = 0;
  int settle_step_ = 0;  // reads so far in the current run of identical block reads
  int last_read_start_ = -1;
  int last_read_count_ = -1;
  bool run_broken_ = true;  // the next calibration-block read starts a new run
};

// Eight-character register text, first character in the low byte (serial, tag, unit).
std::string unpack_text8(const SimDevice& d, int address);
// UTF-8 -> Latin-1 bytes (characters above U+00FF keep their low 8 bits) and back.
std::string utf8_to_latin1(const std::string& s);
std::string latin1_to_utf8(const std::string& s);

}  // namespace kvl::sim
