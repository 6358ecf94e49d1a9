#pragma once
// The log of on-line values: one row per polling cycle, as the command-line monitor and the
// trend window write it. The values are those the on-line pages show after the cycle, so a log
// says what a user would have read on the screen at that time.
//
// File format: a header line, then one line per cycle, cells separated by the export's list
// separator (";" where the decimal separator is ",", else ",") and quoted as the export quotes
// them, UTF-8, lines ending in LF:
//
//   time;measured;unit;output;output_unit;alarm1;alarm2;alarm3;alarm4;errors;error_memory;status
//   2026-12-13T11:36:14.250+01:00;23,4;°C;7,744;mA;0;1;0;;;;
//
// time: ISO 8601 with milliseconds and the UTC offset, taken as the cycle began. alarm1..4: 1
// active, 0 not, empty when the device has no such alarm or the cycle got no values. errors,
// error_memory: the captions of the flags set, joined by " + ". status: empty when connected,
// else what the status bar said (why there are no values).
#include <QDateTime>
#include <QFile>
#include <QString>
#include <QStringList>
#include <array>
#include <map>
#include <optional>

#include "device/polling.h"

namespace kvl {

// What the on-line pages show, kept across cycles as the controls keep it: each cycle's named
// assignments (t_ui_update) applied in order.
struct t_online_state {
  std::map<QString, QString> texts;
  std::map<QString, bool> checked;
  std::map<QString, bool> red;
  std::map<QString, bool> visible;
  void apply(const t_ui_update& u);
  // The text last assigned to a control, empty when none.
  QString text(const QString& name) const;
  // A control is shown unless an assignment hid it.
  bool shown(const QString& name) const;
};

// A message on one line: its lines trimmed and joined by " - ", empty lines dropped.
QString one_line_text(const QString& msg);

// One cycle as it is logged.
struct t_online_record {
  QDateTime time;
  bool connected = false;  // the cycle read the device: the values below are its values
  QString measured;  // as the on-line page shows it (the no-value text for a broken sensor)
  QString unit;
  QString output;
  QString output_unit;
  std::array<std::optional<bool>, 4> alarms;  // empty: no such alarm, or no values
  QStringList errors;  // captions of the current error flags set
  QStringList error_memory;  // captions of the error memory flags set
  QString status;  // empty when connected
};

// The record of a cycle that began at `time`. A cycle that did not run because the window is
// off-line gives a record with the off-line status; values come only from a connected cycle.
// `model` picks the error flags the model has (model_index()).
t_online_record online_record(const QDateTime& time, const t_poll_cycle& c, const t_online_state& s, int model);

// The time stamp of a row: ISO 8601 with milliseconds and the local UTC offset.
QString online_log_time(const QDateTime& time);
// The column names, in order.
QStringList online_log_columns();
// The header line and a data line, without line end.
QString online_log_header(QChar sep);
QString online_log_row(const t_online_record& r, QChar sep);

// A log file written row by row. Every row reaches the file before append returns, so a crash
// or a pulled plug loses at most the row under way. A row that cannot be written completely
// (disk full, the medium gone) is taken back, so the file ends with the last complete row; the
// file is then closed and stays as it is. A file removed while it is written (its folder deleted
// or moved away) ends the logging too: the rows would go nowhere.
class t_online_log_file {
 public:
  enum class fault { none, create, write, removed };

  // Creates the file (an existing one is emptied) and writes the header line (none when empty).
  // False when the file cannot be created or the header not written (a file made here is
  // removed again; one that was there before is left as it is).
  bool open(const QString& path, const QString& header);
  // Appends a data line. False (and the file closed) when it could not be written.
  bool append(const QString& row);
  void close();

  bool is_open() const { return file_.isOpen(); }
  QString path() const { return path_; }
  int rows() const { return rows_; }  // data lines written since open
  fault last_fault() const { return fault_; }
  // The system's words for the last failure (empty when none).
  QString error_text() const { return error_; }

 private:
  bool write_line(const QString& line);
  bool fail(fault f, const QString& text);

  QFile file_;
  QString path_;
  int rows_ = 0;
  fault fault_ = fault::none;
  QString error_;
};

}  // namespace kvl
