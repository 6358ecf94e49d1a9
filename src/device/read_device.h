#pragma once
// Reading a device: the identification check with its window effects, the parameter block and
// description reads, and the whole read operation with its messages.
#include <QString>

#include "core/common_data.h"

namespace kvl {

class TModbSerial;
struct t_param_set;

// Largest function-3 request for the parameter block / for the description text.
constexpr int kParamReadChunk = 125;
constexpr int kTextReadChunk = 62;
constexpr int kTextRegCount = 1000;  // description registers 2000 .. 2999
constexpr int kIdentRegCount = 65;  // identification and measurement block 0 .. 64

// ---------------------------------------------------------------------------
// Description text (two characters per register, high byte first, ISO 8859-1)

// True when the code (0..255) is not a text character: text characters are 10, 13 and 32..250.
bool is_text_end_char(int code);
// True when any byte of registers start .. start + count - 1 of the image ends the text.
bool text_block_end(const reg_image& img, int start, int count);
bool text_block_end(int start, int count);  // on dev_regs
// The description held in registers 2000 .. 2999 of the image, up to the first end byte.
QString decode_description(const reg_image& img);

// ---------------------------------------------------------------------------
// Identification

// Writes the firmware version (x 100) into pnl_fw_version, e.g. 405 -> "4.05".
void show_fw_version(int fw);
// Serial and tag number of dev_regs (source 0) or ol_regs (source 1) into pnl_ser_num and
// pnl_tag_num; the firmware version of ol_regs[4] into pnl_fw_version.
void show_dev_ident(int source);

// Identification check on the block just read into ol_regs: 0 accepted, 1 device not recognised
// (status panel 1: text 17), 2 firmware not supported (panel 1: text 18, the version is shown).
// On 0 panel 1 is cleared; when the model or output mode differ from the current ones both are
// stored, the window's model change runs and ol_params_read is cleared.
int check_device_model();

// ---------------------------------------------------------------------------
// Reads

// Reads the parameter block of the current model (N = 140 or 127, requests of at most 125) at
// common_setup.mod_addr over the open port of `port`.
//  to_online true: into ol_regs.
//  to_online false: the block and the description text (requests of 62 until a block holds an
//    end byte, at most 1000 registers) into dev_regs; then cfg_loaded, comment_str and
//    comment_chg follow. The set is taken over only when every request succeeded; after a
//    failure dev_regs and common_setup are as they were. The change snapshot compare_str is
//    left to the caller: it is taken once the window shows the set (see read_device).
// Returns true when every request succeeded.
bool read_param_regs(TModbSerial& port, bool to_online);

// How a read ended.
enum class read_outcome {
  declined,  // unsaved changes, the user declined
  busy,  // a polling cycle is running
  no_port,  // text 78
  no_answer,  // text 73
  unknown_device,  // status panel text 17
  bad_firmware,  // status panel text 18
  read_failed,  // text 75
  ok  // text 74
};

// The whole read of the device at the selected port and address, with its questions, messages,
// restore point and window refresh (through the device hooks). A device that a failed input
// calibration left without its sensor type is offered its type back (offer_sens_type_restore)
// before the window shows the set. The change snapshot compare_str
// is taken after the window's refresh (read_refresh), since filling the controls may normalise
// registers; a read followed by a read therefore never asks about unsaved changes. The port is
// closed before any message shows.
read_outcome read_device();

// The set of the device at the selected port and address, read for a comparison without taking
// it over: the requests, checks and error messages of read_device (polling stopped and
// restarted, the port closed before a message shows), but the program's set, the identification
// shown and the on-line image stay as they are, nothing is asked and no restore point is written.
// `out` gets the device's model, output mode, firmware version, parameter block and
// description when the result is ok.
read_outcome read_device_set(t_param_set& out);

}  // namespace kvl
