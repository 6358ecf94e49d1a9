/*
 * Turns one recorded traffic entry into the texts of a monitor row: local time, a direction arrow,
 * the kept bytes in hex, a decoded summary and the name of its outcome class. traffic_row_of is
 * the entry point and uses the local helpers with decode_frame and classify. traffic_line joins
 * the row's fields in the same order as traffic_column_titles, so the two must change together.
 * traffic_counts_text builds the counter line from per-class totals.
 */
#include "device/traffic_rows.h"

#include <QDateTime>

#include "core/message_ids.h"
#include "texts/text_table.h"

namespace kvl {

namespace {

// Discarded runs get only their byte count, taken from e.total rather than the kept size. Other
// entries are decoded under their framing, and the request flag tells decode_frame which
// direction's layout to expect.
QString summary_of(const traffic_entry& e) {
  if (e.kind == traffic_kind::discarded) return QStringLiteral("%1 %2").arg(e.total).arg(msg_text(kMsgTrafficBytes));
  const frame_summary s = decode_frame(e.framing, e.data(), e.kind == traffic_kind::request);
  if (s.addr < 0 || s.func < 0) return {};  // too little came to say anything: the bytes show it
  QString t =
      msg_text(kMsgTrafficAddrFunc).arg(s.addr).arg(s.func >= 0 ? QString::number(s.func) : QStringLiteral("?"));
  // Start and count are added only when both were decoded, so a frame cut off after the start
  // register shows address and function alone.
  if (s.start >= 0 && s.count >= 0) t += QStringLiteral(", ") + msg_text(kMsgTrafficRegs).arg(s.start).arg(s.count);
  if (s.byte_count >= 0) t += QStringLiteral(", %1 %2").arg(s.byte_count).arg(msg_text(kMsgTrafficBytes));
  // The exception code is appended only when the frame is flagged as an exception and its code
  // byte arrived.
  if (s.exception && s.exception_code >= 0)
    t += QStringLiteral(", ") + msg_text(kMsgTrafficExceptionCode).arg(s.exception_code);
  return t;
}

// Discarded, and any value outside the enum, fall through to the bare left arrow after the switch.
QString direction_of(traffic_kind k) {
  switch (k) {
    case traffic_kind::request:
      return QStringLiteral("→ ") + msg_text(kMsgTrafficRequest);
    case traffic_kind::answer:
      return QStringLiteral("← ") + msg_text(kMsgTrafficAnswer);
    case traffic_kind::discarded:
      break;
  }
  return QStringLiteral("←");
}

}  // namespace

// none, and any value not listed, yields an empty string, which leaves the result column blank.
QString traffic_class_text(traffic_class c) {
  switch (c) {
    case traffic_class::ok:
      return msg_text(kMsgTrafficOk);
    case traffic_class::timeout:
      return msg_text(kMsgTrafficTimeout);
    case traffic_class::crc_error:
      return msg_text(kMsgTrafficCrcError);
    case traffic_class::exception:
      return msg_text(kMsgTrafficException);
    case traffic_class::discarded:
      return msg_text(kMsgTrafficDiscarded);
    case traffic_class::port_lost:
      return msg_text(kMsgTrafficPortLost);
    case traffic_class::bad_frame:
      return msg_text(kMsgTrafficBadFrame);
    case traffic_class::not_sent:
      return msg_text(kMsgTrafficNotSent);
    case traffic_class::none:
      break;
  }
  return {};
}

traffic_row traffic_row_of(const traffic_entry& e) {
  traffic_row r;
  // wall_ms is read as milliseconds since the epoch and shown in local time to the millisecond.
  r.time = QDateTime::fromMSecsSinceEpoch(e.wall_ms).toString(QStringLiteral("hh:mm:ss.zzz"));
  r.direction = direction_of(e.kind);
  r.hex = QString::fromStdString(hex_bytes(e.data()));
  // total exceeds size when only the first bytes were kept, and the ellipsis marks the cut.
  if (e.total > e.size) r.hex += QStringLiteral(" …");
  r.summary = summary_of(e);
  // The class is kept beside its text so callers can use it without parsing the translated result.
  r.cls = classify(e);
  r.result = traffic_class_text(r.cls);
  return r;
}

QStringList traffic_column_titles() {
  return {msg_text(kMsgTrafficTime), msg_text(kMsgTrafficDirection), msg_text(kMsgTrafficBytes),
          msg_text(kMsgTrafficContent), msg_text(kMsgTrafficResult)};
}

QString traffic_line(const traffic_row& r) {
  return QStringList{r.time, r.direction, r.hex, r.summary, r.result}.join(QLatin1Char('\t'));
}

QString traffic_counts_text(const traffic_counts& n) {
  QStringList parts;
  // Walks the classes by index, which relies on traffic_class values running from 0 up to
  // kTrafficClasses - 1. With ok 12 and every other count 0, only the ok, time-out and CRC-error
  // entries appear, the last two with 0.
  for (int i = 0; i < kTrafficClasses; ++i) {
    const auto c = static_cast<traffic_class>(i);
    const bool always = c == traffic_class::ok || c == traffic_class::timeout || c == traffic_class::crc_error;
    if (n[c] == 0 && !always) continue;
    parts << QStringLiteral("%1: %2").arg(traffic_class_text(c)).arg(n[c]);
  }
  // Lost entries come after the classes and only when some were lost.
  if (n.lost_entries > 0) parts << msg_text(kMsgTrafficLost).arg(n.lost_entries);
  return parts.join(QStringLiteral("   "));
}

}  // namespace kvl
