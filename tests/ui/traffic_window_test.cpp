// The traffic monitor: its rows as a user reads them, and the window (offscreen) filled by its
// timer from a real master talking to the simulator, paused, resumed, cleared and saved.
#include <gtest/gtest.h>

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "device/traffic_rows.h"
#include "modbus/serial_io.h"
#include "sim_process.h"
#include "test_env.h"
#include "ui/traffic_window.h"

namespace kvl {
namespace {

using bytes = std::vector<std::uint8_t>;

traffic_entry entry(traffic_kind kind, const bytes& b, transaction_result r = transaction_result::ok,
                    traffic_framing f = traffic_framing::rtu) {
  traffic_log log(1);
  log.record(kind, f, r, b);
  std::vector<traffic_entry> out;
  log.take(0, out);
  return out.front();
}

// Catches: a direction, summary or result a user cannot read (a raw enum name, a missing
// exception code, a time-out shown as ok), bytes cut off without a mark.
TEST(TrafficRows, WhatEachKindOfEntryShows) {
  struct tc {
    const char* what;
    traffic_entry e;
    const char* direction;
    const char* summary;
    const char* result;
  };
  const bytes many(300, 0x55);
  const tc cases[] = {
      {"read request", entry(traffic_kind::request, {0x01, 0x03, 0x00, 0x00, 0x00, 0x41, 0x85, 0xFA}), "→ Anfrage",
       "Adr. 1, Fkt. 3, Reg. 0, Anz. 65", ""},
      {"write answer", entry(traffic_kind::answer, {0x01, 0x10, 0x03, 0xE8, 0x00, 0x02, 0xAA, 0xBB}), "← Antwort",
       "Adr. 1, Fkt. 16, Reg. 1000, Anz. 2", "ok"},
      {"exception", entry(traffic_kind::answer, {0x01, 0x83, 0x02, 0xC0, 0xF1}, transaction_result::exception),
       "← Antwort", "Adr. 1, Fkt. 3, Ausnahmecode 2", "Ausnahme"},
      {"nothing came", entry(traffic_kind::answer, {}, transaction_result::timeout), "← Antwort", "",
       "Zeitüberschreitung"},
      {"broken CRC",
       entry(traffic_kind::answer, {0x01, 0x03, 0x02, 0x00, 0x07, 0x00, 0x00}, transaction_result::crc_error),
       "← Antwort", "Adr. 1, Fkt. 3, 2 Bytes", "CRC-Fehler"},
      {"noise", entry(traffic_kind::discarded, {0x17, 0x99, 0x42}), "←", "3 Bytes", "verworfene Bytes"},
      {"port gone", entry(traffic_kind::answer, {}, transaction_result::port_lost), "← Antwort", "",
       "Schnittstelle verloren"},
      {"Modbus TCP header broken",
       entry(traffic_kind::answer, {0x00, 0x01, 0x12, 0x34, 0x00, 0x09, 0x01}, transaction_result::bad_frame,
             traffic_framing::mbtcp),
       "← Antwort", "", "ungültiger Rahmen"},
  };
  for (const tc& c : cases) {
    SCOPED_TRACE(c.what);
    const traffic_row r = traffic_row_of(c.e);
    EXPECT_EQ(r.direction.toStdString(), c.direction);
    EXPECT_EQ(r.summary.toStdString(), c.summary);
    EXPECT_EQ(r.result.toStdString(), c.result);
    EXPECT_EQ(r.time.size(), 12) << r.time.toStdString();  // hh:mm:ss.zzz
  }
  const traffic_row r = traffic_row_of(entry(traffic_kind::discarded, many));
  EXPECT_TRUE(r.hex.endsWith(QStringLiteral("55 …")));
  EXPECT_EQ(r.summary.toStdString(), "300 Bytes");
  EXPECT_EQ(traffic_line(r).count(QLatin1Char('\t')), 4);
}

TEST(TrafficRows, CountersNameEveryOutcomeThatHappened) {
  traffic_counts n;
  EXPECT_EQ(traffic_counts_text(n).toStdString(), "ok: 0   Zeitüberschreitung: 0   CRC-Fehler: 0");
  n.add(entry(traffic_kind::answer, {}, transaction_result::ok));
  n.add(entry(traffic_kind::answer, {}, transaction_result::exception));
  n.add(entry(traffic_kind::discarded, bytes(7, 0x11)));
  n.add(entry(traffic_kind::request, {0x01}));
  n.lost_entries = 12;
  EXPECT_EQ(traffic_counts_text(n).toStdString(),
            "ok: 1   Zeitüberschreitung: 0   CRC-Fehler: 0   Ausnahme: 1   verworfene Bytes: 7   "
            "12 Einträge nicht angezeigt: der Verkehr war schneller als die Anzeige");
}

// ---------------------------------------------------------------------------------------------

constexpr int kCom = 5;

class TrafficWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    test::ensure_test_app("kvl_test_ui");
    ASSERT_TRUE(dir_.isValid());
    ASSERT_TRUE(test::start_sim_on(sim_, {"addr=1,model=VAQ21"}, dir_.path(), kCom));
    master_.set_ports_dir((dir_.path() + QStringLiteral("/ports")).toStdString());
    ASSERT_TRUE(master_.setup_port(kCom, 2, parity_even));
  }
  int read() { return master_.get_mod_regs(1, 0, 10, regs_.data()); }
  // Waits for the window's timer to take what the log holds.
  static void let_timer_run() { QTest::qWait(3 * kTrafficPullMs); }

  QTemporaryDir dir_;
  test::SimProcess sim_;
  TModbSerial master_;
  std::array<std::int32_t, 125> regs_{};
};

// Catches: a window that captures while hidden (costing every transaction) or not at all while
// shown, a pause that loses what came meanwhile, a clear that leaves counters behind, a saved
// text without the faults the list showed.
TEST_F(TrafficWindow, ListsPausesClearsAndSavesWhatTheMasterDid) {
  Ttraffic_window w(master_);
  EXPECT_EQ(master_.traffic(), nullptr);
  w.show();
  ASSERT_EQ(master_.traffic(), &w.log());

  ASSERT_EQ(read(), 0);
  ASSERT_TRUE(sim_.ok("fault 1 silence count=1"));
  read();
  ASSERT_TRUE(sim_.ok("fault 1 bad_crc count=1"));
  read();
  let_timer_run();
  ASSERT_EQ(w.model().rows().size(), 6u);
  EXPECT_EQ(w.counts()[traffic_class::ok], 1u);
  EXPECT_EQ(w.counts()[traffic_class::timeout], 1u);
  EXPECT_EQ(w.counts()[traffic_class::crc_error], 1u);
  EXPECT_TRUE(w.lbl_traffic_counts->text().contains(QStringLiteral("CRC-Fehler: 1")));

  // Paused: the list stands still, the capture goes on; resumed: nothing is missing.
  QTest::mouseClick(w.cmd_traffic_pause, Qt::LeftButton);
  EXPECT_EQ(w.cmd_traffic_pause->text(), QStringLiteral("Fortsetzen"));
  ASSERT_EQ(read(), 0);
  let_timer_run();
  EXPECT_EQ(w.model().rows().size(), 6u);
  QTest::mouseClick(w.cmd_traffic_pause, Qt::LeftButton);
  EXPECT_EQ(w.cmd_traffic_pause->text(), QStringLiteral("Anhalten"));
  EXPECT_EQ(w.model().rows().size(), 8u);
  EXPECT_EQ(w.counts()[traffic_class::ok], 2u);

  const QString path = dir_.path() + QStringLiteral("/traffic.txt");
  ASSERT_TRUE(w.save_to(path));
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QString saved = QString::fromUtf8(f.readAll());
  EXPECT_TRUE(saved.contains(QStringLiteral("\t← Antwort\t\t\tZeitüberschreitung\n"))) << saved.toStdString();
  EXPECT_TRUE(saved.contains(QStringLiteral("→ Anfrage\t01 03 00 00 00 0A C5 CD\tAdr. 1, Fkt. 3, Reg. 0, Anz. 10")));
  EXPECT_TRUE(saved.contains(QStringLiteral("\tCRC-Fehler\n")));
  EXPECT_TRUE(saved.contains(QStringLiteral("ok: 2   Zeitüberschreitung: 1   CRC-Fehler: 1")));

  QTest::mouseClick(w.cmd_traffic_clear, Qt::LeftButton);
  EXPECT_EQ(w.model().rows().size(), 0u);
  EXPECT_EQ(w.counts()[traffic_class::ok], 0u);

  // Hidden, the master runs without the log.
  w.hide();
  EXPECT_EQ(master_.traffic(), nullptr);
  ASSERT_EQ(read(), 0);
  w.show();
  let_timer_run();
  EXPECT_EQ(w.model().rows().size(), 0u);
}

// Catches: a list that grows without bound over a long session.
TEST_F(TrafficWindow, ListKeepsOnlyTheLastRows) {
  traffic_model m;
  std::vector<traffic_row> rows(static_cast<std::size_t>(kMaxTrafficRows) + 5);
  for (std::size_t i = 0; i < rows.size(); ++i) rows[i].hex = QString::number(i);
  m.append(rows);
  ASSERT_EQ(m.rows().size(), static_cast<std::size_t>(kMaxTrafficRows));
  EXPECT_EQ(m.rows().front().hex, QStringLiteral("5"));
  std::vector<traffic_row> more(3);
  more[2].hex = QStringLiteral("last");
  m.append(more);
  ASSERT_EQ(m.rows().size(), static_cast<std::size_t>(kMaxTrafficRows));
  EXPECT_EQ(m.rows().front().hex, QStringLiteral("8"));
  EXPECT_EQ(m.rows().back().hex, QStringLiteral("last"));
}

}  // namespace
}  // namespace kvl
