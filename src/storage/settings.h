#pragma once
// The program settings file "\Korvalis_8.cfg" in the work directory.
//
// Payload: com_num | mod_addr | dev_mode | aout_mode | pass_1 | pass_2 | and seven more fields
// that older versions write empty and ignore. Passwords are stored scrambled (each code XOR 5).
//
// Plain scrambling cannot store every password: "y" becomes the field separator "|", U+001F
// becomes the end marker 0x1A of the container, and characters above U+00FF do not fit a
// byte. Such passwords are written in an escaped form, announced by the text "esc" in field 7
// (a field the old layout always leaves empty): in both password fields every scrambled
// character "|", 0x1A, "%" or above U+00FF is then written as "%" and four hex digits of its
// 16-bit code. Passwords without such characters are written exactly in the old layout.
//
// Fields 8 to 11 hold the network ports (net_settings.h). While a network port is selected,
// field 1 is 0, which older versions read as "no port". Field 12 holds the bus scan's settings
// (scan_settings.h).
#include <QString>

#include "core/common_data.h"
#include "storage/net_settings.h"
#include "storage/scan_settings.h"

namespace kvl {

inline const QString kSettingsFile = QStringLiteral("\\Korvalis_8.cfg");
inline const QString kDefaultPass2 = QStringLiteral("9387");
// Field 7 of a settings payload whose password fields are escaped.
inline const QString kPassEscapeMarker = QStringLiteral("esc");

// XOR 5 on every 16-bit character code; applying it twice gives the text back.
QString scramble_pass(const QString& text);

// The settings payload of a record and a network port table (pure; used by save_settings).
// setup.com_num may be a network port number of `net`: field 1 is then 0 and field 8 names it.
QString settings_payload(const t_common_setup& setup, const t_net_setup& net = {}, const t_scan_settings& scan = {});
// Fills com_num, mod_addr, dev_mode, aout_mode, pass_1 and pass_2 of a record from a settings
// payload, with the defaults and bounds for missing or impossible values (pure; used by
// load_settings). An invalid model mask becomes model 8 (0x100). With `net`, the network part
// is read too (net_setup_of), and a selected network port becomes com_num; without it, the
// network fields are ignored as older versions ignore them. With `scan`, the scan settings are
// read too (the defaults when field 12 is empty or damaged).
void apply_settings_payload(QString payload, t_common_setup& setup, t_net_setup* net = nullptr,
                            t_scan_settings* scan = nullptr);

// Reads the settings file into common_setup, modb_serial's network port table and time-outs and
// scan_setup (defaults when missing or damaged), then puts the family's default parameter set into the
// register images.
void load_settings();
// Writes common_setup's settings, modb_serial's network port table and time-outs and scan_setup to the work
// directory; failures are reported by the file layer.
bool save_settings();

}  // namespace kvl
