#pragma once
// The settings of the bus scan: which addresses are asked, how long each one gets to answer and
// how long the walk rests between two addresses. The defaults are the classic walk (1 to 247,
// the port's own answer time-out, 200 ms pause); a technician who knows the bus can narrow the
// range and shorten the waits.
//
// They live in field 12 of the settings payload (settings.h), a field older versions write empty
// and ignore, as "from,to,timeout,pause". Defaults are written as an empty field, so the settings
// of a user who never changed them keep the old layout byte for byte.
#include <QString>
#include <optional>

namespace kvl {

constexpr int kScanAddrMin = 1;
constexpr int kScanAddrMax = 247;
constexpr int kScanTimeoutMsMax = 10000;  // 0: the port's own time-out for each request
constexpr int kScanPauseMsMax = 10000;
constexpr int kScanDefaultPauseMs = 200;

struct t_scan_settings {
  int from = kScanAddrMin;
  int to = kScanAddrMax;
  int timeout_ms = 0;  // answer time-out of each request; 0: the port's own
  int pause_ms = kScanDefaultPauseMs;
  bool operator==(const t_scan_settings&) const = default;
};

// What is wrong with the settings, in plain words for the command line; empty when they are
// usable (addresses 1..247 with from <= to, time-out 0..10000, pause 0..10000).
QString scan_settings_problem(const t_scan_settings& s);

// The settings field: empty for the defaults, else "from,to,timeout,pause".
QString scan_settings_field(const t_scan_settings& s);
// The settings a field holds; the defaults for an empty field, a damaged one or values out of
// range (a hand-edited file must not leave the dialog with a walk that cannot run).
t_scan_settings scan_settings_of(const QString& field);

// The scan settings the program holds (read and written with the other settings).
extern t_scan_settings scan_setup;

}  // namespace kvl
