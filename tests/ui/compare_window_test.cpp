// The compare window against the real main window: the set in the window compared with a
// configuration file after the user edited it, with the device's restore point, and with a
// simulated device; the list of differences, its saved form, and the way back to a field.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include "core/conversions.h"
#include "core/default_params.h"
#include "device/read_device.h"
#include "shell_fixture.h"
#include "storage/config_file.h"
#include "storage/export_file.h"
#include "storage/restore_file.h"
#include "storage/set_view.h"
#include "ui/compare_window.h"
#include "ui/file_dialogs.h"
#include "ui/form_state_ui.h"
#include "window_sim_fixture.h"

namespace kvl {
namespace {

// A row of the list as the user reads it.
struct t_row {
  QString page, param, mine, other;
  bool operator==(const t_row&) const = default;
};
std::ostream& operator<<(std::ostream& os, const t_row& r) {
  return os << "[" << r.page.toStdString() << " | " << r.param.toStdString() << " | " << r.mine.toStdString() << " | "
            << r.other.toStdString() << "]";
}

std::vector<t_row> rows_of(const Tcompare_window& w) {
  std::vector<t_row> out;
  const QTreeWidget* t = w.tre_cmp_diffs;
  for (int i = 0; i < t->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* page = t->topLevelItem(i);
    for (int j = 0; j < page->childCount(); ++j) {
      const QTreeWidgetItem* r = page->child(j);
      out.push_back({page->text(0), r->text(0), r->text(1), r->text(2)});
    }
  }
  return out;
}

QStringList header_of(const Tcompare_window& w) {
  QStringList l;
  const QTreeWidgetItem* h = w.tre_cmp_diffs->headerItem();
  for (int c = 0; c < h->columnCount(); ++c) l << h->text(c);
  return l;
}

QString latin1_of(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QStringLiteral("<missing>");
}

using shell_test::queued_picks;
using shell_test::ShellTest;

class CompareWindow : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    start();
    form().Timer1()->stop();
    QDir().mkpath(tmp_.path() + "/files");
  }
  void TearDown() override {
    close_compare_window();
    ShellTest::TearDown();
  }
  QString files(const QString& name) const { return tmp_.path() + "/files/" + name; }

  // A VAQ21 set with its default parameters, saved as `name` and loaded through the menu.
  void load_vaq21_file(const QString& name) {
    model_changed(form(), model_bit(m_vaq21));
    set_default_params();
    pack_text(kParamBase + 123, 8, QStringLiteral("12345678"));
    pack_text(kParamBase + 119, 8, QStringLiteral("KESSEL"));
    ol_regs[4] = 412;
    common_setup.cfg_loaded = true;
    ASSERT_TRUE(save_config_file(files(name)));
    answers_ = {files(name)};
    dlg_auto_answer a({kDlgConfirm});
    form().menm_loadClick();
    ASSERT_EQ(a.last().message, QStringLiteral("Konfigurationssatz geladen."));
  }

  // Types into a field of the window as a user does and commits with Return.
  void type_into(const char* name, const QString& text) {
    auto* e = form().ctl<QLineEdit>(QString::fromLatin1(name));
    ASSERT_TRUE(e) << name;
    form().show_control(QString::fromLatin1(name));
    e->selectAll();
    QTest::keyClicks(e, text);
    QTest::keyClick(e, Qt::Key_Return);
  }
  QString unit_of(const char* stem) {
    return form().ctl<QLabel>(QStringLiteral("lbl_%1_u").arg(QString::fromLatin1(stem)))->text().trimmed();
  }
  QString shown(const char* name) { return form().ctl<QLineEdit>(QString::fromLatin1(name))->text().trimmed(); }

  queued_picks picks_;  // the file dialogs' answers, and what they were asked
  std::vector<QString>& answers_ = picks_.answers;
  std::vector<t_pick_request>& requests_ = picks_.requests;
};

// Catches: a comparison that takes the file over (or leaves the program holding parts of it),
// values without their units or with the wrong side's value, the checksum listed as a fourth
// difference, edits that count only once the file is saved, a saved list that differs from the
// one shown, and a double-click that does not lead to the field.
TEST_F(CompareWindow, ThreeValuesEditedInTheWindowAgainstTheLoadedFile) {
  load_vaq21_file(QStringLiteral("kessel.vaq"));
  form().show();
  QApplication::setActiveWindow(&form());
  const QString alarm_before = shown("txt_al1_val");
  const QString filter_before = shown("txt_aout_filt");
  {
    dlg_auto_answer a;
    type_into("txt_al1_val", QStringLiteral("12.5"));
    type_into("txt_aout_filt", QStringLiteral("7"));
    type_into("txt_dev_tag", QStringLiteral("PUMPE 7"));
    ASSERT_TRUE(a.shown().empty()) << a.last().message.toStdString();
  }
  const QString alarm_after = shown("txt_al1_val");
  const QString filter_after = shown("txt_aout_filt");
  ASSERT_NE(alarm_after, alarm_before);
  ASSERT_NE(filter_after, filter_before);
  const std::unique_ptr<t_param_set> held = current_param_set();
  const QString snapshot = common_setup.compare_str;

  answers_ = {files("kessel.vaq")};
  {
    dlg_auto_answer a;
    form().menm_cmp_fileClick();
    EXPECT_TRUE(a.shown().empty()) << a.last().message.toStdString();
  }
  ASSERT_FALSE(requests_.empty());
  EXPECT_EQ(requests_.back().kind, pick_kind::open);
  EXPECT_EQ(requests_.back().title, "Vergleichen mit Datei");
  EXPECT_EQ(requests_.back().filter, "Parameterdatei (*.vaq *.qor *.kyr);;All Files (*)") << "as the load offers";

  Tcompare_window* w = compare_window_if_open();
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(header_of(*w), (QStringList{"Parameter", "Fenster", "Datei kessel.vaq"}));
  EXPECT_EQ(w->lbl_cmp_summary->text(), "3 Parameter unterscheiden sich.");
  const QString al_u = unit_of("al1_val"), filt_u = unit_of("aout_filt");
  ASSERT_FALSE(filt_u.isEmpty());
  auto with_unit = [](const QString& v, const QString& u) { return u.isEmpty() ? v : v + " " + u; };
  const std::vector<t_row> want = {
      {"Gerätedaten", "Geräte-TAG", "PUMPE 7", "KESSEL"},
      {"Ausgang", "Signalbereich / Filterzeit", with_unit(filter_after, filt_u), with_unit(filter_before, filt_u)},
      {"Alarme", "Alarm 1 (Relais 1) / Alarmwert", with_unit(alarm_after, al_u), with_unit(alarm_before, al_u)},
  };
  EXPECT_EQ(rows_of(*w), want);

  // The program still holds the window's set, edits included.
  EXPECT_EQ(current_param_set()->regs, held->regs);
  EXPECT_EQ(common_setup.compare_str, snapshot);
  EXPECT_TRUE(common_setup.cfg_loaded);
  EXPECT_EQ(shown("txt_al1_val"), alarm_after);

  // Saved: the rows as shown, under the export's separator and quoting.
  answers_ = {files("unterschiede.csv")};
  QTest::mouseClick(w->cmd_cmp_csv, Qt::LeftButton);
  EXPECT_EQ(requests_.back().kind, pick_kind::save);
  EXPECT_EQ(requests_.back().title, "Vergleich als CSV speichern");
  const QChar sep = export_list_separator();
  QString csv = QStringList{"Seite", "Parameter", "Fenster", "Datei kessel.vaq"}.join(sep) + "\r\n";
  for (const t_row& r : want)
    csv += QStringList{export_cell(r.page, sep), export_cell(r.param, sep), export_cell(r.mine, sep),
                       export_cell(r.other, sep)}
               .join(sep) +
           "\r\n";
  EXPECT_EQ(latin1_of(files("unterschiede.csv")), csv);

  // A double-click on the alarm value shows its page and puts the keyboard into its field.
  form().select_page(QStringLiteral("tab_inp_vaq"));
  QTreeWidget* t = w->tre_cmp_diffs;
  EXPECT_EQ(t->currentItem(), t->topLevelItem(0)->child(0));
  const QTreeWidgetItem* alarm = t->topLevelItem(2)->child(0);
  const QPoint at = t->visualItemRect(alarm).center();
  QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, at);
  QTest::mouseDClick(t->viewport(), Qt::LeftButton, {}, at);
  EXPECT_EQ(form().pg_main()->currentWidget()->objectName(), "tab_alarms");
  EXPECT_EQ(form().focusWidget(), form().ctl<QWidget>("txt_al1_val"));
  // Return on the row chosen with the keys does the same; the list starts on its first parameter.
  form().select_page(QStringLiteral("tab_inp_vaq"));
  t->setCurrentItem(t->topLevelItem(0)->child(0));
  QTest::keyClick(t, Qt::Key_Return);
  EXPECT_EQ(form().pg_main()->currentWidget()->objectName(), "tab_kennung");
  EXPECT_EQ(form().focusWidget(), form().ctl<QWidget>("txt_dev_tag"));
  // A double-click on a page row leads nowhere.
  EXPECT_TRUE(Tcompare_window::row_control(t->topLevelItem(0)).isEmpty());
}

// Catches: a missing line for equal sets, a save button that writes an empty list, a window that
// Escape does not close.
TEST_F(CompareWindow, EqualSetsSayItAndEscapeCloses) {
  load_vaq21_file(QStringLiteral("gleich.vaq"));
  answers_ = {files("gleich.vaq")};
  form().menm_cmp_fileClick();
  Tcompare_window* w = compare_window_if_open();
  ASSERT_TRUE(w);
  EXPECT_EQ(w->lbl_cmp_summary->text(), "Die Parametersätze sind gleich.");
  EXPECT_EQ(w->tre_cmp_diffs->topLevelItemCount(), 0);
  EXPECT_FALSE(w->cmd_cmp_csv->isEnabled());
  QTest::keyClick(w->tre_cmp_diffs, Qt::Key_Escape);
  QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(compare_window_if_open());
}

// Catches: a damaged file that crashes the comparison or leaves parts of it in the program.
TEST_F(CompareWindow, DamagedFileGivesTheLoadsMessageAndChangesNothing) {
  load_vaq21_file(QStringLiteral("gut.vaq"));
  const std::unique_ptr<t_param_set> held = current_param_set();
  ASSERT_TRUE(write_bytes(files("kaputt.vaq"), QByteArray("\xfe|x|4|", 6)));
  answers_ = {files("kaputt.vaq")};
  dlg_auto_answer a;
  form().menm_cmp_fileClick();
  ASSERT_FALSE(a.shown().empty());
  EXPECT_EQ(a.last().message, msg_text(kMsgConfigInvalid));
  EXPECT_FALSE(compare_window_if_open());
  EXPECT_EQ(current_param_set()->regs, held->regs);
  EXPECT_EQ(common_setup.dev_mode, held->dev_mode);
}

// Catches: a comparison with the restore point that fails silently when there is none, or that
// takes the restore point over.
TEST_F(CompareWindow, RestorePointOrAClearMessage) {
  load_vaq21_file(QStringLiteral("kessel.vaq"));
  struct t_case {
    const char* label;
    QString serial;
    bool point;
    QString message;  // empty: the window opens
  };
  const t_case cases[] = {
      {"no serial number", QStringLiteral("        "), false, msg_text(kMsgCmpNoSerial)},
      {"no restore point", QStringLiteral("12345678"), false,
       QStringLiteral("Für den VAQ21 mit der Seriennummer 12345678 gibt es keinen Wiederherstellungspunkt. Er "
                      "entsteht beim ersten Auslesen des Geräts.")},
      {"restore point", QStringLiteral("12345678"), true, QString()},
  };
  for (const t_case& c : cases) {
    SCOPED_TRACE(c.label);
    close_compare_window();
    pack_text(kParamBase + 123, 8, c.serial);
    if (c.point) {
      save_restore_point();  // as the first read does
      ASSERT_TRUE(work_file_exists(restore_file_name("VAQ21", "12345678")));
      type_into("txt_al1_val", QStringLiteral("13.5"));
    }
    const std::unique_ptr<t_param_set> held = current_param_set();
    dlg_auto_answer a;
    form().menm_cmp_restoreClick();
    EXPECT_EQ(current_param_set()->regs, held->regs);
    if (!c.message.isEmpty()) {
      EXPECT_EQ(a.last().message, c.message);
      EXPECT_FALSE(compare_window_if_open());
      continue;
    }
    EXPECT_TRUE(a.shown().empty());
    Tcompare_window* w = compare_window_if_open();
    ASSERT_TRUE(w);
    EXPECT_EQ(header_of(*w).last(), "Wiederherstellungspunkt");
    const std::vector<t_row> rows = rows_of(*w);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].param, "Alarm 1 (Relais 1) / Alarmwert");
  }
}

// The comparison with the connected device, against a simulator.
class CompareDevice : public test::MainWindowSimTest {
 protected:
  void SetUp() override {
    mainwin_test_app();
    MainWindowSimTest::SetUp();
  }
  void TearDown() override {
    close_compare_window();
    MainWindowSimTest::TearDown();
  }
};

// Catches: a comparison with the device that replaces the window's set, asks about unsaved
// changes, reports "read" or writes a restore point; and one that crashes or opens an empty
// window when the device does not answer.
TEST_F(CompareDevice, ReadsTheDeviceBesideTheWindowsSet) {
  ASSERT_TRUE(start_window_sim({"addr=1,model=VAQ21,serial=11110001,tag=EINS"}));
  common_setup.com_num = kCom;
  common_setup.mod_addr = 1;
  ASSERT_EQ(read_device(), read_outcome::ok);
  const std::vector<int> alarm = sim_.regs(1, 1109);
  ASSERT_FALSE(alarm.empty());
  ASSERT_TRUE(sim_.ok("set 1 1109 " + std::to_string(alarm[0] + 250)));
  dev_regs[kParamBase + 119] = 0x4141;  // an unsaved edit of the tag in the window ("AA...")
  const std::unique_ptr<t_param_set> held = current_param_set();
  const QString snapshot = common_setup.compare_str;
  answers_->clear();

  form_->menm_cmp_deviceClick();
  EXPECT_TRUE(shown().isEmpty()) << shown().join(" / ").toStdString();
  EXPECT_EQ(current_param_set()->regs, held->regs);
  EXPECT_EQ(common_setup.compare_str, snapshot);
  Tcompare_window* w = compare_window_if_open();
  ASSERT_TRUE(w);
  EXPECT_EQ(header_of(*w).last(), "Gerät");
  std::vector<QString> params;
  for (const t_row& r : rows_of(*w)) params.push_back(r.param);
  EXPECT_EQ(params, (std::vector<QString>{"Geräte-TAG", "Alarm 1 (Relais 1) / Alarmwert"}));
  EXPECT_TRUE(form_->Timer1()->isActive()) << "the polling goes on after the comparison";

  // The device gone: the read's message, no window, the set as it was.
  close_compare_window();
  sim_.stop();
  answers_->clear();
  form_->menm_cmp_deviceClick();
  EXPECT_EQ(shown().size(), 1);
  EXPECT_FALSE(compare_window_if_open());
  EXPECT_EQ(current_param_set()->regs, held->regs);
}

}  // namespace
}  // namespace kvl
