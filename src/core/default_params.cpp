#include "core/default_params.h"

#include <algorithm>
#include <array>

#include "core/common_data.h"
#include "core/device_model.h"

namespace kvl {

namespace {

template <std::size_t N>
using param_set = std::array<std::int32_t, N>;

// A 32-bit raw reading in two registers, low word first.
template <std::size_t N>
constexpr void put32(param_set<N>& r, int reg, std::int32_t value) {
  r[reg] = value & 0xFFFF;
  r[reg + 1] = (value >> 16) & 0xFFFF;
}

struct cal_point {
  std::int32_t raw;  // 32-bit reading
  std::int32_t value;  // calibration value
};

// Two calibration points: readings in registers gauge, gauge+1 and gauge+2, gauge+3;
// values in registers point and point+1.
template <std::size_t N>
constexpr void cal_points(param_set<N>& r, int gauge, int point, cal_point p1, cal_point p2) {
  put32(r, gauge, p1.raw);
  put32(r, gauge + 2, p2.raw);
  r[point] = p1.value;
  r[point + 1] = p2.value;
}

constexpr std::int32_t kBlanks = 0x2020;  // two blanks
constexpr std::int32_t kZeros = 0x3030;  // "00"

// Entries shared by both families: alarms, output, identity.
template <std::size_t N>
constexpr void common_entries(param_set<N>& r) {
  // Output trim of the analog output (raw DAC values, bars 0 .. 32000).
  r[51] = 5333;  // 2 V
  r[52] = 26667;  // 10 V
  r[57] = 5333;  // 4 mA
  r[58] = 26667;  // 20 mA
  r[76] = 10;  // tolerance of the output signal, 1.0 % of nominal
  r[78] = 10;  // gradient alarm time window, 10 s
  // Alarms 1 to 4: MIN, MAX, MIN, MAX, each working-current; no relay reaction flags.
  r[83] = 4;
  r[84] = 5;
  r[85] = 4;
  r[86] = 5;
  for (int k = 0; k < 4; ++k) {
    r[88 + k] = 10;  // hysteresis 1.0 %
    r[92 + k] = 5;  // delay 0.5 s
  }
  r[97] = 4000;  // measuring range 4 .. 20 mA
  r[98] = 20000;
  r[100] = 10;  // input filter 1.0 s
  r[102] = 30;  // output value on error: 3.0 mA
  r[103] = 35;  // output limitation 3.5 .. 20.5 mA
  r[104] = 205;
  r[105] = 40;  // output range 4 .. 20 mA
  r[106] = 200;
  r[107] = 0;  // output filter off
  r[108] = 0;  // no square root
  r[113] = 0x0103;  // device address 1, flag bits 0 and 1
  for (int i = 0; i < 4; ++i) {
    r[115 + i] = kBlanks;  // physical unit
    r[119 + i] = kZeros;  // tag "00000000"
    r[123 + i] = kBlanks;  // serial number
  }
}

constexpr param_set<kVaqRegCount> make_vaq_defaults() {
  param_set<kVaqRegCount> r{};
  common_entries(r);
  // Input calibration: per range two points (in display units) with the raw readings taken there.
  r[0] = 11;  // Pt100 calibration sensor: 4-wire
  r[30] = 3;  // thermocouple calibration sensor: type K
  cal_points(r, 1, 5, {1250000, 0}, {2500000, 200});  // Pt100: 0 and 200 degC
  cal_points(r, 9, 13, {600000, 1000}, {3000000, 5000});  // 600 Ohm range: 100.0 and 500.0 Ohm
  cal_points(r, 15, 19, {400000, 500}, {3600000, 4500});  // 5000 Ohm range: 500 and 4500 Ohm
  cal_points(r, 31, 35, {500000, 0}, {4500000, 1000});  // thermocouple: 0 and 1000 degC
  cal_points(r, 39, 43, {1600000, 4000}, {6400000, 20000});  // current: 4.000 and 20.000 mA
  cal_points(r, 45, 49, {800000, 1000}, {6400000, 10000});  // voltage: 1.000 and 10.000 V
  r[70] = 0;  // relay 1 reaction flags (second register)
  r[71] = 0;  // cold-junction sensor offset
  r[72] = 3800;  // range limits 3.800 .. 20.500 (physical)
  r[73] = 20500;
  r[74] = 0;  // lead resistance
  r[75] = 0x3FF;  // output goes to its error value on every error source
  r[77] = 10;  // tolerance thermocouple/mV input, 1.0 mV
  r[79] = 10;  // tolerance resistance input, 1.0 %
  r[80] = 4000;  // physical display 4.000 .. 20.000
  r[81] = 20000;
  r[82] = 3;
  r[96] = 0;  // relay 2 reaction flags (second register)
  r[99] = 19;  // mA signal
  r[101] = 50;  // calibration filter
  r[109] = 4000;
  r[110] = 20000;
  r[111] = 4000;
  r[112] = 20000;
  r[114] = 0;  // relay 3 reaction flags (second register)
  r[127] = 0;  // relay 4 reaction flags (second register)
  r[128] = 100;  // thermocouple line break threshold 1.00 kOhm
  return r;
}

// One set serves the current-loop and the high-voltage models, so every bound value lies inside
// the limits of both families (kyr input limits of every model, qor limits in mA).
constexpr param_set<kOtherRegCount> make_other_defaults() {
  param_set<kOtherRegCount> r{};
  common_entries(r);
  r[0] = 6400;  // raw readings of the input calibration points
  r[1] = 32000;
  r[6] = 128;  // supply-circuit calibration
  r[43] = 4000;  // input calibration points
  r[44] = 8000;
  r[72] = 0;  // supervision MIN / MAX
  r[73] = 8000;
  r[74] = 10;  // tolerance of the input signal, 1.0 % of range
  r[75] = 0x7FF;  // output goes to its error value on every error source
  r[79] = 0;  // relay reaction flags (second registers of relays 1 to 4)
  r[87] = 0;
  r[96] = 0;
  r[101] = 0;
  r[80] = 0;  // physical display 0 .. 1000, no decimals
  r[81] = 1000;
  r[82] = 0;
  r[109] = 0;
  r[110] = 1000;
  r[111] = 0;
  r[112] = 1000;
  return r;
}

constexpr auto kVaqDefaults = make_vaq_defaults();
constexpr auto kOtherDefaults = make_other_defaults();

// Registers whose limits are the input range of a high-voltage model: measuring range,
// supervision MIN/MAX and the input calibration points.
constexpr int kKyrInputRegs[] = {97, 98, 72, 73, 43, 44};

// The shared set with its input-range values fitted into the input range of each model, so a
// high-voltage model with a small range (e.g. 0 .. 1600.0 V) never starts with a range end of 2000.0.
const std::array<param_set<kOtherRegCount>, kModelCount>& other_defaults_by_model() {
  static const auto sets = [] {
    std::array<param_set<kOtherRegCount>, kModelCount> out{};
    for (int m = 0; m < kModelCount; ++m) {
      out[m] = kOtherDefaults;
      if (dev_tab[m].family != dev_family::kyr) continue;
      for (int r : kKyrInputRegs) out[m][r] = std::clamp(out[m][r], dev_tab[m].in_min, dev_tab[m].in_max);
    }
    return out;
  }();
  return sets;
}

}  // namespace

std::span<const std::int32_t> default_param_set(int model) {
  if (model < 0 || model >= kModelCount) model = kFallbackModel;
  if (is_vaq(model)) return kVaqDefaults;
  return other_defaults_by_model()[model];
}

void set_default_params() {
  // The set follows the model that every later lookup sees, so an invalid model mask
  // (normalised to QOR21) also gets the QOR21 set.
  const auto set = default_param_set(model_index());
  std::copy(set.begin(), set.end(), dev_regs.begin() + kParamBase);
  std::copy(set.begin(), set.end(), ol_regs.begin() + kParamBase);
}

}  // namespace kvl
