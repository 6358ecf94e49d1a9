// The trend window on a real desktop: opened from "Kommunikation" -> "Trend...", a recording
// started with a click and a file name typed into the save dialog, stopped with a click, and the
// file holding one row per polling cycle in the order they came.
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "desktop_fixture.h"
#include "storage/export_file.h"
#include "ui/trend_window.h"

namespace kvl::desktop {
namespace {

const std::string kTrendCaption = "Trend der Online-Werte";
const std::string kSaveCaption = "Aufzeichnung speichern unter";

// Where the controls of the trend window are: a copy built in this process at the size the
// window manager gave the program's window.
class trend_reference {
 public:
  explicit trend_reference(QSize client) {
    win_.setAttribute(Qt::WA_DontShowOnScreen);
    win_.resize(client);
    win_.show();
    win_.resize(client);
  }
  QSize size() const { return win_.size(); }
  QPoint record_button() const { return win_.cmd_trend_record->mapTo(&win_, win_.cmd_trend_record->rect().center()); }
  QRect status_rect() const {
    return QRect(win_.lbl_trend_status->mapTo(&win_, QPoint(0, 0)), win_.lbl_trend_status->size());
  }
  // The status line as it looks with this text.
  QImage status_look(const QString& text) {
    win_.lbl_trend_status->setText(text);
    return win_.lbl_trend_status->grab().toImage();
  }

 private:
  Ttrend_window win_;
};

// The data rows of a log file (without its header); the header in *header.
QStringList data_rows(const QString& path, QString* header = nullptr) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  if (lines.isEmpty()) return {};
  if (header) *header = lines.front();
  lines.removeFirst();
  return lines;
}

class DesktopTrend : public DesktopTest {
 protected:
  // The program on COM3 with a QOR21 (unit bar) whose input moves as a slow wave, alarm 1 a MAX alarm at
  // 80 % and alarm 2 a MIN alarm at 20 % of its range, and the window on-line (a real click
  // on the off-line box).
  void start_on_line() {
    ASSERT_TRUE(add_bus(3, {{1, "QOR21", "11111111"}}));
    const std::vector<int> range = bus(3).regs(1, 1080, 2);
    ASSERT_EQ(range.size(), 2u);
    const int lo = static_cast<std::int16_t>(range[0]), hi = static_cast<std::int16_t>(range[1]);
    // The unit "bar " in P115..P118 (first character in the low byte).
    for (const std::string& c :
         std::vector<std::string>{"set 1 1115 24930 8306 8224 8224", "set 1 1083 5", "set 1 1084 4", "set 1 1085 0",
                                  "set 1 1109 " + std::to_string(lo + (hi - lo) * 8 / 10),
                                  "set 1 1110 " + std::to_string(lo + (hi - lo) * 2 / 10)})
      ASSERT_TRUE(bus(3).ok(c)) << c;
    ASSERT_TRUE(write_settings(3, 1, "QOR21"));
    ASSERT_TRUE(start_program());
    // The box is as wide as the panel, but only its mark and caption take a click.
    const QRect box = ref_->rect_of(QStringLiteral("chk_off_line"));
    ASSERT_FALSE(box.isEmpty());
    ASSERT_TRUE(click_at(client_origin() + QPoint(box.left() + 8, box.center().y()), "the off-line box"));
    bus(3).clear_log();
    ASSERT_TRUE(wait_for([&] { return !requests(bus(3), 3).empty(); }, 10000))
        << "no polling after the off-line box was cleared; screen: " << snapshot("not_on_line");
  }

  // "Kommunikation" -> "Trend...", clicked; the trend window at its final place.
  void open_trend() {
    ASSERT_TRUE(click_menu(QStringLiteral("menm_comm")));
    const auto menu = wait_popup();
    ASSERT_TRUE(menu) << snapshot("no_comm_menu");
    const auto item = ref_->menu_popup(QStringLiteral("menm_comm"), QStringLiteral("menm_trend"));
    ASSERT_FALSE(item.item.isEmpty()) << "no trend item among " << item.items.join(' ').toStdString();
    ASSERT_EQ(menu->rect.size(), item.size) << snapshot("menu_size");
    ASSERT_TRUE(click_at(menu->rect.topLeft() + item.item.center(), "Trend..."));
    const auto w = wait_dialog();
    ASSERT_TRUE(w) << "no window after the menu item; screen: " << snapshot("no_trend_window");
    ASSERT_EQ(caption_of(*w), kTrendCaption);
    ASSERT_TRUE(wait_for([&] { return x_.active_window() == w->id; }, 5000)) << "the trend window is not active";
    trend_ = *w;
    for (const x_window& d : dialogs())
      if (d.id == w->id) trend_ = d;  // its final place (the window manager may move it)
  }

  std::optional<x_window> window_titled(const std::string& caption) {
    for (const x_window& d : dialogs())
      if (caption_of(d) == caption) return d;
    return std::nullopt;
  }

  x_window trend_;
};

// Catches: a recording that misses polling cycles or writes one twice, rows out of time order,
// a button that does not toggle under a real click, a save dialog that does not take a typed
// name, a recording that goes on after "Aufzeichnung stoppen", a row count in the status line
// that is not what the file holds.
TEST_F(DesktopTrend, RecordingStartedAndStoppedByClicksWritesEveryPolledCycle) {
  ASSERT_NO_FATAL_FAILURE(start_on_line());
  ASSERT_NO_FATAL_FAILURE(open_trend());
  trend_reference ref(trend_.rect.size());
  ASSERT_EQ(ref.size(), trend_.rect.size());
  snapshot("trend_open");

  QTemporaryDir files(QDir::tempPath() + QStringLiteral("/kvl_trend_XXXXXX"));
  ASSERT_TRUE(files.isValid());
  const QString path = files.filePath(QStringLiteral("messung.csv"));

  ASSERT_TRUE(click_at(trend_.rect.topLeft() + ref.record_button(), "Aufzeichnung starten"));
  ASSERT_TRUE(wait_for([&] { return window_titled(kSaveCaption).has_value(); }, kDialogDeadlineMs))
      << "no save dialog; screen: " << snapshot("no_save_dialog");
  const x_window save = *window_titled(kSaveCaption);
  ASSERT_TRUE(wait_for([&] { return x_.active_window() == save.id; }, 5000)) << "the save dialog has no keyboard";
  snapshot("save_dialog");
  // The file name field has the keyboard and holds a proposed name: replaced by the typed path.
  ASSERT_TRUE(keys({"ctrl+a"}));
  ASSERT_TRUE(x_.type(path.toStdString()));
  ASSERT_TRUE(keys({"Return"}));
  ASSERT_TRUE(wait_for([&] { return !window_titled(kSaveCaption).has_value(); }, kDialogDeadlineMs))
      << "the save dialog stays; screen: " << snapshot("save_dialog_stays");

  constexpr int kRows = 10;
  ASSERT_TRUE(wait_for([&] { return data_rows(path).size() >= kRows; }, 60000, 20))
      << "rows after a minute: " << data_rows(path).size() << "; screen: " << snapshot("rows_missing");
  // Stopped right after the tenth row: the click may still meet one more cycle under load, so
  // the count is checked against what the program says it wrote, not against ten.
  ASSERT_TRUE(click_at(trend_.rect.topLeft() + ref.record_button(), "Aufzeichnung stoppen"));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const qsizetype at_stop = data_rows(path).size();
  // Two more polling cycles: none of them may reach the file.
  std::this_thread::sleep_for(std::chrono::milliseconds(2500));
  QString header;
  const QStringList rows = data_rows(path, &header);
  snapshot("trend_stopped");
  EXPECT_EQ(rows.size(), at_stop) << "the recording went on after the stop";
  ASSERT_GE(rows.size(), kRows);

  const QChar sep = export_list_separator();
  EXPECT_EQ(header, online_log_header(sep));
  QDateTime before;
  for (const QString& row : rows) {
    const QStringList cells = row.split(sep);
    ASSERT_EQ(cells.size(), online_log_columns().size()) << row.toStdString();
    const QDateTime t = QDateTime::fromString(cells[0], Qt::ISODateWithMs);
    ASSERT_TRUE(t.isValid()) << row.toStdString();
    if (before.isValid()) {
      EXPECT_LT(before, t) << "time runs backwards: " << row.toStdString();
    }
    before = t;
    EXPECT_FALSE(cells[1].isEmpty()) << "no measured value: " << row.toStdString();
    EXPECT_EQ(cells[2], "bar");
    EXPECT_EQ(cells[4], "mA");
    EXPECT_TRUE(cells.back().isEmpty()) << "a connected cycle has no status: " << row.toStdString();
  }

  // The status line names the rows the file holds (the nearest of the counts around it).
  const QString native = QDir::toNativeSeparators(path);
  const QImage seen =
      screen().copy(QRect(trend_.rect.topLeft() + ref.status_rect().topLeft(), ref.status_rect().size()));
  int nearest = -1;
  double best = 101;
  for (qsizetype n = rows.size() - 2; n <= rows.size() + 2; ++n) {
    const double d =
        ink_distance(seen, ref.status_look(QStringLiteral("Aufzeichnung beendet: %1, %2 Zeilen").arg(native).arg(n)));
    if (d < best) {
      best = d;
      nearest = static_cast<int>(n);
    }
  }
  EXPECT_EQ(nearest, rows.size()) << "the status line differs from the file; screen: " << snapshot("status_line");

  // The picture for the documentation: a minute of the wave with its alarm limits.
  if (const char* dir = std::getenv("KVL_SCREENSHOT_DIR")) {
    std::this_thread::sleep_for(std::chrono::seconds(50));
    for (const x_window& d : dialogs())
      if (d.id == trend_.id) trend_ = d;
    screen().copy(trend_.rect).save(QString::fromLocal8Bit(dir) + QStringLiteral("/trend.png"));
  }
}

}  // namespace
}  // namespace kvl::desktop
