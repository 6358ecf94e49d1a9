// The log of on-line values and the trend chart's data, without a window or a device: what a
// polling cycle turns into as a CSV row, the log file when its disk fills up or its folder
// goes away, and what the chart draws (time and value axes, alarm lines).
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <csignal>

#include "core/common_data.h"
#include "core/conversions.h"
#include "core/device_model.h"
#include "device/online_log.h"
#include "device/trend_data.h"
#include "texts/text_table.h"

namespace kvl {
namespace {

class OnlineLog : public ::testing::Test {
 protected:
  void SetUp() override {
    init_texts();
    saved_sep_ = dec_sep;
    set_dec_sep(QLatin1Char(','));
    saved_mode_ = common_setup.dev_mode;
    common_setup.dev_mode = model_bit(m_vaq21);  // the captions of the window's model
  }
  void TearDown() override {
    set_dec_sep(saved_sep_);
    common_setup.dev_mode = saved_mode_;
  }
  QChar saved_sep_;
  int saved_mode_ = 0;
};

// The state the on-line pages show of a VAQ21 with a temperature sensor: three alarms (the
// fourth hidden), alarm 2 active, the cold-junction fault current and in the error memory.
t_online_state vaq_state() {
  t_online_state s;
  t_ui_update layout;
  layout.texts = {{QStringLiteral("xlbl_ol_meas_u"), QStringLiteral("°C")},
                  {QStringLiteral("xlbl_ol_out_u"), QStringLiteral("mA")}};
  layout.visible = {{QStringLiteral("pnl_ol_al4"), false}, {QStringLiteral("pnl_ol_al3"), true}};
  s.apply(layout);
  t_ui_update values;
  values.texts = {{QStringLiteral("pnl_ol_meas"), QStringLiteral("23,4")},
                  {QStringLiteral("pnl_ol_out"), QStringLiteral("7,744")}};
  values.red = {{QStringLiteral("pnl_ol_al1"), false},
                {QStringLiteral("pnl_ol_al2"), true},
                {QStringLiteral("pnl_ol_al3"), false},
                {QStringLiteral("pnl_ol_al4"), false}};
  values.checked = {{QStringLiteral("chk_dev_err_1_a"), true},
                    {QStringLiteral("chk_dev_err_1_m"), true},
                    {QStringLiteral("chk_int_err_1_m"), true},
                    {QStringLiteral("chk_dev_err_2_a"), false}};
  s.apply(values);
  return s;
}

t_poll_cycle cycle(bool ran, poll_outcome o, const QString& panel0 = {}, const QString& panel1 = {}) {
  t_poll_cycle c;
  c.ran = ran;
  c.outcome = o;
  c.report.panel0 = panel0;
  c.report.panel1 = panel1;
  return c;
}

const QDateTime kTime(QDate(2026, 12, 13), QTime(11, 36, 14, 250), Qt::OffsetFromUTC, 3600);

// Catches: a cycle without values that still logs the last values (a frozen reading looks like
// a stable signal), a status that breaks the row over two lines, the hidden fourth alarm logged
// as "not active", error captions of the wrong model, cells not quoted for the separator.
TEST_F(OnlineLog, EachKindOfCycleGivesItsRow) {
  struct row {
    const char* what;
    t_poll_cycle c;
    QChar sep;
    const char* want;
  };
  const row rows[] = {
      {"connected", cycle(true, poll_outcome::connected, u"Verbunden"_qs), QLatin1Char(';'),
       "2026-12-13T11:36:14.250+01:00;23,4;°C;7,744;mA;0;1;0;;mV-Messkreisüberwachung;"
       "mV-Messkreisüberwachung + Slave-Prozessor;"},
      {"connected, comma separator", cycle(true, poll_outcome::connected), QLatin1Char(','),
       "2026-12-13T11:36:14.250+01:00,\"23,4\",°C,\"7,744\",mA,0,1,0,,mV-Messkreisüberwachung,"
       "mV-Messkreisüberwachung + Slave-Prozessor,"},
      {"no answer", cycle(true, poll_outcome::no_answer, u"Verbindungsaufbau..."_qs, u"Keine Verbindung"_qs),
       QLatin1Char(';'), "2026-12-13T11:36:14.250+01:00;;°C;;mA;;;;;;;Keine Verbindung"},
      {"no port, reason over two lines", cycle(true, poll_outcome::no_port, u"Off-Line Modus"_qs, u"COM5\r\nbusy"_qs),
       QLatin1Char(';'), "2026-12-13T11:36:14.250+01:00;;°C;;mA;;;;;;;COM5 - busy"},
      {"wrong device, no panel 1", cycle(true, poll_outcome::wrong_device, u"Keine Verbindung"_qs), QLatin1Char(';'),
       "2026-12-13T11:36:14.250+01:00;;°C;;mA;;;;;;;Keine Verbindung"},
      {"window off-line, nothing polled", cycle(false, poll_outcome::no_port), QLatin1Char(';'),
       "2026-12-13T11:36:14.250+01:00;;°C;;mA;;;;;;;Off-Line Modus"},
  };
  const t_online_state s = vaq_state();
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    const t_online_record rec = online_record(kTime, r.c, s, m_vaq21);
    EXPECT_EQ(online_log_row(rec, r.sep), QString::fromUtf8(r.want));
  }
  EXPECT_EQ(online_log_header(QLatin1Char(';')),
            "time;measured;unit;output;output_unit;alarm1;alarm2;alarm3;alarm4;errors;error_memory;status");
}

// Catches: the captions of the VAQ rows used for a QOR (the same flag names another fault).
TEST_F(OnlineLog, ErrorCaptionsFollowTheModel) {
  t_online_state s;
  t_ui_update u;
  u.checked = {{QStringLiteral("chk_dev_err_1_a"), true}};
  s.apply(u);
  const t_poll_cycle c = cycle(true, poll_outcome::connected);
  common_setup.dev_mode = model_bit(m_qor21);
  EXPECT_EQ(online_record(kTime, c, s, m_qor21).errors, QStringList{u"Ausgangssignal"_qs});
  common_setup.dev_mode = model_bit(m_vaq21);
  EXPECT_EQ(online_record(kTime, c, s, m_vaq21).errors, QStringList{u"mV-Messkreisüberwachung"_qs});
}

// ---------------------------------------------------------------------------------------------
// The log file

QStringList lines_of(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {QStringLiteral("<cannot read>")};
  QStringList l = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
  if (!l.isEmpty() && l.back().isEmpty()) l.removeLast();
  return l;
}

TEST_F(OnlineLog, FileHoldsTheHeaderAndOneLinePerRow) {
  QTemporaryDir tmp;
  const QString path = tmp.filePath(QStringLiteral("log.csv"));
  t_online_log_file log;
  ASSERT_TRUE(log.open(path, QStringLiteral("h1;h2")));
  EXPECT_TRUE(log.append(QStringLiteral("a;1")));
  EXPECT_TRUE(log.append(QStringLiteral("b;°C")));
  EXPECT_EQ(log.rows(), 2);
  // Each row is in the file as soon as it is appended (a crash keeps it).
  EXPECT_EQ(lines_of(path), (QStringList{"h1;h2", "a;1", "b;°C"}));
  log.close();
  EXPECT_FALSE(log.append(QStringLiteral("c")));
  EXPECT_EQ(lines_of(path).size(), 3);
}

// Catches: a full disk that leaves half a row at the end of the log, or logging that goes on
// silently into nothing. The file size limit of the process stands in for a full disk: the
// system refuses the write the same way.
TEST_F(OnlineLog, FullDiskEndsTheLogAfterTheLastCompleteRow) {
  QTemporaryDir tmp;
  const QString path = tmp.filePath(QStringLiteral("log.csv"));
  const QString row = QStringLiteral("2026-12-13T11:36:14.250+01:00;23,4;°C;7,744;mA;0;1;0;;;;");
  const auto row_bytes = static_cast<rlim_t>(row.toUtf8().size() + 1);
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  small.rlim_cur = 6 + row_bytes * 5 / 2;  // the header, two rows and half of a third
  t_online_log_file log;
  ASSERT_TRUE(log.open(path, QStringLiteral("h1;h2")));
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  std::vector<bool> written;
  for (int i = 0; i < 4; ++i) written.push_back(log.append(row));
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, old_handler);

  EXPECT_EQ(written, (std::vector<bool>{true, true, false, false}));
  EXPECT_EQ(log.rows(), 2);
  EXPECT_FALSE(log.is_open());
  EXPECT_EQ(log.last_fault(), t_online_log_file::fault::write);
  EXPECT_FALSE(log.error_text().isEmpty());
  EXPECT_EQ(lines_of(path), (QStringList{"h1;h2", row, row}));
}

TEST_F(OnlineLog, FileGoneWithItsFolderEndsTheLog) {
  QTemporaryDir tmp;
  const QString dir = tmp.filePath(QStringLiteral("logs"));
  ASSERT_TRUE(QDir().mkpath(dir));
  t_online_log_file log;
  ASSERT_TRUE(log.open(dir + QStringLiteral("/log.csv"), QStringLiteral("h")));
  ASSERT_TRUE(log.append(QStringLiteral("1")));
  ASSERT_TRUE(QDir(dir).removeRecursively());
  EXPECT_FALSE(log.append(QStringLiteral("2")));
  EXPECT_EQ(log.last_fault(), t_online_log_file::fault::removed);
  EXPECT_EQ(log.rows(), 1);
  EXPECT_FALSE(log.is_open());
}

TEST_F(OnlineLog, FileThatCannotBeMadeLeavesNothing) {
  QTemporaryDir tmp;
  t_online_log_file log;
  EXPECT_FALSE(log.open(tmp.filePath(QStringLiteral("no/such/folder/log.csv")), QStringLiteral("h")));
  EXPECT_EQ(log.last_fault(), t_online_log_file::fault::create);
  EXPECT_FALSE(log.error_text().isEmpty());
  // A device that takes nothing (a full disk from the first byte): refused, and left in place
  // (it was there before; only a file made here would be removed).
  EXPECT_FALSE(log.open(QStringLiteral("/dev/full"), QStringLiteral("h")));
  EXPECT_EQ(log.last_fault(), t_online_log_file::fault::create);
  EXPECT_FALSE(log.is_open());
  EXPECT_TRUE(QFileInfo::exists(QStringLiteral("/dev/full")));
}

// ---------------------------------------------------------------------------------------------
// The chart

TEST_F(OnlineLog, PanelTextsAsNumbers) {
  EXPECT_EQ(shown_number(QStringLiteral("23,4")), 23.4);
  EXPECT_EQ(shown_number(QStringLiteral("-0,125")), -0.125);
  EXPECT_EQ(shown_number(QStringLiteral("12.5")), 12.5);
  EXPECT_EQ(shown_number(QStringLiteral("100")), 100.0);
  EXPECT_FALSE(shown_number(kNoValueText));
  EXPECT_FALSE(shown_number(QString()));
  EXPECT_FALSE(shown_number(QStringLiteral("abc")));
}

// Catches: a chart that keeps every point for ever, or draws a line back in time after the
// clock was set back.
TEST_F(OnlineLog, ChartKeepsTheLastMinutesInTimeOrder) {
  std::deque<t_trend_point> pts;
  for (std::int64_t s = 0; s <= 700; ++s) trend_append(pts, {s * 1000, 1.0, 2.0});
  EXPECT_EQ(pts.front().ms, 100 * 1000);  // 700 s - 10 min
  EXPECT_EQ(pts.back().ms, 700 * 1000);
  trend_append(pts, {650 * 1000, 1.0, std::nullopt});
  ASSERT_EQ(pts.size(), 1u);
  EXPECT_EQ(pts.front().ms, 650 * 1000);
}

TEST_F(OnlineLog, TimeAxisGrowsToTenMinutesThenScrolls) {
  struct row {
    std::int64_t first, last;
    t_time_range want;
  };
  const row rows[] = {
      {1000, 1000, {1000, 61000}},  // one point: a minute from it
      {1000, 31000, {1000, 61000}},   {1000, 301000, {1000, 301000}},
      {1000, 601000, {1000, 601000}}, {100000, 700000, {100000, 700000}},
  };
  for (const row& r : rows) {
    std::deque<t_trend_point> pts{{r.first, 1.0, 1.0}, {r.last, 1.0, 1.0}};
    EXPECT_EQ(trend_time_range(pts, r.last), r.want) << r.first << ".." << r.last;
  }
  EXPECT_EQ(trend_time_range({}, 5000), (t_time_range{5000, 65000}));
}

TEST_F(OnlineLog, ValueAxisHoldsValuesAndAlarmLevels) {
  EXPECT_EQ(trend_value_range({10, 20}), (t_range{9.5, 20.5}));
  EXPECT_EQ(trend_value_range({10, 20}, {30}), (t_range{9, 31}));  // an alarm above the curve stays visible
  EXPECT_EQ(trend_value_range({100, 100}), (t_range{99, 101}));  // a flat curve is not a line on the border
  EXPECT_EQ(trend_value_range({0}), (t_range{-0.5, 0.5}));
  EXPECT_EQ(trend_value_range({}), (t_range{0, 1}));
}

// Catches: lines for alarms the device does not use, for gradient alarms (whose value is a rate)
// or for a fourth alarm of a model with three.
TEST_F(OnlineLog, AlarmLinesOnlyForLevelAlarmsInUse) {
  reg_image regs{};
  auto set = [&](int k, int type, int function, int value) {
    regs[kParamBase + 82 + k] = type | (function << 2);
    regs[kParamBase + 108 + k] = value;
  };
  set(1, 1, 1, 2500);  // MAX, working current
  set(2, 0, 2, -125);  // MIN, quiescent current
  set(3, 2, 1, 50);  // gradient MIN
  set(4, 1, 1, 900);  // MAX, but the VAQ21 has three alarms
  t_ol_status st;
  st.decp_alarm = 1;
  EXPECT_EQ(trend_alarm_lines(regs, st, m_vaq21), (std::vector<t_alarm_line>{{1, true, 250.0}, {2, false, -12.5}}));
  set(1, 1, 0, 2500);  // no function
  EXPECT_EQ(trend_alarm_lines(regs, st, m_vaq21), (std::vector<t_alarm_line>{{2, false, -12.5}}));
  EXPECT_TRUE(trend_alarm_lines(regs, st, -1).empty());
}

}  // namespace
}  // namespace kvl
