/*
 * Describes the twenty-one device models and the sensor types of the vaq family as constant
 * tables, and answers lookups on them. Lookups that take a model index pass it through safe_model
 * or model_index, so an index outside 0 .. 20 or an invalid common_setup.dev_mode falls back to
 * model 8; model_index also writes that fallback back into common_setup.dev_mode. Identification
 * turns the code and variant words of an image into a model bit through dev_tab, then checks the
 * firmware before it judges the output mode. The checksum reads the parameter block of an image
 * from kParamBase, and the word helpers keep 32-bit values in two registers, low word first.
 */
#include "core/device_model.h"

#include <algorithm>
#include <vector>

#include "modbus/crc16.h"

namespace kvl {

using enum dev_family;

// clang-format off
const std::array<t_dev_row, kModelCount> dev_tab = {{
  // name            family dev  alt  variants      al  N    decp unit  in_min  in_max err ext
  {"VAQ20",          vaq,   11,  0,   {0, 0},       4, 140, -1,  "",   0,      0,     11, "vaq"},
  {"VAQ20-Ni120",    vaq,   12,  0,   {0, 0},       4, 140, -1,  "",   0,      0,     11, "vaq"},
  {"VAQ21",          vaq,   13,  0,   {0, 0},       3, 140, -1,  "",   0,      0,     11, "vaq"},
  {"VAQ21-ThC/D",    vaq,   16,  0,   {0, 0},       3, 140, -1,  "",   0,      0,     11, "vaq"},
  {"VAQ21-ThN",      vaq,   17,  0,   {0, 0},       3, 140, -1,  "",   0,      0,     11, "vaq"},
  {"VAQ21-Ni120",    vaq,   14,  0,   {0, 0},       3, 140, -1,  "",   0,      0,     11, "vaq"},
  {"VAQ21-ThXK",     vaq,   15,  0,   {0, 0},       3, 140, -1,  "",   0,      0,     11, "vaq"},
  {"QOR20",          qor,   111, 0,   {0, 0},       4, 127, -1,  "mA", 0,      0,     7,  "qor"},
  {"QOR21",          qor,   112, 114, {0, 0},       3, 127, -1,  "mA", 0,      0,     7,  "qor"},
  {"KYR-DX",         kyr,   112, 114, {1001, 0},    2, 127, 1,   "V",  0,      16000, 4,  "kyr"},
  {"KYR-DV",         kyr,   112, 114, {1000, 1006}, 2, 127, 2,   "mV", 0,      8000,  4,  "kyr"},
  {"KYR-DP-LoV",     kyr,   112, 114, {1002, 1004}, 2, 127, 2,   "V",  -30000, 30000, 5,  "kyr"},
  {"KYR-DP-HiV",     kyr,   112, 114, {1003, 1005}, 2, 127, 1,   "V",  -11000, 11000, 5,  "kyr"},
  {"KYR3-DP LoV",    kyr,   116, 0,   {1004, 0},    2, 127, 3,   "V",  -10000, 10000, 5,  "kyr"},
  {"KYR3-DP HiV",    kyr,   117, 0,   {1004, 0},    2, 127, 2,   "V",  -30000, 30000, 5,  "kyr"},
  {"KYR3-DX LoV",    kyr,   118, 0,   {1001, 0},    2, 127, 2,   "V",  0,      12000, 4,  "kyr"},
  {"KYR3-DX AC",     kyr,   119, 0,   {1001, 0},    2, 127, 2,   "V",  0,      30000, 4,  "kyr"},
  {"KYR3-DX HiV",    kyr,   120, 0,   {1001, 0},    2, 127, 1,   "V",  0,      11000, 4,  "kyr"},
  {"KYR4-DX DC",     kyr,   121, 0,   {1001, 0},    2, 127, 1,   "V",  0,      16000, 4,  "kyr"},
  {"KYR4-DX AC",     kyr,   122, 0,   {1001, 0},    2, 127, 1,   "V",  0,      16000, 4,  "kyr"},
  {"KYR4-DP",        kyr,   117, 0,   {1005, 0},    2, 127, 1,   "V",  -11000, 11000, 5,  "kyr"},
}};

// Indexed by sensor code 0 .. 20; the code numbers used in kBaseLimits and in the substitution
// lists below refer to this row order.
const std::array<t_sensor_row, kSensorCount> sensor_tab = {{
  {"TC Pt30%Rh/Pt Typ B",            "°C",  false, 0, false},
  {"Th NiCr/CuNi Typ E",             "°C",  false, 0, false},
  {"Th Fe/CuNi Typ J",               "°C",  false, 0, false},
  {"Th NiCr/Ni Typ K",               "°C",  false, 0, false},
  {"Th Pt13%Rh/Pt Typ R",            "°C",  false, 0, false},
  {"Th Cu/CuNi Typ T",               "°C",  false, 0, false},
  {"Th Pt10%Rh/Pt Typ S",            "°C",  false, 0, false},
  {"Th Fe/CuNi Typ L",               "°C",  false, 0, false},
  {"Th Cu/CuNi Typ U",               "°C",  false, 0, false},
  {"Pt-100 2-Lt.-Schaltung",         "°C",  false, 0, true},
  {"Pt-100 3-Lt.-Schaltung",         "°C",  false, 0, false},
  {"Pt-100 4-Lt.-Schaltung",         "°C",  false, 0, false},
  {"Potentiometer 0-600 Ohm 2-Lt.",  "Ohm", true,  1, true},
  {"Potentiometer 0-600 Ohm 3-Lt.",  "Ohm", true,  1, false},
  {"Potentiometer 0-600 Ohm 4-Lt.",  "Ohm", true,  1, false},
  {"Potentiometer 0-5000 Ohm 2-Lt.", "Ohm", true,  0, true},
  {"Potentiometer 0-5000 Ohm 3-Lt.", "Ohm", true,  0, false},
  {"Potentiometer 0-5000 Ohm 4-Lt.", "Ohm", true,  0, false},
  {"V-Signal (+/- 10V)",             "V",   true,  3, false},
  {"mA-Signal (+/- 20mA)",           "mA",  true,  3, false},
  {"mV-Signal (-35mV/70mV)",         "mV",  true,  2, false},
}};
// clang-format on

namespace {

using number_row = std::array<int, kSensorCount>;
using limit_row = std::array<t_raw_limits, kSensorCount>;

// Code c itself, `offset` added, with a few codes replaced.
constexpr number_row numbers(int offset, std::initializer_list<std::pair<int, int>> subst) {
  number_row r{};
  for (int c = 0; c < kSensorCount; ++c) r[c] = offset + c;
  // Substitutions run after the offset pass, so they override it: numbers(30, {{9, 55}}) gives 30
  // + c for every code except r[9] = 55.
  for (auto [code, num] : subst) r[code] = num;
  return r;
}

// Every entry is -1; used by the non-vaq models, which have no sensor types.
constexpr number_row kNoNumbers = [] {
  number_row r{};
  for (auto& v : r) v = -1;
  return r;
}();

// Raw measuring-range limits per sensor code; limits() copies this row and then overrides the
// listed codes.
constexpr limit_row kBaseLimits = {{
    {0, 1800},   {-200, 1000}, {-200, 1000}, {-200, 1200}, {0, 1700},       {-200, 400},     {0, 1700},
    {-200, 900}, {-200, 600},  {-200, 800},  {-200, 800},  {-200, 800},     {0, 6000},       {0, 6000},
    {0, 6000},   {0, 5000},    {0, 5000},    {0, 5000},    {-10000, 10000}, {-20000, 20000}, {-3500, 7000},
}};

constexpr limit_row limits(std::initializer_list<std::pair<int, t_raw_limits>> subst) {
  limit_row r = kBaseLimits;
  for (auto [code, lim] : subst) r[code] = lim;
  return r;
}

constexpr limit_row kNoLimits = [] {
  limit_row r{};
  for (auto& v : r) v = {-1, -1};
  return r;
}();

// Shared by both Ni120 models; it replaces the limits of codes 9, 10 and 11, the Pt-100 rows.
constexpr std::initializer_list<std::pair<int, t_raw_limits>> kNi120Limits = {
    {9, {-70, 300}}, {10, {-70, 300}}, {11, {-70, 300}}};

}  // namespace

// One row per model in dev_tab order; the seven vaq models come first, and the fourteen rows from
// index 7 on hold no numbers.
const std::array<number_row, kModelCount> sensor_name_tab = {{
    numbers(0, {}),  // VAQ20
    numbers(0, {{9, 25}, {10, 26}, {11, 27}}),  // VAQ20-Ni120
    numbers(0, {}),  // VAQ21
    numbers(0, {{7, 22}, {8, 23}}),  // VAQ21-ThC/D
    numbers(0, {{0, 21}}),  // VAQ21-ThN
    numbers(0, {{9, 25}, {10, 26}, {11, 27}}),  // VAQ21-Ni120
    numbers(0, {{8, 24}}),  // VAQ21-ThXK
    kNoNumbers,
    kNoNumbers,
    kNoNumbers,
    kNoNumbers,
    kNoNumbers,
    kNoNumbers,
    kNoNumbers,
    kNoNumbers,
    kNoNumbers,
    kNoNumbers,
    kNoNumbers,
    kNoNumbers,
    kNoNumbers,
    kNoNumbers,
}};

// Row order matches sensor_name_tab; the VAQ20 rows use offset 30, the VAQ21 rows offset 0.
const std::array<number_row, kModelCount> sensor_hint_tab = {{
    numbers(30, {}),  // VAQ20: connector contacts
    numbers(30, {{9, 55}, {10, 56}, {11, 57}}),  // VAQ20-Ni120
    numbers(0, {}),  // VAQ21: input terminals
    numbers(0, {{7, 22}, {8, 23}}),
    numbers(0, {{0, 21}}),
    numbers(0, {{9, 25}, {10, 26}, {11, 27}}),
    numbers(0, {{8, 24}}),
    kNoNumbers,
    kNoNumbers,
    kNoNumbers,
    kNoNumbers,
    kNoNumbers,
    kNoNumbers,
    kNoNumbers,
    kNoNumbers,
    kNoNumbers,
    kNoNumbers,
    kNoNumbers,
    kNoNumbers,
    kNoNumbers,
    kNoNumbers,
}};

// Rows follow dev_tab order; only the vaq models get real limits, the others get -1 .. -1.
const std::array<limit_row, kModelCount> sensor_limit_tab = {{
    limits({}),  // VAQ20
    limits(kNi120Limits),  // VAQ20-Ni120
    limits({}),  // VAQ21
    limits({{7, {0, 2320}}, {8, {0, 2320}}}),  // VAQ21-ThC/D
    limits({{0, {-40, 1000}}}),  // VAQ21-ThN
    limits(kNi120Limits),  // VAQ21-Ni120
    limits({{8, {0, 800}}}),  // VAQ21-ThXK
    kNoLimits,
    kNoLimits,
    kNoLimits,
    kNoLimits,
    kNoLimits,
    kNoLimits,
    kNoLimits,
    kNoLimits,
    kNoLimits,
    kNoLimits,
    kNoLimits,
    kNoLimits,
    kNoLimits,
    kNoLimits,
}};

// ---------------------------------------------------------------------------

int model_index_of(int mask) {
  // Only an exact single model bit matches, so a mask such as 0x3 or 0 yields -1.
  for (int i = 0; i < kModelCount; ++i)
    if (mask == model_bit(i)) return i;
  return -1;
}

// Calling this repairs an invalid dev_mode as a side effect, so every later lookup sees the same
// fallback model.
int model_index() {
  const int i = model_index_of(common_setup.dev_mode);
  if (i >= 0) return i;
  common_setup.dev_mode = model_bit(kFallbackModel);
  return kFallbackModel;
}

bool row_excluded_for(std::uint32_t mask, int model) {
  // Mask 0 applies to every model. Without kMaskOnly, kRowNotVaq (0x7F) excludes model 2 but not
  // model 9. With it, kRowQor excludes model 2 and keeps model 8. Bit 31 is never a model bit,
  // because models use bits 0 .. 20.
  if (mask == 0) return false;
  const bool listed = (mask & static_cast<std::uint32_t>(model_bit(model))) != 0;
  return (mask & kMaskOnly) ? !listed : listed;
}

bool row_excluded(std::uint32_t mask) { return row_excluded_for(mask, model_index()); }

// Quietly maps any index outside the table to QOR21, without changing common_setup.
static int safe_model(int model) { return (model >= 0 && model < kModelCount) ? model : kFallbackModel; }

dev_family family_of(int model) { return dev_tab[safe_model(model)].family; }

std::uint32_t family_mask(dev_family f) {
  switch (f) {
    case vaq:
      return kMaskVaq;
    case qor:
      return kMaskQor;
    case kyr:
      return kMaskKyr;
  }
  // Reached only for a value outside the three enumerators.
  return 0;
}

int param_count(int model) { return dev_tab[safe_model(model)].n_regs; }
// Goes through model_index, so it may reset common_setup.dev_mode.
int param_count() { return param_count(model_index()); }

// ---------------------------------------------------------------------------

int clamp_sensor_code(int code) { return std::clamp(code, 0, kSensorCount - 1); }

int sensor_code_of(const reg_image& img, int param_reg) {
  // A register outside the parameter block gives code 0; any other value is clamped, so a negative
  // word gives 0 and a large one gives 20.
  if (param_reg < 0 || param_reg >= kMaxParamRegs) return 0;
  return clamp_sensor_code(reg_low16(img[kParamBase + param_reg]));
}

// Uses the default register 99 of the chosen image; any source other than 1 reads dev_regs.
int sensor_code(int source) { return sensor_code_of(source == 1 ? ol_regs : dev_regs); }

int sensor_code_reg(int param_reg) { return sensor_code_of(dev_regs, param_reg); }

int sensor_name_number(int model, int code) { return sensor_name_tab[safe_model(model)][clamp_sensor_code(code)]; }
int sensor_hint_number(int model, int code) { return sensor_hint_tab[safe_model(model)][clamp_sensor_code(code)]; }
t_raw_limits sensor_limits(int model, int code) { return sensor_limit_tab[safe_model(model)][clamp_sensor_code(code)]; }

// ---------------------------------------------------------------------------

// The model whose row holds the device code (dev_code or dev_code_alt) and lists the variant;
// else the row of that code that lists no variant (it stands for any other variant); else none.
int decode_device_type(int d, int v) {
  // Code 0 is returned at once, because 0 in the dev_code_alt column means "no code" and would
  // otherwise match many rows.
  if (d == 0) return 0;  // 0 in the code columns means "no code"
  int any_variant = 0;
  for (int m = 0; m < kModelCount; ++m) {
    const t_dev_row& row = dev_tab[m];
    if (d != row.dev_code && d != row.dev_code_alt) continue;
    // A row with no listed variants is remembered only as a fallback. Only the first such row in
    // table order is kept, and the loop goes on in case a later row lists the variant exactly.
    if (row.variants[0] == 0) {
      if (any_variant == 0) any_variant = model_bit(m);
      continue;
    }
    // Example: d = 112, v = 1003 passes QOR21 (it only becomes the fallback 0x100) and returns
    // KYR-DP-HiV, bit 12. With v = 7, no row lists the variant, so 0x100 is returned.
    for (int listed : row.variants)
      if (listed != 0 && listed == v) return model_bit(m);
  }
  return any_variant;
}

// Register 0 holds the device code and register 2 the variant, each read as its low word.
int decode_device_type() { return decode_device_type(reg_low16(ol_regs[0]), reg_low16(ol_regs[2])); }

bool firmware_supported(int model, int fw) {
  const int lowest = is_vaq(model) ? 410 : 400;
  // The upper bound is exclusive, so 500 and above are rejected for every family.
  return fw >= lowest && fw < 500;
}

// Looks only at the high byte of the word: 0x1400 (20) gives 1, 0x1500 (21) gives 0.
int aout_mode_of(int reg26) { return ((reg26 >> 8) & 0xFF) <= 20 ? 1 : 0; }

t_model_check assess_device_model(const reg_image& img, int cur_dev_mode, int cur_aout_mode) {
  t_model_check r;
  // The firmware version is filled before any decision, so it is reported even when the check
  // fails.
  r.fw_version = reg_low16(img[4]);
  r.dev_mode = decode_device_type(reg_low16(img[0]), reg_low16(img[2]));
  if (r.dev_mode == 0) {
    r.result = 1;
    return r;
  }
  if (!firmware_supported(model_index_of(r.dev_mode), r.fw_version)) {
    r.result = 2;
    return r;
  }
  // The output mode and model_changed are set only on acceptance; on result 1 or 2 they keep their
  // defaults, 0 and false.
  r.result = 0;
  r.aout_mode = aout_mode_of(img[26]);
  r.model_changed = r.dev_mode != cur_dev_mode || r.aout_mode != cur_aout_mode;
  return r;
}

t_model_check assess_device_model() {
  return assess_device_model(ol_regs, common_setup.dev_mode, common_setup.aout_mode);
}

QString fw_version_text(int fw) {
  const QString sign = fw < 0 ? QStringLiteral("-") : QString();
  // Signs are handled apart from the digits: -405 gives "-4.05" and 7 gives "0.07".
  const int a = fw < 0 ? -fw : fw;
  return sign + QString::number(a / 100) + QLatin1Char('.') +
         QStringLiteral("%1").arg(a % 100, 2, 10, QLatin1Char('0'));
}

// ---------------------------------------------------------------------------

std::function<void(int)> param_crc_hook;

std::uint16_t param_crc_of(const reg_image& img, int n) {
  // n is clamped to the registers from kParamBase to the end of the image, so an overly large or
  // negative count cannot read past it.
  n = std::clamp(n, 0, kRegCount - kParamBase);
  std::vector<std::uint8_t> bytes;
  bytes.reserve(static_cast<std::size_t>(2 * n));
  for (int r = 0; r < n; ++r) {
    const std::int32_t cell = img[kParamBase + r];
    // Each register gives its low byte, then bits 8 .. 15; higher bits do not enter the CRC.
    // Example: 0x1234 gives the bytes 0x34 and 0x12.
    bytes.push_back(static_cast<std::uint8_t>(cell & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>((cell >> 8) & 0xFF));
  }
  return calc_crc(bytes.data(), bytes.size());
}

int calc_param_crc() {
  // The value is stored in common_setup before the hook runs, so the hook and any later reader see
  // the same value.
  common_setup.param_crc = param_crc_of(dev_regs, param_count());
  if (param_crc_hook) param_crc_hook(common_setup.param_crc);
  return common_setup.param_crc;
}

// ---------------------------------------------------------------------------

std::int32_t join_words(std::int32_t low, std::int32_t high) {
  // Only the low 16 bits of low are kept, and bits of high above 15 are shifted out. Example: low
  // 0xFFFF, high 0xFFFF gives 0xFFFFFFFF, that is -1.
  const std::uint32_t v = (static_cast<std::uint32_t>(high) << 16) | (static_cast<std::uint32_t>(low) & 0xFFFFu);
  return static_cast<std::int32_t>(v);
}

void split_words(reg_image& img, int address, std::int32_t value) {
  // Both cells must lie inside the image; otherwise nothing is written and no error is reported.
  if (address < 0 || address + 1 >= kRegCount) return;
  const auto u = static_cast<std::uint32_t>(value);
  img[address] = static_cast<std::int32_t>(u & 0xFFFFu);
  // The shift is unsigned, so -1 stores 65535 in both registers and the high word is not stored as
  // -1.
  img[address + 1] = static_cast<std::int32_t>(u >> 16);
}

void split_words(int address, std::int32_t value) { split_words(dev_regs, address, value); }

}  // namespace kvl
