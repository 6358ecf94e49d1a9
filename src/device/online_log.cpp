/*
 * Turns the state of the on-line pages into log records and writes them to a file line by line.
 * t_online_state replays each cycle's t_ui_update so that it holds what the controls would show.
 * online_record reads that state after a cycle, and online_log_row formats the record with the
 * export's quoting. t_online_log_file writes unbuffered and checks before each line that the file
 * still has a name. On any failure it records the fault, cuts the file back to the last complete
 * line and closes it.
 */
#include "device/online_log.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include <QFileInfo>

#include "core/device_model.h"
#include "storage/export_file.h"
#include "texts/text_table.h"

namespace kvl {

void t_online_state::apply(const t_ui_update& u) {
  // A later assignment to the same name overwrites an earlier one, both within one update and
  // across cycles.
  for (const auto& [n, t] : u.texts) texts[n] = t;
  for (const auto& [n, on] : u.checked) checked[n] = on;
  for (const auto& [n, on] : u.red) red[n] = on;
  for (const auto& [n, on] : u.visible) visible[n] = on;
}

QString t_online_state::text(const QString& name) const {
  const auto it = texts.find(name);
  return it == texts.end() ? QString() : it->second;
}

bool t_online_state::shown(const QString& name) const {
  const auto it = visible.find(name);
  // A missing entry means shown; only an explicit false hides a control.
  return it == visible.end() || it->second;
}

QString one_line_text(const QString& msg) {
  QString t = msg;
  // CR LF and lone CR both become LF before splitting, so every line-break style gives the same
  // parts: "No answer\r\n  COM3 " gives "No answer - COM3".
  t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  QStringList parts;
  for (const QString& p : t.split(QLatin1Char('\n'))) {
    const QString s = p.trimmed();
    if (!s.isEmpty()) parts << s;
  }
  return parts.join(QStringLiteral(" - "));
}

namespace {

// The captions of the error flags checked on the status page: suffix "a" current, "m" memory.
QStringList error_captions(const t_online_state& s, const char* suffix, int model) {
  QStringList out;
  for (const t_err_flag& row : err_flag_tab) {
    // Flags the model lacks (bit below 0) get no caption, matching the checkboxes that
    // update_online_values assigns.
    if (err_flag_bit(row, model) < 0) continue;
    const QString stem = QString::fromLatin1(row.stem);
    const auto it = s.checked.find(QStringLiteral("chk_%1_%2").arg(stem, QString::fromLatin1(suffix)));
    // A flag counts as set only when its checkbox was assigned and assigned true.
    if (it != s.checked.end() && it->second)
      out << one_line_text(control_text(QStringLiteral("lbl_") + stem, text_role::caption, kWinMain));
  }
  return out;
}

}  // namespace

t_online_record online_record(const QDateTime& time, const t_poll_cycle& c, const t_online_state& s, int model) {
  t_online_record r;
  r.time = time;
  r.unit = s.text(QStringLiteral("xlbl_ol_meas_u"));
  r.output_unit = s.text(QStringLiteral("xlbl_ol_out_u"));
  // Because ran is checked first, the outcome of a cycle that did not run is never read.
  r.connected = c.ran && c.outcome == poll_outcome::connected;
  if (!c.ran) {
    r.status = msg_text(kMsgOffLine);
    return r;
  }
  if (!r.connected) {
    // The second panel carries the reason when it has text; otherwise the first panel's text is
    // used.
    r.status = one_line_text(c.report.panel1.isEmpty() ? c.report.panel0 : c.report.panel1);
    return r;
  }
  r.measured = s.text(QStringLiteral("pnl_ol_meas"));
  r.output = s.text(QStringLiteral("pnl_ol_out"));
  for (int k = 0; k < 4; ++k) {
    const QString p = QStringLiteral("pnl_ol_al%1").arg(k + 1);
    // A hidden alarm panel, which the model does not have, stays an empty optional and is logged
    // as an empty cell.
    if (!s.shown(p)) continue;
    const auto it = s.red.find(p);
    // An alarm panel that never received a red assignment counts as inactive.
    r.alarms[static_cast<size_t>(k)] = it != s.red.end() && it->second;
  }
  r.errors = error_captions(s, "a", model);
  r.error_memory = error_captions(s, "m", model);
  return r;
}

QString online_log_time(const QDateTime& time) {
  // Converting to a fixed offset equal to the current one keeps the clock time and makes the ISO
  // text end with that offset.
  return time.toOffsetFromUtc(time.offsetFromUtc()).toString(Qt::ISODateWithMs);
}

QStringList online_log_columns() {
  return {QStringLiteral("time"),   QStringLiteral("measured"),     QStringLiteral("unit"),
          QStringLiteral("output"), QStringLiteral("output_unit"),  QStringLiteral("alarm1"),
          QStringLiteral("alarm2"), QStringLiteral("alarm3"),       QStringLiteral("alarm4"),
          QStringLiteral("errors"), QStringLiteral("error_memory"), QStringLiteral("status")};
}

QString online_log_header(QChar sep) { return online_log_columns().join(sep); }

QString online_log_row(const t_online_record& r, QChar sep) {
  QStringList cells{online_log_time(r.time), r.measured, r.unit, r.output, r.output_unit};
  for (const std::optional<bool>& a : r.alarms)
    cells << (a ? (*a ? QStringLiteral("1") : QStringLiteral("0")) : QString());
  cells << r.errors.join(QStringLiteral(" + ")) << r.error_memory.join(QStringLiteral(" + ")) << r.status;
  // Every cell is quoted the way the export quotes it, so a separator inside a caption or a status
  // cannot split the cell.
  for (QString& cell : cells) cell = export_cell(cell, sep);
  return cells.join(sep);
}

// ---------------------------------------------------------------------------------------------

bool t_online_log_file::fail(fault f, const QString& text) {
  fault_ = f;
  error_ = text;
  file_.close();
  return false;
}

bool t_online_log_file::write_line(const QString& line) {
  // Unlinked (its folder removed or the file deleted): what follows would be lost unseen.
  struct stat st {};
  // An st_nlink of 0 means the open file has no name left; writes would still succeed but could
  // never be found.
  if (::fstat(file_.handle(), &st) != 0 || st.st_nlink == 0)
    return fail(fault::removed, QString::fromLocal8Bit(std::strerror(ENOENT)));
  // The size before the write is kept so that a partial write can be cut back to it.
  const qint64 before = file_.size();
  const QByteArray bytes = line.toUtf8() + '\n';
  if (file_.write(bytes) == bytes.size()) return true;
  const QString why = file_.errorString();
  // Resizing drops a partly written line, so the file ends with its last complete line.
  file_.resize(before);  // no half line at the end
  return fail(fault::write, why);
}

bool t_online_log_file::open(const QString& path, const QString& header) {
  close();
  path_ = path;
  rows_ = 0;
  fault_ = fault::none;
  error_.clear();
  file_.setFileName(path);
  // A dangling link reports false from exists() but was still there before, so it counts as
  // existing and is not removed.
  const bool existed = QFileInfo::exists(path) || QFileInfo(path).isSymLink();
  // Unbuffered: each line goes to the system as it is written, and a failure is seen at once.
  if (!file_.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
    return fail(fault::create, file_.errorString());
  if (header.isEmpty() || write_line(header)) return true;
  const fault f = fault_;
  // Only a file made here goes again; what was there before (a device, a link) stays.
  if (!existed) QFile::remove(path);
  // A header that could not be written is reported as a failed create; a removed file keeps its
  // own fault.
  fault_ = f == fault::write ? fault::create : f;
  return false;
}

bool t_online_log_file::append(const QString& row) {
  // After a failure the file is closed, so later appends return false and leave the file alone.
  if (!file_.isOpen()) return false;
  if (!write_line(row)) return false;
  // Only data lines are counted, because open writes the header through write_line directly.
  ++rows_;
  return true;
}

void t_online_log_file::close() {
  if (file_.isOpen()) file_.close();
}

}  // namespace kvl
