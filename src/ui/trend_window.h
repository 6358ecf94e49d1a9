#pragma once
// The trend window ("Kommunikation" -> "Trend..."): the measured value and the output of the
// last minutes as curves over time, the level alarms of the device as horizontal lines, and the
// recording of every polling cycle into a CSV file (the format of the command-line monitor,
// device/online_log.h). The window takes its values from the cycles the main window polls
// anyway: it adds no traffic on the bus. What is drawn is decided by device/trend_data.h.
#include <QString>
#include <QWidget>
#include <deque>
#include <vector>

#include "device/online_log.h"
#include "device/trend_data.h"

class QChartView;
class QChart;
class QDateTimeAxis;
class QLabel;
class QLineSeries;
class QPushButton;
class QValueAxis;

namespace kvl {

class Ttrend_window : public QWidget {
  Q_OBJECT
 public:
  explicit Ttrend_window(QWidget* parent = nullptr);
  // A recording under way ends with the window; the rows written stay in the file.
  ~Ttrend_window() override;

  QChartView* cht_trend = nullptr;
  QPushButton* cmd_trend_record = nullptr;  // "Aufzeichnung starten" / "Aufzeichnung stoppen"
  QLabel* lbl_trend_status = nullptr;  // the file recorded into and its row count

  // One timer tick of the main window's polling: the point on the chart and, while recording,
  // the row in the file. `alarms` are the level alarms of the device's parameter block; they
  // replace the lines drawn when the cycle reached the device. A row that cannot be written
  // ends the recording, and the user is told why once the tick is over.
  void add_cycle(const t_online_record& r, const std::vector<t_alarm_line>& alarms);

  // Recording into a file chosen without a dialog. False (and the reason shown) when the file
  // cannot be created.
  bool start_recording(const QString& path);
  void stop_recording();
  bool recording() const { return log_.is_open(); }
  const t_online_log_file& log() const { return log_; }

  // What the chart holds (the last kTrendWindowMs) and the alarm lines drawn.
  const std::deque<t_trend_point>& points() const { return points_; }
  const std::vector<t_alarm_line>& alarm_lines() const { return alarms_; }
  QChart* chart() const;
  QValueAxis* measured_axis() const { return ax_meas_; }
  QValueAxis* output_axis() const { return ax_out_; }
  QDateTimeAxis* time_axis() const { return ax_time_; }
  QLineSeries* measured_series() const { return ser_meas_; }
  QLineSeries* output_series() const { return ser_out_; }

 public slots:
  // The record button: stops a recording, or asks for a new CSV file and records into it.
  void cmd_trend_recordClick();

 protected:
  void closeEvent(QCloseEvent* e) override;

 private:
  void set_texts();
  void show_status();
  void redraw();
  void write_row(const t_online_record& r);
  void tell_later(const QString& msg);

  QDateTimeAxis* ax_time_ = nullptr;
  QValueAxis* ax_meas_ = nullptr;
  QValueAxis* ax_out_ = nullptr;
  QLineSeries* ser_meas_ = nullptr;
  QLineSeries* ser_out_ = nullptr;
  std::vector<QLineSeries*> ser_alarms_;  // one per possible alarm, hidden when not drawn

  std::deque<t_trend_point> points_;
  std::vector<t_alarm_line> alarms_;
  QString unit_;
  QString output_unit_;
  t_online_log_file log_;
  QString last_path_;  // the file of the last recording, shown after it ended
  int last_rows_ = 0;
};

}  // namespace kvl
