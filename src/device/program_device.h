#pragma once
// Programming a device: the read-back checks (output jumpers, serial number), the register
// writes of both variants, the description text, and the whole operation with its messages.
#include <QString>
#include <vector>

#include "core/common_data.h"
#include "core/conversions.h"  // kDescriptionMaxChars

namespace kvl {

class TModbSerial;

constexpr int kTextWriteChunk = 30;  // description registers per write request
constexpr int kCalRegCount = 70;  // parameter registers 0 .. 69: calibration data
constexpr int kRegParamsStored = 56;  // written with 1 after the parameter block
constexpr int kDescriptionEnd = 3;  // end code appended to the description

struct t_reg_block {
  int start;
  int count;
  bool operator==(const t_reg_block&) const = default;
};

// The write requests of the parameter block, in order, ending with register 56:
// 1000..1122 (with calibration) or 1070..1122 (parameters only); 1123..1126 when the serial
// number is written; 1127..1000+N-1 when N > 127; 56.
std::vector<t_reg_block> param_write_blocks(int n_regs, bool with_cal, bool write_serial);
// Cuts count registers from start into requests of at most chunk.
std::vector<t_reg_block> split_blocks(int start, int count, int chunk);

// The description as it is stored in the device: ISO 8859-1, line breaks as CR LF, at most
// 1999 characters. Characters a reader would take for the end of the text or that the device
// cannot hold are replaced (tab: blank, u with diaeresis: "ue", others: "?").
QByteArray description_bytes(const QString& text);
// Packs the description plus the end code 3 into registers 2000 onward of the image (first
// character in the high byte; an odd count leaves a low byte of 0). Returns the register count.
int pack_description(const QString& text, reg_image& img);

// Output mode set by the device's jumpers, from register 26 of chk_regs: 1 voltage, 0 current.
int device_aout_mode();

// Asks (texts 26, 27, 28) when the device's serial number (chk_regs 1123..1126) differs from
// that of the parameter set (dev_regs); true when equal or confirmed.
bool confirm_serial_overwrite();

// How the register writes of one programming ended.
struct t_write_report {
  bool ok = true;
  int requests_done = 0;  // write requests the device accepted before the failure (all on ok)
  t_reg_block failed{};  // the request that failed (when !ok)
};

// The register writes of one programming over the open port of `port`: the parameter block requests,
// then (when common_setup.comment_chg is set, after a pause of 100 ms) the description in
// requests of 30. Register 56 is set to 1 in dev_regs and sent. The first failing request ends
// it. When the description is not completely in the device, comment_chg stays set so that the
// next programming sends it again.
t_write_report write_param_regs(TModbSerial& port, bool with_cal);

// The step a write request belongs to, as the failure message names it ("Parameterblock
// (Register 1070 bis 1122)", "Seriennummer (...)", "Speicherbefehl (Register 56)", "Beschreibung").
QString write_step_text(const t_reg_block& request);

enum class program_outcome {
  busy,  // a polling cycle is running
  declined,  // text 24 not confirmed
  no_port,  // text 78
  no_answer,  // text 73
  unknown_device,  // the device's identification is not known: nothing written
  wrong_model,  // the device is another model than the set in the window: nothing written
  bad_firmware,  // the device's firmware is not supported: nothing written
  jumper,  // text 25
  serial_kept,  // serial-number question declined
  write_failed,  // text 30: the first write request failed
  partly_written,  // a later write request failed: the device may be partly programmed
  ok  // text 29
};

// Whether the set of model set_dev_mode may be written into the device whose identification
// block (registers 0..4) is in chk: outcome ok, or the refusal and its message.
struct t_model_refusal {
  program_outcome outcome;
  QString text;
};
t_model_refusal check_set_model(const reg_image& chk, int set_dev_mode);

// The whole programming with its questions and messages; with_cal also writes the calibration
// data (parameter registers 0..69). Before anything is written the device's identification and
// output stage (registers 0..26) and serial number are read back; a device of another model, an
// unknown device or unsupported firmware is refused with nothing written. Every message and
// question shows with the port closed (it is opened again for the writes).
program_outcome program_device(bool with_cal);

}  // namespace kvl
