#pragma once
// Programming a device: the read-back checks (output jumpers, serial number), the register
// writes of both variants, the description text, and the whole operation with its messages.
#include <QString>
#include <vector>

#include "core/common_data.h"

namespace kvl {

constexpr int kTextWriteChunk = 30;      // description registers per write request
constexpr int kCalRegCount = 70;         // parameter registers 0 .. 69: calibration data
constexpr int kRegParamsStored = 56;     // written with 1 after the parameter block
constexpr int kMaxDescriptionChars = 2 * 1000 - 1;  // 1000 registers, one byte for the end code
constexpr int kDescriptionEnd = 3;       // end code appended to the description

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

// The register writes of one programming over the open port: the parameter block requests,
// then (when common_setup.comment_chg is set) the description in requests of 30. Register 56 is
// set to 1 in dev_regs and sent. The first failing request ends it with false. When the
// description failed, comment_chg stays set so that the next programming sends it again.
bool write_param_regs(bool with_cal);

enum class program_outcome {
  busy,           // a polling cycle is running
  declined,       // text 24 not confirmed
  no_port,        // text 78
  no_answer,      // text 73
  jumper,         // text 25
  serial_kept,    // serial-number question declined
  write_failed,   // text 30
  ok              // text 29
};

// The whole programming with its questions and messages; with_cal also writes the calibration
// data (parameter registers 0..69). The port stays open for the next polling cycle.
program_outcome program_device(bool with_cal);

}  // namespace kvl
