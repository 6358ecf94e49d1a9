#pragma once
// The traffic monitor's rows as a user reads them: the time of day, the direction, the bytes in
// hex, what the frame says and how the exchange ended, in the program's texts. The window shows
// them in its table and writes them as lines of its saved text.
#include <QString>
#include <QStringList>

#include "modbus/traffic.h"

namespace kvl {

struct traffic_row {
  QString time;  // "hh:mm:ss.zzz", local time
  QString direction;  // "→ Anfrage", "← Antwort"; "←" for discarded bytes
  QString hex;  // the bytes; "…" after them when only the first were kept
  QString summary;  // "Adr. 1, Fkt. 3, Reg. 0, Anz. 65" and the like; empty when nothing came
  QString result;  // answer and discarded rows: how it ended; empty for a request
  traffic_class cls = traffic_class::none;
};

traffic_row traffic_row_of(const traffic_entry& e);

// The name of a class of outcome, as the result column and the counters show it.
QString traffic_class_text(traffic_class c);
// The column titles, in the order of the row's fields.
QStringList traffic_column_titles();
// A row as one line of the saved text: the fields separated by tabs.
QString traffic_line(const traffic_row& r);
// The counters in one line: "ok: 12   Zeitüberschreitung: 1   ...", classes without a count
// left out except ok, time-out and CRC error, which are always shown.
QString traffic_counts_text(const traffic_counts& n);

}  // namespace kvl
