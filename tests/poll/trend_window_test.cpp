// The trend window fed by the main window's polling (offscreen, cycles run by calling the
// timer's handler) against the simulator: the chart follows the values the on-line page shows,
// the alarm limits of the device are drawn, a recording writes one row per cycle in the
// command-line monitor's format, and a log file that goes away ends the recording with a
// message instead of losing rows unseen.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QChart>
#include <QCheckBox>
#include <QDateTimeAxis>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPushButton>
#include <QTest>
#include <QValueAxis>
#include <memory>

#include "core/common_data.h"
#include "core/conversions.h"
#include "core/device_model.h"
#include "device/online_log.h"
#include "device/polling.h"
#include "modbus/serial_io.h"
#include "storage/export_file.h"
#include "test_env.h"
#include "ui/file_dialogs.h"
#include "ui/main_form.h"
#include "ui/trend_window.h"
#include "window_sim_fixture.h"

namespace kvl {
namespace {

class TrendWindow : public test::MainWindowSimTest {
 protected:
  void SetUp() override {
    test::ensure_test_app("kvl_test_poll");
    apply_visual_style(QStringLiteral("Windows"));
    MainWindowSimTest::SetUp();
    if (HasFatalFailure()) return;
    form_->Timer1()->stop();  // the cycles are run by the test
  }
  void TearDown() override {
    set_pick_hook({});
    MainWindowSimTest::TearDown();
  }

  // The simulator on COM5 with this device (input held still), the window on-line, one cycle
  // run (the device's set taken over), and the trend window opened from the menu.
  void connect_and_open(const std::string& device, const std::vector<std::string>& commands = {}) {
    ASSERT_TRUE(start_window_sim({device}));
    sim_.command("input 1 500");
    for (const std::string& c : commands) ASSERT_TRUE(sim_.ok(c)) << c;
    common_setup.com_num = kCom;
    form_->cmb_com_numEnter();
    off()->setChecked(false);
    form_->chk_off_lineClick();
    form_->Timer1()->stop();
    cycle();
    ASSERT_EQ(panel(0), "    Verbunden");
    QAction* item = form_->ctl<QAction>(QStringLiteral("menm_trend"));
    ASSERT_TRUE(item);
    EXPECT_EQ(item->text(), "Trend...");
    item->trigger();
    trend_ = form_->trend_window;
    ASSERT_TRUE(trend_);
    ASSERT_TRUE(trend_->isVisible());
    EXPECT_EQ(trend_->windowTitle(), "Trend der Online-Werte");
    EXPECT_EQ(trend_->cmd_trend_record->text(), "Aufzeichnung starten");
  }
  void cycle() { form_->Timer1Timer(); }
  QCheckBox* off() const { return form_->ctl<QCheckBox>(QStringLiteral("chk_off_line")); }

  // Starts a recording as a user does: the button clicked, the file named in the save dialog.
  void start_recording(const QString& path) {
    set_pick_hook([path](const t_pick_request& r) {
      EXPECT_EQ(r.kind, pick_kind::save);
      EXPECT_EQ(r.default_ext, "csv");
      return path;
    });
    QTest::mouseClick(trend_->cmd_trend_record, Qt::LeftButton);
    ASSERT_TRUE(trend_->recording());
    ASSERT_EQ(trend_->cmd_trend_record->text(), "Aufzeichnung stoppen");
  }

  static QStringList file_lines(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  }

  QPointer<Ttrend_window> trend_;
};

// Catches: a chart or log that misses cycles or takes stale values, values taken only while the
// on-line page is up, extra requests on the bus for the trend, units missing from the axes.
TEST_F(TrendWindow, EveryCycleIsAPointAndARowOfWhatThePageShows) {
  // The unit "bar " in P115..P118, first character in the low byte.
  ASSERT_NO_FATAL_FAILURE(connect_and_open("addr=1,model=QOR21", {"set 1 1115 24930 8306 8224 8224"}));
  ASSERT_EQ(label("xlbl_ol_meas_u"), "bar");
  ASSERT_TRUE(form_->select_page(QStringLiteral("tab_alarms")));  // no live values on this page
  const QString path = tmp_.filePath(QStringLiteral("trend.csv"));
  ASSERT_NO_FATAL_FAILURE(start_recording(path));

  sim_.clear_log();
  QStringList shown;
  for (int permille : {200, 350, 500, 650, 800}) {
    sim_.command("input 1 " + std::to_string(permille));
    cycle();
    shown << label("pnl_ol_meas");
  }
  // The trend reads nothing of its own: one block of live values per cycle.
  EXPECT_EQ(test::request_shapes(sim_), std::vector<test::req_shape>(5, {3, 0, 65}));
  EXPECT_EQ(shown.removeDuplicates(), 0) << "the input did not move: " << shown.join(' ').toStdString();

  QTest::mouseClick(trend_->cmd_trend_record, Qt::LeftButton);
  EXPECT_FALSE(trend_->recording());
  EXPECT_EQ(trend_->cmd_trend_record->text(), "Aufzeichnung starten");
  EXPECT_EQ(trend_->lbl_trend_status->text(), "Aufzeichnung beendet: " + path + ", 5 Zeilen");
  cycle();  // not recorded any more

  const QStringList lines = file_lines(path);
  ASSERT_EQ(lines.size(), 6) << lines.join('\n').toStdString();
  const QChar sep = export_list_separator();
  EXPECT_EQ(lines[0], online_log_header(sep));
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    const QStringList cells = lines[i + 1].split(sep);
    ASSERT_GE(cells.size(), 5);
    EXPECT_EQ(cells[1], shown[i]);
    EXPECT_EQ(cells[2], "bar");
    EXPECT_EQ(cells[4], "mA");
    EXPECT_TRUE(cells.back().isEmpty()) << "status of a connected cycle";
  }

  // The chart: the six cycles since it opened, the first five at the values shown.
  const auto meas = trend_->measured_series()->points();
  ASSERT_EQ(meas.size(), 6);
  for (int i = 0; i < 5; ++i) EXPECT_DOUBLE_EQ(meas[i].y(), *shown_number(shown[i])) << i;
  for (int i = 1; i < meas.size(); ++i) EXPECT_GE(meas[i].x(), meas[i - 1].x());
  EXPECT_EQ(trend_->output_series()->points().size(), 6);
  EXPECT_EQ(trend_->measured_axis()->titleText(), "Messwert [bar]");
  EXPECT_EQ(trend_->output_axis()->titleText(), "Ausgang [mA]");
  EXPECT_LE(trend_->measured_axis()->min(), *shown_number(shown[0]));
  EXPECT_GE(trend_->measured_axis()->max(), *shown_number(shown[4]));
  EXPECT_TRUE(answers_->shown().empty());
}

// Catches: alarm lines missing, drawn for alarms without function, or at the raw register value.
TEST_F(TrendWindow, LevelAlarmsOfTheDeviceAreHorizontalLines) {
  ASSERT_TRUE(start_window_sim({"addr=1,model=QOR21"}));
  // Alarm 1: MAX, working current, at 75,0 % of a range with one decimal; alarm 2 without function.
  ASSERT_TRUE(sim_.ok("set 1 1082 1"));
  ASSERT_TRUE(sim_.ok("set 1 1083 5"));
  for (int r : {1084, 1085, 1086}) ASSERT_TRUE(sim_.ok("set 1 " + std::to_string(r) + " 0"));
  ASSERT_TRUE(sim_.ok("set 1 1109 750"));
  common_setup.com_num = kCom;
  form_->cmb_com_numEnter();
  off()->setChecked(false);
  form_->chk_off_lineClick();
  form_->Timer1()->stop();
  form_->ctl<QAction>(QStringLiteral("menm_trend"))->trigger();
  trend_ = form_->trend_window;
  ASSERT_TRUE(trend_);
  cycle();
  cycle();
  ASSERT_EQ(panel(0), "    Verbunden");
  ASSERT_EQ(trend_->alarm_lines(), (std::vector<t_alarm_line>{{1, true, 75.0}}));
  int lines = 0;
  for (QAbstractSeries* s : trend_->chart()->series()) {
    if (s == trend_->measured_series() || s == trend_->output_series() || !s->isVisible()) continue;
    auto* l = static_cast<QLineSeries*>(s);
    ++lines;
    EXPECT_EQ(l->name(), "Alarm 1 (MAX)");
    ASSERT_EQ(l->count(), 2);
    EXPECT_DOUBLE_EQ(l->at(0).y(), 75.0);
    EXPECT_DOUBLE_EQ(l->at(1).y(), 75.0);
    EXPECT_LT(l->at(0).x(), l->at(1).x());
  }
  EXPECT_EQ(lines, 1);
  EXPECT_GE(trend_->measured_axis()->max(), 75.0);  // the limit is inside the chart
}

// Catches: an off-line window that stops logging (the log then hides the gap) or clears the chart.
TEST_F(TrendWindow, OffLineTicksAreLoggedWithTheirStatusAndTheChartStays) {
  ASSERT_NO_FATAL_FAILURE(connect_and_open("addr=1,model=QOR20"));
  const QString path = tmp_.filePath(QStringLiteral("offline.csv"));
  ASSERT_NO_FATAL_FAILURE(start_recording(path));
  cycle();
  off()->setChecked(true);
  form_->chk_off_lineClick();
  form_->Timer1()->stop();
  sim_.clear_log();
  cycle();
  cycle();
  EXPECT_TRUE(sim_.log().empty());
  EXPECT_EQ(trend_->measured_series()->count(), 1);  // the point from before stays
  EXPECT_EQ(trend_->points().size(), 3u);
  trend_->close();  // closing the window ends the recording
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(trend_);  // gone with its close
  const QStringList lines = file_lines(path);
  ASSERT_EQ(lines.size(), 4) << lines.join('\n').toStdString();
  EXPECT_TRUE(lines[1].endsWith(export_list_separator()));
  EXPECT_TRUE(lines[2].endsWith(export_list_separator() + QStringLiteral("Off-Line Modus"))) << lines[2].toStdString();
  EXPECT_TRUE(lines[3].endsWith(QStringLiteral("Off-Line Modus")));
}

// Catches: rows written on into a deleted file without a word, a crash, or a recording that
// cannot be started again afterwards.
TEST_F(TrendWindow, LogFolderRemovedWhileRecordingStopsWithAMessage) {
  ASSERT_NO_FATAL_FAILURE(connect_and_open("addr=1,model=QOR21"));
  const QString dir = tmp_.filePath(QStringLiteral("logs"));
  ASSERT_TRUE(QDir().mkpath(dir));
  ASSERT_NO_FATAL_FAILURE(start_recording(dir + QStringLiteral("/a.csv")));
  cycle();
  cycle();
  ASSERT_TRUE(QDir(dir).removeRecursively());
  answers_->clear();
  cycle();
  EXPECT_FALSE(trend_->recording());
  EXPECT_EQ(trend_->cmd_trend_record->text(), "Aufzeichnung starten");
  QApplication::processEvents();  // the message comes after the polling tick
  ASSERT_EQ(answers_->shown().size(), 1u);
  EXPECT_EQ(answers_->shown()[0].message,
            "Die Aufzeichnung wurde beendet: die Datei " + dir +
                "/a.csv ist nicht mehr vorhanden (gelöscht, oder ihr Ordner wurde entfernt). 2 Zeilen waren "
                "aufgezeichnet.");
  cycle();  // polling and the chart go on
  EXPECT_EQ(trend_->points().size(), 4u);

  // A file in a folder that does not exist: told at once, nothing recorded.
  answers_->clear();
  set_pick_hook([&](const t_pick_request&) { return dir + QStringLiteral("/b.csv"); });
  QTest::mouseClick(trend_->cmd_trend_record, Qt::LeftButton);
  EXPECT_FALSE(trend_->recording());
  EXPECT_EQ(trend_->cmd_trend_record->text(), "Aufzeichnung starten");
  ASSERT_EQ(answers_->shown().size(), 1u);
  EXPECT_TRUE(answers_->shown()[0].message.startsWith("Die Datei " + dir + "/b.csv kann nicht angelegt werden: "));

  ASSERT_TRUE(QDir().mkpath(dir));
  ASSERT_NO_FATAL_FAILURE(start_recording(dir + QStringLiteral("/c.csv")));
  cycle();
  EXPECT_EQ(trend_->log().rows(), 1);
}

// Catches: rows lost (or a half row left) when the program ends while it records.
TEST_F(TrendWindow, ProgramEndEndsTheRecordingAndKeepsItsRows) {
  ASSERT_NO_FATAL_FAILURE(connect_and_open("addr=1,model=QOR20"));
  const QString path = tmp_.filePath(QStringLiteral("end.csv"));
  ASSERT_NO_FATAL_FAILURE(start_recording(path));
  cycle();
  cycle();
  cycle();
  form_.reset();  // the main window goes, and the trend window with it
  EXPECT_FALSE(trend_);
  const QStringList lines = file_lines(path);
  EXPECT_EQ(lines.size(), 4) << lines.join('\n').toStdString();
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_TRUE(f.readAll().endsWith('\n'));
}

}  // namespace
}  // namespace kvl
