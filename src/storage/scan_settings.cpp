/*
 * Holds the program's bus scan settings and converts them to and from field 12 of the settings
 * payload. scan_settings_problem is the single range check, used for command-line messages and for
 * rejecting a field that was read.
 */
#include "storage/scan_settings.h"

#include <QStringList>

namespace kvl {

t_scan_settings scan_setup;

QString scan_settings_problem(const t_scan_settings& s) {
  auto addr_ok = [](int a) { return a >= kScanAddrMin && a <= kScanAddrMax; };
  if (!addr_ok(s.from) || !addr_ok(s.to))
    return QStringLiteral("scan addresses must lie in %1..%2").arg(kScanAddrMin).arg(kScanAddrMax);
  if (s.to < s.from) return QStringLiteral("the last address %1 lies before the first %2").arg(s.to).arg(s.from);
  if (s.timeout_ms < 0 || s.timeout_ms > kScanTimeoutMsMax)
    return QStringLiteral("the time-out must lie in 0..%1 ms").arg(kScanTimeoutMsMax);
  if (s.pause_ms < 0 || s.pause_ms > kScanPauseMsMax)
    return QStringLiteral("the pause must lie in 0..%1 ms").arg(kScanPauseMsMax);
  return {};
}

QString scan_settings_field(const t_scan_settings& s) {
  // Defaults give an empty field, which keeps the old payload layout.
  if (s == t_scan_settings{}) return {};
  return QStringLiteral("%1,%2,%3,%4").arg(s.from).arg(s.to).arg(s.timeout_ms).arg(s.pause_ms);
}

t_scan_settings scan_settings_of(const QString& field) {
  const QStringList parts = field.split(QLatin1Char(','));
  // Anything other than exactly four parts, such as "1,10,0", gives the defaults.
  if (parts.size() != 4) return {};
  int v[4] = {};
  for (int i = 0; i < 4; ++i) {
    bool ok = false;
    v[i] = parts[i].trimmed().toInt(&ok, 10);
    if (!ok) return {};
  }
  const t_scan_settings s{v[0], v[1], v[2], v[3]};
  // A field that parses but breaks a bound, such as "10,5,0,200" with to before from, gives the
  // defaults as a whole.
  return scan_settings_problem(s).isEmpty() ? s : t_scan_settings{};
}

}  // namespace kvl
