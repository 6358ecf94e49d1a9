/*
 * Draws the measured value and the output of each polling cycle as two line series over a time
 * axis, with up to kMaxAlarms dashed level-alarm lines on the measured scale, and writes each
 * cycle as a CSV row while a log file is open. add_cycle is the entry point: it updates the alarms
 * and units, adds the point through trend_append, writes the row and redraws the whole chart from
 * points_. Recording means log_.is_open(), and the status text and the record button follow it;
 * last_path_ and last_rows_ keep the last file for the status once recording ends. The window
 * deletes itself on close, and both closing and destruction close the file.
 */
#include "ui/trend_window.h"

#include <QChart>
#include <QChartView>
#include <QCloseEvent>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPen>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QValueAxis>

#include "core/user_messages.h"
#include "storage/export_file.h"
#include "texts/text_table.h"
#include "ui/file_dialogs.h"
#include "ui/window_setup.h"

namespace kvl {

namespace {

// The series pool has this many alarm lines; alarms past the fourth are not drawn.
constexpr int kMaxAlarms = 4;
const QColor kMeasColour(0, 90, 200);
const QColor kOutColour(0, 150, 60);
const QColor kAlarmColour(210, 0, 0);

// Example: unit "m" gives the message text followed by " [m]"; an empty unit gives the text alone.
QString axis_title(int msg, const QString& unit) {
  return unit.isEmpty() ? msg_text(msg) : QStringLiteral("%1 [%2]").arg(msg_text(msg), unit);
}

// The series is added to the chart here, because Qt Charts attaches an axis only to a series
// already in the chart.
QLineSeries* line(QChart* chart, const QColor& colour, Qt::PenStyle style, qreal width) {
  auto* s = new QLineSeries(chart);
  QPen pen(colour);
  pen.setWidthF(width);
  pen.setStyle(style);
  s->setPen(pen);
  chart->addSeries(s);
  return s;
}

}  // namespace

Ttrend_window::Ttrend_window(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName(QStringLiteral("trend_window"));
  setFont(program_font());
  // Closing deletes the window. closeEvent and the destructor both call stop_recording, and the
  // second call does nothing because the file is closed by then.
  setAttribute(Qt::WA_DeleteOnClose);

  auto* chart = new QChart;
  chart->setObjectName(QStringLiteral("chart_trend"));
  chart->legend()->setAlignment(Qt::AlignBottom);
  chart->setMargins(QMargins(6, 6, 6, 6));
  QFont small = program_font();
  small.setPixelSize(13);
  chart->legend()->setFont(small);

  // X values are milliseconds since the epoch, the same unit redraw gives the points.
  ax_time_ = new QDateTimeAxis(chart);
  ax_time_->setFormat(QStringLiteral("HH:mm:ss"));
  ax_time_->setTickCount(7);
  ax_meas_ = new QValueAxis(chart);
  ax_out_ = new QValueAxis(chart);
  for (QAbstractAxis* a : std::initializer_list<QAbstractAxis*>{ax_time_, ax_meas_, ax_out_}) {
    a->setLabelsFont(small);
    a->setTitleFont(small);
  }
  ax_meas_->setLabelsColor(kMeasColour);
  ax_meas_->setTitleBrush(kMeasColour);
  ax_out_->setLabelsColor(kOutColour);
  ax_out_->setTitleBrush(kOutColour);
  // The axes are added before any attachAxis call below, which needs them in the chart.
  chart->addAxis(ax_time_, Qt::AlignBottom);
  chart->addAxis(ax_meas_, Qt::AlignLeft);
  chart->addAxis(ax_out_, Qt::AlignRight);

  ser_meas_ = line(chart, kMeasColour, Qt::SolidLine, 2);
  ser_out_ = line(chart, kOutColour, Qt::SolidLine, 2);
  // Alarm lines use the measured axis, so a level lines up with the measured curve. They start
  // hidden until redraw has alarms for them.
  for (int k = 0; k < kMaxAlarms; ++k) ser_alarms_.push_back(line(chart, kAlarmColour, Qt::DashLine, 1.5));
  for (QLineSeries* s : ser_alarms_) {
    s->attachAxis(ax_time_);
    s->attachAxis(ax_meas_);
    s->setVisible(false);
  }
  ser_meas_->attachAxis(ax_time_);
  ser_meas_->attachAxis(ax_meas_);
  ser_out_->attachAxis(ax_time_);
  ser_out_->attachAxis(ax_out_);

  cht_trend = new QChartView(chart, this);
  cht_trend->setObjectName(QStringLiteral("cht_trend"));
  cht_trend->setRenderHint(QPainter::Antialiasing);
  cht_trend->setMinimumSize(560, 320);

  cmd_trend_record = make_named<QPushButton>(this, "cmd_trend_record");
  cmd_trend_record->setMinimumSize(200, 31);
  cmd_trend_record->setAutoDefault(false);
  lbl_trend_status = make_named<QLabel>(this, "lbl_trend_status");
  // Plain text, so a file path is shown as it is and never read as markup.
  lbl_trend_status->setTextFormat(Qt::PlainText);
  lbl_trend_status->setFrameShape(QFrame::Panel);
  lbl_trend_status->setFrameShadow(QFrame::Sunken);
  lbl_trend_status->setIndent(6);
  lbl_trend_status->setMinimumWidth(200);

  auto* bottom = new QHBoxLayout;
  bottom->addWidget(cmd_trend_record);
  bottom->addWidget(lbl_trend_status, 1);
  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(8, 8, 8, 8);
  lay->setSpacing(8);
  lay->addWidget(cht_trend, 1);
  lay->addLayout(bottom);

  connect(cmd_trend_record, &QPushButton::clicked, this, &Ttrend_window::cmd_trend_recordClick);

  resize(920, 580);
  // Needs the axes and series made above. redraw with no points sets the no-values title.
  set_texts();
  redraw();
  show_status();
}

Ttrend_window::~Ttrend_window() { stop_recording(); }

QChart* Ttrend_window::chart() const { return cht_trend->chart(); }

void Ttrend_window::set_texts() {
  setWindowTitle(msg_text(kMsgTrendCaption));
  ax_time_->setTitleText(msg_text(kMsgTrendTime));
  ax_meas_->setTitleText(axis_title(kMsgTrendMeasured, unit_));
  ax_out_->setTitleText(axis_title(kMsgTrendOutput, output_unit_));
  ser_meas_->setName(msg_text(kMsgTrendMeasured));
  ser_out_->setName(msg_text(kMsgTrendOutput));
  cmd_trend_record->setText(msg_text(recording() ? kMsgTrendStop : kMsgTrendStart));
}

void Ttrend_window::show_status() {
  QString text;
  if (recording())
    text = msg_text(kMsgTrendRecording).arg(QDir::toNativeSeparators(log_.path())).arg(log_.rows());
  else if (!last_path_.isEmpty())
    text = msg_text(kMsgTrendStopped).arg(QDir::toNativeSeparators(last_path_)).arg(last_rows_);
  else
    text = msg_text(kMsgTrendIdle);
  lbl_trend_status->setText(text);
  lbl_trend_status->setToolTip(text);
  cmd_trend_record->setText(msg_text(recording() ? kMsgTrendStop : kMsgTrendStart));
}

void Ttrend_window::redraw() {
  // A cycle without a measured value adds no point to that series, so its line runs straight from
  // the previous point to the next one.
  QList<QPointF> meas, out;
  std::vector<double> mv, ov, levels;
  for (const t_trend_point& p : points_) {
    if (p.measured) {
      meas.append(QPointF(static_cast<qreal>(p.ms), *p.measured));
      mv.push_back(*p.measured);
    }
    if (p.output) {
      out.append(QPointF(static_cast<qreal>(p.ms), *p.output));
      ov.push_back(*p.output);
    }
  }
  ser_meas_->replace(meas);
  ser_out_->replace(out);

  // The time range comes from the points and the current time, and the alarm lines below span
  // exactly that range.
  const t_time_range t = trend_time_range(points_, QDateTime::currentMSecsSinceEpoch());
  ax_time_->setRange(QDateTime::fromMSecsSinceEpoch(t.lo), QDateTime::fromMSecsSinceEpoch(t.hi));

  for (int k = 0; k < kMaxAlarms; ++k) {
    QLineSeries* s = ser_alarms_[static_cast<size_t>(k)];
    // Series beyond the current alarm count are hidden and emptied, so fewer alarms than last time
    // leave no stale lines.
    if (k >= static_cast<int>(alarms_.size())) {
      s->setVisible(false);
      s->clear();
      continue;
    }
    const t_alarm_line& a = alarms_[static_cast<size_t>(k)];
    levels.push_back(a.value);
    s->setName(msg_text(a.max ? kMsgTrendAlarmMax : kMsgTrendAlarmMin).arg(a.alarm));
    s->replace({QPointF(static_cast<qreal>(t.lo), a.value), QPointF(static_cast<qreal>(t.hi), a.value)});
    s->setVisible(true);
  }
  // Hidden series keep no entry in the legend.
  for (QLegendMarker* m : chart()->legend()->markers()) m->setVisible(m->series()->isVisible());

  // The measured range includes the alarm levels, so a level outside the measured values stays in
  // view. The output range covers output values only.
  const t_range rm = trend_value_range(mv, levels);
  ax_meas_->setRange(rm.lo, rm.hi);
  // applyNiceNumbers may widen the range to round tick values.
  ax_meas_->applyNiceNumbers();
  const t_range ro = trend_value_range(ov);
  ax_out_->setRange(ro.lo, ro.hi);
  ax_out_->applyNiceNumbers();
  ax_meas_->setTitleText(axis_title(kMsgTrendMeasured, unit_));
  ax_out_->setTitleText(axis_title(kMsgTrendOutput, output_unit_));
  // The title is shown only when neither series has a point.
  chart()->setTitle(meas.isEmpty() && out.isEmpty() ? msg_text(kMsgTrendNoValues) : QString());
}

void Ttrend_window::add_cycle(const t_online_record& r, const std::vector<t_alarm_line>& alarms) {
  // Alarms are replaced only on a cycle that reached the device, so a failed cycle keeps the last
  // lines. A connected cycle with no alarms clears them.
  if (r.connected) alarms_ = alarms;
  // An empty unit in the record keeps the unit already known, so a cycle without units does not
  // blank the axis titles.
  if (!r.unit.isEmpty()) unit_ = r.unit;
  if (!r.output_unit.isEmpty()) output_unit_ = r.output_unit;
  trend_append(points_, trend_point(r));
  write_row(r);
  redraw();
}

void Ttrend_window::write_row(const t_online_record& r) {
  if (!recording()) return;
  // Read before the append, so a failure reports the rows written before the failed one.
  const int rows = log_.rows();
  if (log_.append(online_log_row(r, export_list_separator()))) {
    show_status();
    return;
  }
  const QString file = QDir::toNativeSeparators(log_.path());
  last_path_ = log_.path();
  last_rows_ = rows;
  show_status();
  if (log_.last_fault() == t_online_log_file::fault::removed)
    tell_later(msg_text(kMsgTrendFileRemoved).arg(file).arg(rows));
  else
    tell_later(msg_text(kMsgTrendWriteFailed).arg(file, log_.error_text()).arg(rows));
}

void Ttrend_window::tell_later(const QString& msg) {
  // Not inside the polling tick: the message waits for the user while the polling goes on.
  QTimer::singleShot(0, this, [msg] { dlg_error(msg); });
}

bool Ttrend_window::start_recording(const QString& path) {
  // Stopping first closes any earlier file and sets last_path_ to it. On failure, the status then
  // shows that stopped file.
  stop_recording();
  if (!log_.open(path, online_log_header(export_list_separator()))) {
    show_status();
    dlg_error(msg_text(kMsgTrendCreateFailed).arg(QDir::toNativeSeparators(path), log_.error_text()));
    return false;
  }
  // A new recording is under way, so the stopped file is no longer shown.
  last_path_.clear();
  show_status();
  return true;
}

void Ttrend_window::stop_recording() {
  if (!log_.is_open()) return;
  last_path_ = log_.path();
  last_rows_ = log_.rows();
  log_.close();
  if (lbl_trend_status) show_status();
}

void Ttrend_window::cmd_trend_recordClick() {
  if (recording()) {
    stop_recording();
    return;
  }
  // The default file name uses the current local time in the form yyyyMMdd_HHmmss.
  const QString name =
      QStringLiteral("trend_") + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss"));
  const QString path =
      pick_new_file(msg_text(kMsgTrendSaveTitle), QStringLiteral("csv"), msg_text(kMsgTrendFilter), name);
  // An empty path means the dialog was cancelled, and nothing is recorded.
  if (path.isEmpty()) return;
  start_recording(path);
}

void Ttrend_window::closeEvent(QCloseEvent* e) {
  // The file is closed before the base handler, which deletes this window because of
  // WA_DeleteOnClose.
  stop_recording();
  QWidget::closeEvent(e);
}

}  // namespace kvl
