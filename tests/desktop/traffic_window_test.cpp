// The traffic monitor on a real desktop: opened through "Kommunikation" -> "Datenverkehr..." with
// the mouse, left open beside the main window while the device answers a read with silence, then
// with a broken CRC, then with noise before a good answer; the list saved through the window's "Speichern..." button
// and the program's save dialog, typed into as a user does. The saved text must name both faults.
#include <QFile>
#include <QFileInfo>
#include <QLayout>
#include <QPushButton>
#include <QTest>
#include <set>

#include "desktop_fixture.h"
#include "modbus/serial_io.h"
#include "ui/traffic_window.h"

namespace kvl::desktop {
namespace {

// Where the window's buttons are at the size the program's window has: a copy built in this
// process with the program's texts and font.
class traffic_reference {
 public:
  explicit traffic_reference(QSize size) : window_(master_) {
    window_.setAttribute(Qt::WA_DontShowOnScreen);
    window_.show();
    window_.resize(size);
    window_.layout()->activate();
  }
  QPoint centre(const QWidget* w) const { return w->mapTo(&window_, w->rect().center()); }
  QPoint save_button() const { return centre(window_.cmd_traffic_save); }

 private:
  TModbSerial master_;  // never opened
  Ttraffic_window window_;
};

class DesktopTraffic : public DesktopTest {
 protected:
  // A managed window of the program that is neither the main window nor one of `known`.
  std::optional<x_window> wait_new_dialog(const std::set<unsigned long>& known, int deadline_ms = kDialogDeadlineMs) {
    std::optional<x_window> found;
    wait_for(
        [&] {
          for (const x_window& w : dialogs())
            if (!known.count(w.id)) found = w;
          return found.has_value();
        },
        deadline_ms, 100);
    return found;
  }
  // The read button clicked; the message that ends the read answered. Its caption.
  std::string read_and_answer(const x_window& traffic) {
    if (!click_control(QStringLiteral("cmd_read_param"))) return "no click";
    const auto d = wait_new_dialog({traffic.id});
    if (!d) return "no message; screen: " + snapshot("read_no_message");
    const std::string caption = caption_of(*d);
    if (!answer(*d)) return "not answered";
    return caption;
  }
};

// Catches: the menu item missing or opening nothing, a window that shows nothing of what the
// master did while it stayed open beside a read (a capture attached to the wrong master, a timer
// that never runs while a message is up), a time-out or CRC error not told apart, and a save
// button whose text does not reach the file.
TEST_F(DesktopTraffic, ShowsATimeoutAndACrcErrorOfAReadAndSavesThem) {
  ASSERT_TRUE(add_bus(3, {{1, "VAQ21", "11111111"}}));
  ASSERT_TRUE(write_settings(3, 1, "VAQ21"));
  ASSERT_TRUE(start_program());

  ASSERT_TRUE(click_menu(QStringLiteral("menm_comm")));
  const auto menu = wait_popup();
  ASSERT_TRUE(menu) << snapshot("no_comm_menu");
  const auto item = ref_->menu_popup(QStringLiteral("menm_comm"), QStringLiteral("menm_traffic"));
  ASSERT_FALSE(item.item.isEmpty()) << "no traffic item among " << item.items.join(' ').toStdString();
  ASSERT_EQ(menu->rect.size(), item.size) << snapshot("menu_size");
  snapshot("comm_menu");
  ASSERT_TRUE(click_at(menu->rect.topLeft() + item.item.center(), "Datenverkehr..."));
  auto traffic = wait_dialog();
  ASSERT_TRUE(traffic) << snapshot("no_traffic_window");
  ASSERT_EQ(caption_of(*traffic), "Datenverkehr");

  // Beside the main window, so the read button stays clickable.
  const QPoint place(0, main_.rect.bottom() + 40);
  const tool_result moved = x_.tool(
      {"xdotool", "windowmove", std::to_string(traffic->id), std::to_string(place.x()), std::to_string(place.y())});
  ASSERT_TRUE(moved.ok()) << moved.err;
  ASSERT_TRUE(wait_for(
      [&] {
        for (const x_window& w : dialogs())
          if (w.id == traffic->id && w.rect.top() > main_.rect.bottom()) {
            traffic = w;
            return true;
          }
        return false;
      },
      5000))
      << snapshot("traffic_window_not_moved");

  bus(3).clear_log();
  ASSERT_TRUE(bus(3).ok("fault 1 silence count=1"));
  EXPECT_EQ(read_and_answer(*traffic), kCaptionError);
  ASSERT_TRUE(bus(3).ok("fault 1 bad_crc count=1"));
  EXPECT_EQ(read_and_answer(*traffic), kCaptionError);
  ASSERT_TRUE(bus(3).ok("fault 1 noise 5 count=1"));  // bytes before the answer: dropped, the read goes on
  EXPECT_EQ(read_and_answer(*traffic), kCaptionInfo);
  const auto log = bus(3).log();
  ASSERT_GE(log.size(), 3u);
  EXPECT_EQ(log[0].result, "silence");
  EXPECT_EQ(log[1].result, "bad_crc");

  // Over the main window now, all of it on the screen.
  const tool_result back = x_.tool({"xdotool", "windowmove", std::to_string(traffic->id),
                                    std::to_string(main_.rect.left()), std::to_string(main_.rect.top() + 60)});
  ASSERT_TRUE(back.ok()) << back.err;
  ASSERT_TRUE(wait_for(
      [&] {
        for (const x_window& w : dialogs())
          if (w.id == traffic->id && w.rect.top() < main_.rect.bottom()) {
            traffic = w;
            return true;
          }
        return false;
      },
      5000))
      << snapshot("traffic_window_not_moved_back");
  QTest::qWait(3 * kTrafficPullMs);  // the window's timer takes the last entries
  const std::string shot = snapshot("traffic_window");
  screen().copy(traffic->rect).save(QFileInfo(QString::fromStdString(shot)).path() + QStringLiteral("/traffic.png"));

  // "Speichern...": the save dialog gets the full name typed and Return.
  const traffic_reference ref(traffic->rect.size());
  ASSERT_TRUE(click_at(traffic->rect.topLeft() + ref.save_button(), "Speichern..."));
  const auto save = wait_new_dialog({traffic->id});
  ASSERT_TRUE(save) << snapshot("no_save_dialog");
  ASSERT_TRUE(wait_for([&] { return x_.active_window() == save->id; }, 5000)) << snapshot("save_dialog_inactive");
  snapshot("save_dialog");
  const QString path = work_dir() + QStringLiteral("/traffic_saved.txt");
  ASSERT_TRUE(x_.type(path.toStdString()));
  ASSERT_TRUE(keys({"Return"}));
  ASSERT_TRUE(wait_for([&] { return QFileInfo::exists(path); }, kDialogDeadlineMs)) << snapshot("not_saved");
  QTest::qWait(200);
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QString text = QString::fromUtf8(f.readAll());
  const QStringList lines = text.split(QLatin1Char('\n'));
  EXPECT_TRUE(lines.filter(QStringLiteral("\tZeitüberschreitung")).size() == 1) << text.toStdString();
  EXPECT_TRUE(lines.filter(QStringLiteral("\tCRC-Fehler")).size() == 1) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("Zeitüberschreitung: 1   CRC-Fehler: 1   verworfene Bytes: 5")))
      << text.toStdString();
  // The first request of the silent read, as it went out.
  EXPECT_TRUE(text.contains(QStringLiteral("→ Anfrage\t01 03 00 00 00 41 85 FA\tAdr. 1, Fkt. 3, Reg. 0, Anz. 65")))
      << text.toStdString();
}

}  // namespace
}  // namespace kvl::desktop
