#pragma once
// Device models, families, sensor types, identification and the parameter checksum.
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <span>

#include "core/common_data.h"

namespace kvl {

// ---------------------------------------------------------------------------
// Models and families

constexpr int kModelCount = 21;  // models 0 .. 20
constexpr int kFallbackModel = 8;  // QOR21: used for any invalid model mask
constexpr int kVaqRegCount = 140;  // parameter registers of the vaq family
constexpr int kOtherRegCount = 127;  // parameter registers of the qor and kyr families
constexpr int kMaxParamRegs = 140;

enum class dev_family { vaq, qor, kyr };

constexpr int model_bit(int index) { return 1 << index; }

// Model indices by name, for code that needs one particular model.
enum model_id : int {
  m_vaq20 = 0,
  m_vaq20_ni120,
  m_vaq21,
  m_vaq21_thcd,
  m_vaq21_thn,
  m_vaq21_ni120,
  m_vaq21_thxk,
  m_qor20,
  m_qor21,
  m_kyr_dx,
  m_kyr_dv,
  m_kyr_dp_lov,
  m_kyr_dp_hiv,
  m_kyr3_dp_lov,
  m_kyr3_dp_hiv,
  m_kyr3_dx_lov,
  m_kyr3_dx_ac,
  m_kyr3_dx_hiv,
  m_kyr4_dx_dc,
  m_kyr4_dx_ac,
  m_kyr4_dp
};

// ---------------------------------------------------------------------------
// Family masks
//
// A row of the text table, the parameter table or the export listing carries a mask of model bits
// that says which models it is for (row_excluded): 0 every model; without kMaskOnly the models
// whose bits are set are left out; with kMaskOnly only they have the row.

// Model bits of the models first .. last.
constexpr std::uint32_t models_mask(model_id first, model_id last) {
  std::uint32_t m = 0;
  for (int i = first; i <= last; ++i) m |= static_cast<std::uint32_t>(model_bit(i));
  return m;
}
// Model bits of the listed models.
constexpr std::uint32_t models_mask(std::initializer_list<model_id> models) {
  std::uint32_t m = 0;
  for (model_id i : models) m |= static_cast<std::uint32_t>(model_bit(i));
  return m;
}

constexpr std::uint32_t kMaskVaq = models_mask(m_vaq20, m_vaq21_thxk);  // models 0 .. 6: 0x7F
constexpr std::uint32_t kMaskQor = models_mask(m_qor20, m_qor21);  // models 7, 8: 0x180
constexpr std::uint32_t kMaskKyr = models_mask(m_kyr_dx, m_kyr4_dp);  // models 9 .. 20: 0x1FFE00
constexpr std::uint32_t kMaskNonVaq = kMaskQor | kMaskKyr;  // models 7 .. 20: 0x1FFF80
constexpr std::uint32_t kMaskOnly = 0x80000000u;  // bit 31 of a family mask: "only these models"

// The masks the tables use.
constexpr std::uint32_t kRowAll = 0;  // every model
constexpr std::uint32_t kRowNotVaq = kMaskVaq;  // every model but the vaq family
constexpr std::uint32_t kRowVaq = kMaskNonVaq;  // the vaq family only
constexpr std::uint32_t kRowQor = kMaskOnly | kMaskQor;  // the qor family only
constexpr std::uint32_t kRowKyr = kMaskOnly | kMaskKyr;  // the kyr family only
// The kyr models of one measuring range (the caption of the calibration group names it).
constexpr std::uint32_t kRowKyr0To80mV = kMaskOnly | models_mask({m_kyr_dv});
constexpr std::uint32_t kRowKyrPlusMinus10V = kMaskOnly | models_mask({m_kyr3_dp_lov});
constexpr std::uint32_t kRowKyr0To120V = kMaskOnly | models_mask({m_kyr3_dx_lov});
constexpr std::uint32_t kRowKyr0To300V = kMaskOnly | models_mask({m_kyr3_dx_ac});
constexpr std::uint32_t kRowKyrPlusMinus300V = kMaskOnly | models_mask({m_kyr_dp_lov, m_kyr3_dp_hiv});
constexpr std::uint32_t kRowKyr0To1100V = kMaskOnly | models_mask({m_kyr3_dx_hiv});
constexpr std::uint32_t kRowKyrPlusMinus1100V = kMaskOnly | models_mask({m_kyr_dp_hiv, m_kyr4_dp});
constexpr std::uint32_t kRowKyr0To1600V = kMaskOnly | models_mask({m_kyr_dx, m_kyr4_dx_dc, m_kyr4_dx_ac});

struct t_dev_row {
  const char* name;  // model name as shown, e.g. "VAQ21-ThC/D"
  dev_family family;
  int dev_code;  // device code in register 0 that identifies the model (0: none)
  int dev_code_alt;  // second device code with the same meaning (0: none)
  std::array<int, 2> variants;  // variant codes in register 2 (0: not used; {0, 0}: any variant
                                // no other row of the code lists)
  int alarms;  // number of alarm outputs
  int n_regs;  // number of parameter registers (140 or 127)
  int kyr_decp;  // decimals of the measuring range of a kyr model (-1: not used)
  const char* in_unit;  // input unit of a qor/kyr model ("" for vaq: the sensor decides)
  int in_min;  // raw input limits of a kyr model (0 .. 0 when not used)
  int in_max;
  int err_rows;  // bit set for the error-reaction grid
  const char* file_ext;  // configuration file extension: "vaq", "qor", "kyr"
};

extern const std::array<t_dev_row, kModelCount> dev_tab;

// Index 0..20 of common_setup.dev_mode; an invalid mask is replaced by model 8 (0x100).
int model_index();
// The same for any mask, without touching common_setup (-1 when the mask is no single model bit).
int model_index_of(int mask);

// True when a table row carrying this family mask does not apply to the current model.
bool row_excluded(std::uint32_t mask);
bool row_excluded_for(std::uint32_t mask, int model);

dev_family family_of(int model);
std::uint32_t family_mask(dev_family f);
inline bool is_vaq(int model) { return family_of(model) == dev_family::vaq; }
// Number of parameter registers of a model (140 or 127).
int param_count(int model);
// The same for the current model.
int param_count();

// ---------------------------------------------------------------------------
// Sensor types of the vaq family

constexpr int kSensorCount = 21;  // codes 0 .. 20

struct t_sensor_row {
  const char* name;  // default name (UTF-8)
  const char* unit;  // "°C", "Ohm", "V", "mA", "mV"
  bool physical;  // scaled to a user-defined physical display
  int decp;  // decimals of the measuring range
  bool two_wire;  // lead resistance field shown
};

extern const std::array<t_sensor_row, kSensorCount> sensor_tab;

struct t_raw_limits {
  int min;
  int max;
};

// Number tables, indexed [model][code]; -1 where a model has no sensor types.
extern const std::array<std::array<int, kSensorCount>, kModelCount> sensor_name_tab;
extern const std::array<std::array<int, kSensorCount>, kModelCount> sensor_hint_tab;
// Raw limits of the measuring range, indexed [model][code]; -1 .. -1 where not applicable.
extern const std::array<std::array<t_raw_limits, kSensorCount>, kModelCount> sensor_limit_tab;

// Clamp a sensor type code into 0 .. 20.
int clamp_sensor_code(int code);
// Sensor code held in parameter register `param_reg` (0, 30 or 99) of `img`, read as the
// device word (low 16 bits, signed) and clamped; 0 for a register outside the parameter block.
int sensor_code_of(const reg_image& img, int param_reg = 99);
// Sensor code from parameter register 99 of dev_regs (source 0) or ol_regs (source 1), clamped.
int sensor_code(int source);
// Clamped sensor code held in parameter register `param_reg` of dev_regs (0, 30 or 99).
int sensor_code_reg(int param_reg);

// Lookups with both arguments made safe (model through the table range, code clamped).
int sensor_name_number(int model, int code);
int sensor_hint_number(int model, int code);
t_raw_limits sensor_limits(int model, int code);

// Shared constant texts.
inline const QString kNoValueText = QStringLiteral("- - - - -");

// ---------------------------------------------------------------------------
// Identification

// Model bit of a device code / variant pair as dev_tab lists them, 0 when unknown.
int decode_device_type(int dev_code, int variant);
// Model bit of the device whose identification block is in ol_regs, 0 when unknown.
int decode_device_type();

// Firmware accepted for a model: 410 <= f < 500 for vaq, 400 <= f < 500 otherwise.
bool firmware_supported(int model, int fw);

// Analog output mode from register 26: 1 voltage (high byte <= 20), 0 current.
int aout_mode_of(int reg26);

struct t_model_check {
  int result = 1;  // 0 accepted, 1 not recognised, 2 firmware not supported
  int dev_mode = 0;  // model bit found (0 when not recognised)
  int aout_mode = 0;  // output mode found (valid when result == 0)
  int fw_version = 0;  // register 4
  bool model_changed = false;  // result == 0 and model or output mode differ from the current ones
};

// The decision of the identification check on an identification block, without side effects.
t_model_check assess_device_model(const reg_image& img, int cur_dev_mode, int cur_aout_mode);
// The same on ol_regs against common_setup.dev_mode and common_setup.aout_mode.
t_model_check assess_device_model();

// Firmware version as shown: 405 -> "4.05", 410 -> "4.10".
QString fw_version_text(int fw);

// ---------------------------------------------------------------------------
// Parameter checksum

// CRC-16/MODBUS over the first n parameter registers of an image, low byte first.
std::uint16_t param_crc_of(const reg_image& img, int n);
// Recompute common_setup.param_crc from dev_regs for the current model and report it
// through param_crc_hook (when set). Returns the checksum.
int calc_param_crc();
// Called with the new checksum after every calc_param_crc (the main window shows it).
extern std::function<void(int)> param_crc_hook;

// ---------------------------------------------------------------------------
// 32-bit values in two registers, low word first

std::int32_t join_words(std::int32_t low, std::int32_t high);
void split_words(int address, std::int32_t value);
void split_words(reg_image& img, int address, std::int32_t value);

}  // namespace kvl
