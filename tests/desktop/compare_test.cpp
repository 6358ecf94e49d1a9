// The compare window on a real desktop: the device read into the window, then compared with a
// file that differs in three values - the menu item clicked, the file name typed into the open
// dialog, the list saved as CSV through the save dialog, and a double-click on a parameter that
// brings the main window forward on its page.
#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>

#include "core/commit.h"
#include "desktop_fixture.h"
#include "storage/config_file.h"
#include "storage/export_file.h"
#include "storage/set_compare.h"
#include "storage/set_view.h"
#include "ui/compare_window.h"

namespace kvl::desktop {
namespace {

// Where the controls of the compare window are: a copy of the window built in this process for
// the same differences, at the real window's size.
class compare_reference {
 public:
  compare_reference(const std::vector<t_param_diff>& diffs, const QString& other) {
    w_.show_diffs(diffs, other);
    w_.setAttribute(Qt::WA_DontShowOnScreen);
    w_.show();
  }
  void resize(QSize client) {
    w_.resize(client);
    QApplication::processEvents();
  }
  QPoint csv_button() const { return w_.cmd_cmp_csv->mapTo(&w_, w_.cmd_cmp_csv->rect().center()); }
  // The centre of the first cell of the row that stands for this control.
  std::optional<QPoint> row_of(const QString& control) const {
    QTreeWidget* t = w_.tre_cmp_diffs;
    for (int i = 0; i < t->topLevelItemCount(); ++i)
      for (int j = 0; j < t->topLevelItem(i)->childCount(); ++j) {
        QTreeWidgetItem* r = t->topLevelItem(i)->child(j);
        if (Tcompare_window::row_control(r) == control) return t->viewport()->mapTo(&w_, t->visualItemRect(r).center());
      }
    return std::nullopt;
  }

 private:
  Tcompare_window w_;
};

QString latin1_of(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
}

// Catches: a menu item that does not open the file dialog or does nothing with the file chosen
// there, a list that shows more or fewer than the three differences (the checksum among them),
// a save button that takes no real click, and a double-click that leaves the main window
// behind the list or on its page.
TEST_F(DesktopTest, CompareWithAFileListsTheThreeDifferencesAndLeadsToTheField) {
  ASSERT_TRUE(add_bus(3, {{1, "VAQ21", "11111111"}}));
  ASSERT_TRUE(write_settings(3, 1, "VAQ21"));
  ASSERT_TRUE(start_program());
  ASSERT_TRUE(read_device());
  std::string why;
  ASSERT_TRUE(ref_->mirror_device(bus(3), 1, &why)) << why;

  // The file: the device's set with three values set as a user sets them.
  QTemporaryDir files(QDir::tempPath() + QStringLiteral("/kvl_cmp_XXXXXX"));
  ASSERT_TRUE(files.isValid());
  const QString file = files.filePath(QStringLiteral("anlage.vaq"));
  const std::unique_ptr<t_param_set> device = current_param_set();
  std::unique_ptr<t_param_set> changed;
  {
    const param_set_scope in(*device);
    for (const auto& [field, text] :
         {std::pair{u"txt_al1_val", "12.5"}, {u"txt_aout_filt", "7"}, {u"txt_dev_tag", "PUMPE 7"}}) {
      const t_edit_commit c = commit_edit_text(field, QString::fromLatin1(text));
      ASSERT_TRUE(c.bound && c.error.kind == t_commit_error::none) << text;
    }
    ASSERT_TRUE(save_config_file(file));
    changed = current_param_set();
  }
  const std::vector<t_param_diff> diffs = without_followers(compare_sets(*device, *changed));
  ASSERT_EQ(diffs.size(), 3u) << "the file does not differ from the device in three values";

  // "Datei" -> "Vergleichen mit Datei...", clicked; the file name typed into the open dialog.
  ASSERT_TRUE(click_menu(QStringLiteral("menm_file")));
  const auto menu = wait_popup();
  ASSERT_TRUE(menu) << snapshot("no_file_menu");
  const auto item = ref_->menu_popup(QStringLiteral("menm_file"), QStringLiteral("menm_cmp_file"));
  ASSERT_FALSE(item.item.isEmpty()) << "no compare item among " << item.items.join(' ').toStdString();
  ASSERT_EQ(menu->rect.size(), item.size) << snapshot("menu_size");
  snapshot("file_menu");
  ASSERT_TRUE(click_at(menu->rect.topLeft() + item.item.center(), "Vergleichen mit Datei..."));
  const auto open = wait_dialog();
  ASSERT_TRUE(open) << snapshot("no_open_dialog");
  EXPECT_EQ(caption_of(*open), "Vergleichen mit Datei");
  ASSERT_TRUE(wait_for([&] { return x_.active_window() == open->id; }, 5000)) << snapshot("open_dialog_inactive");
  ASSERT_TRUE(x_.type(file.toStdString()));
  ASSERT_TRUE(keys({"Return"}));

  std::optional<x_window> cmp;
  ASSERT_TRUE(wait_for(
      [&] {
        for (const x_window& w : dialogs())
          if (caption_of(w).rfind("Vergleich:", 0) == 0) cmp = w;
        return cmp.has_value();
      },
      kDialogDeadlineMs))
      << snapshot("no_compare_window");
  ASSERT_TRUE(wait_for([&] { return x_.active_window() == cmp->id; }, 5000)) << snapshot("compare_inactive");
  EXPECT_EQ(caption_of(*cmp), "Vergleich: Fenster / Datei anlage.vaq");
  for (const x_window& w : dialogs())  // its final place
    if (w.id == cmp->id) cmp = w;
  compare_reference ref(diffs, QStringLiteral("Datei anlage.vaq"));
  ref.resize(cmp->rect.size());
  snapshot("compare_window");

  // "Als CSV speichern...", clicked; the name typed into the save dialog.
  const QString csv = files.filePath(QStringLiteral("unterschiede.csv"));
  ASSERT_TRUE(click_at(cmp->rect.topLeft() + ref.csv_button(), "Als CSV speichern..."));
  std::optional<x_window> save;
  ASSERT_TRUE(wait_for(
      [&] {
        for (const x_window& w : dialogs())
          if (w.id != cmp->id) save = w;
        return save.has_value();
      },
      kDialogDeadlineMs))
      << snapshot("no_save_dialog");
  EXPECT_EQ(caption_of(*save), "Vergleich als CSV speichern");
  ASSERT_TRUE(wait_for([&] { return x_.active_window() == save->id; }, 5000)) << snapshot("save_dialog_inactive");
  ASSERT_TRUE(x_.type(csv.toStdString()));
  ASSERT_TRUE(keys({"Return"}));
  ASSERT_TRUE(wait_for([&] { return !latin1_of(csv).isEmpty(); }, kDialogDeadlineMs)) << snapshot("no_csv");

  // What the window listed: the title line and exactly the three parameters, with both values.
  const QStringList lines = latin1_of(csv).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 4) << latin1_of(csv).toStdString();
  const QChar sep = export_list_separator();
  EXPECT_EQ(lines[0], QStringList({"Seite", "Parameter", "Fenster", "Datei anlage.vaq"}).join(sep));
  EXPECT_TRUE(lines[1].startsWith(QStringLiteral("Gerätedaten%1Geräte-TAG%1").arg(sep))) << lines[1].toStdString();
  EXPECT_TRUE(lines[1].endsWith(sep + QStringLiteral("PUMPE 7"))) << lines[1].toStdString();
  EXPECT_TRUE(lines[2].startsWith(QStringLiteral("Ausgang%1").arg(sep))) << lines[2].toStdString();
  EXPECT_TRUE(lines[2].endsWith(sep + QStringLiteral("7.0 s"))) << lines[2].toStdString();  // the file's value
  EXPECT_TRUE(lines[3].startsWith(QStringLiteral("Alarme%1Alarm 1").arg(sep))) << lines[3].toStdString();
  EXPECT_EQ(latin1_of(csv), diff_table_text(diffs, compare_table_texts(QStringLiteral("Datei anlage.vaq")), sep));

  // A double-click on the alarm value: the main window comes forward on the page "Alarme".
  const auto row = ref.row_of(QStringLiteral("txt_al1_val"));
  ASSERT_TRUE(row);
  ASSERT_TRUE(wait_for([&] { return x_.active_window() == cmp->id; }, 5000)) << snapshot("compare_not_back");
  ASSERT_TRUE(x_.double_click(cmp->rect.topLeft() + *row));
  EXPECT_TRUE(wait_for([&] { return x_.active_window() == main_.id; }, 5000))
      << "the main window does not get the keyboard; screen: " << snapshot("main_not_active");
  EXPECT_TRUE(shows_page(QStringLiteral("tab_alarms")));
  snapshot("main_window_on_the_alarm_page");

  // Back in the list: the tag chosen with a click and opened with Return; then Escape closes it.
  const auto tag = ref.row_of(QStringLiteral("txt_dev_tag"));
  ASSERT_TRUE(tag);
  ASSERT_TRUE(x_.click(cmp->rect.topLeft() + *tag));
  ASSERT_TRUE(wait_for([&] { return x_.active_window() == cmp->id; }, 5000)) << snapshot("compare_not_active");
  ASSERT_TRUE(keys({"Return"}));
  EXPECT_TRUE(wait_for([&] { return x_.active_window() == main_.id; }, 5000)) << snapshot("main_not_active_2");
  EXPECT_TRUE(shows_page(QStringLiteral("tab_kennung"))) << "Return on a row does not lead to its page";
  // Another cell of the row: under openbox a click at the very spot of the previous one, after
  // the keyboard took the focus away, did not activate the window; a user's pointer moves between.
  ASSERT_TRUE(x_.click(cmp->rect.topLeft() + *tag + QPoint(250, 0)));
  ASSERT_TRUE(wait_for([&] { return x_.active_window() == cmp->id; }, 5000)) << snapshot("compare_not_active_2");
  ASSERT_TRUE(keys({"Escape"}));
  EXPECT_TRUE(wait_no_dialog()) << "Escape does not close the compare window; screen: " << snapshot("still_open");
}

}  // namespace
}  // namespace kvl::desktop
