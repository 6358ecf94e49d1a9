#pragma once
// Configuration files (*.vaq, *.qor, *.kyr) and the parameter block text that the
// configuration file, the restore files and the change snapshot share.
//
// Current format (payload of the checksummed container): the marker U+00FE, "|", the comment
// (every "|" turned into CR LF, plus one CR LF per three "|"), "|", firmware version x 100, "|",
// dev_mode, "|", aout_mode, seven empty fields, then the parameter block text.
// Legacy format (read only): see load_config_file.
#include <QString>
#include <cstdint>

namespace kvl {

// The parameter registers 0 .. N-1 of dev_regs (N of the current model) as signed decimal
// numbers, each followed by "|".
QString param_block_text();

// Stores the first N values (N of the model selected now) of a parameter block text into the
// parameter registers. When one of them is not a 32-bit integer text 77 is shown, false is
// returned and nothing is stored. Whatever follows the N-th value is ignored.
bool parse_param_block(const QString& text);

// The comment as the configuration file keeps it: every "|" becomes CR LF and one further
// CR LF follows for every three "|".
QString expand_comment(const QString& comment);

// Payload of the current format for the register image and common_setup as they are now.
QString config_payload();

// Writes the current set to a configuration file (atomically). True when written completely.
// A description holding characters the file cannot keep (above U+00FF) is refused with a message.
bool save_config_file(const QString& path);

// Reads a configuration file of the current or the legacy format. True when a parameter set
// was taken over.
bool load_config_file(const QString& path);

// Model bit of a legacy file from its variant flag, family flag and subtype code.
int legacy_dev_mode(std::int64_t variant, std::int64_t family, std::int64_t subtype);

// True when there are no unsaved parameter changes (compare_str empty or equal to the current
// parameter block) or the user accepts losing them (text 76).
bool confirm_discard_changes();

// The proposed file name of the save command: device type, "_", serial number, each made safe
// for a file name; empty when both are blank.
QString proposed_config_name(const QString& dev_type, const QString& ser_num);

}  // namespace kvl
