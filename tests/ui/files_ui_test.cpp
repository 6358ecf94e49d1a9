// The file commands of the main window: save and load with their dialogs and messages, the
// remembered folder shared with the export, the overwrite question, the export of each family
// from the real controls, and the restore command with its menu item.
#include <gtest/gtest.h>

#include <iostream>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDirIterator>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>
#include <QTextCursor>
#include <QTimer>

#include "../storage/file_test_helpers.h"
#include "core/conversions.h"
#include "device/read_device.h"
#include "shell_fixture.h"
#include "sim_process.h"
#include "storage/config_file.h"
#include "storage/export_file.h"
#include "storage/restore_file.h"
#include "ui/file_dialogs.h"
#include "ui/form_state_ui.h"

namespace kvl::shell_test {
namespace {

using test::kText53;
using test::kText55;
using test::kText65;
using test::kText66;
using test::kText67;
using test::kText76;
using test::kText77;
const QString kText54 = QStringLiteral("Konfiguration gespeichert.");
const QString kText56 = QStringLiteral("Konfigurationssatz geladen.");

// Returns "<missing>" when the file cannot be opened, so a comparison with expected contents such
// as "alt" fails visibly instead of matching an empty read.
QByteArray bytes_of(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Each test gets a started shell whose polling timer is stopped and an empty "files" folder under
// the temporary root. File dialogs are answered from picks_ rather than shown, so tests set
// answers_ before a menu command and read requests_ afterwards.
class FilesUi : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    start();
    form().Timer1()->stop();  // no polling cycles in between
    // Files the tests create go into this subfolder, which files() builds paths into, apart from
    // the work files such as last_path.cfg.
    QDir().mkpath(tmp_.path() + "/files");
  }
  // A read device of `model` with this serial number; the window shows it.
  void show_device(int model, const QString& serial, int seed) {
    // The model is switched first and the registers filled after it, so the parameter values,
    // serial and tag written next are what refresh_form puts on screen; the seed makes each test's
    // parameter set differ.
    model_changed(form(), model_bit(model));
    test::fill_params(seed);
    pack_text(kParamBase + 123, 8, serial);
    pack_text(kParamBase + 119, 8, "TAG-1");
    ol_regs[4] = 412;
    // The window counts the set as loaded, which the load test checks again after its own load.
    common_setup.cfg_loaded = true;
    show_dev_ident(0);
    refresh_form(form());
  }
  QString files(const QString& name) const { return tmp_.path() + "/files/" + name; }
  // Keeps the messages in the order they were shown, so tests check both which texts came and
  // their sequence.
  static std::vector<QString> texts(const dlg_auto_answer& a) {
    std::vector<QString> t;
    for (const auto& r : a.shown()) t.push_back(r.message);
    return t;
  }

  queued_picks picks_;  // the file dialogs' answers, and what they were asked
  // Aliases into picks_: assigning answers_ queues the next dialog answers. An empty queue acts as
  // a cancelled dialog, which CancelledDialogsDoNothing relies on; requests_ records every dialog
  // asked, in order.
  std::vector<QString>& answers_ = picks_.answers;
  std::vector<t_pick_request>& requests_ = picks_.requests;
};

TEST_F(FilesUi, SaveThenLoadThroughTheMenus) {
  show_device(m_vaq21, "12345678", 1);
  // A copy taken before the save, compared after the load to prove the file brought every
  // parameter back.
  const reg_image saved = dev_regs;
  answers_ = {files("kessel.vaq")};
  {
    dlg_auto_answer a;
    form().menm_saveClick();
    EXPECT_EQ(texts(a), std::vector<QString>{kText54});
  }
  ASSERT_EQ(requests_.size(), 1u);
  const t_pick_request& s = requests_[0];
  EXPECT_EQ(s.kind, pick_kind::save);
  EXPECT_EQ(s.title, "Parameter speichern");
  EXPECT_EQ(s.filter, "Parameterdatei (*.vaq);;All Files (*)");
  EXPECT_EQ(s.default_ext, "vaq");
  EXPECT_EQ(s.file_name, "VAQ21_12345678.vaq");  // the name the device gives
  // Without a remembered folder the save dialog starts in the working directory, with a trailing
  // slash.
  EXPECT_EQ(s.folder, cwd() + "/");  // nothing remembered yet
  EXPECT_TRUE(QFileInfo(files("kessel.vaq")).isFile());
  // After a save the comparison text equals the current parameter block, so the saved set becomes
  // the baseline.
  EXPECT_EQ(common_setup.compare_str, param_block_text());
  // The save remembers the folder of the chosen file, slash included; the load below opens there.
  EXPECT_EQ(read_sum_file(work_path("last_path.cfg")), tmp_.path() + "/files/");

  // Edited, then the file loaded again: text 76 first, then 56, the values back on screen.
  dev_regs[kParamBase + 5] += 3;
  // Another model is chosen by hand, so the load has to switch the window back to the file's
  // model, checked by the dev_mode test below.
  model_changed(form(), model_bit(m_kyr_dx));
  answers_ = {files("kessel.vaq")};
  {
    // kDlgConfirm answers the question of text 76, which the load asks before applying the file.
    dlg_auto_answer a({kDlgConfirm});
    form().menm_loadClick();
    EXPECT_EQ(texts(a), (std::vector<QString>{kText76, kText56}));
  }
  const t_pick_request& o = requests_.back();
  EXPECT_EQ(o.kind, pick_kind::open);
  EXPECT_EQ(o.title, "Konfigurationsdatei laden");
  EXPECT_EQ(o.filter, "Parameterdatei (*.vaq *.qor *.kyr);;All Files (*)");
  EXPECT_EQ(o.folder, tmp_.path() + "/files/");
  EXPECT_EQ(common_setup.dev_mode, model_bit(m_vaq21));
  // All 140 parameter registers match the saved copy, so the +3 edit at offset 5 was undone.
  for (int r = 0; r < 140; ++r) ASSERT_EQ(dev_regs[kParamBase + r], saved[kParamBase + r]) << r;
  EXPECT_TRUE(common_setup.cfg_loaded);
  EXPECT_EQ(form().ctl<QLabel>("pnl_dev_type")->text(), "VAQ21");
  EXPECT_EQ(form().ctl<QLabel>("pnl_ser_num")->text(), "12345678");
}

// The file gets the description the user sees: typed text included, Escape still bringing the
// stored one back before a save.
TEST_F(FilesUi, SavedFileHoldsTheDescriptionAsTyped) {
  show_device(m_vaq21, "12345678", 3);
  common_setup.comment_str = QStringLiteral("Kessel 3");
  // Puts the stored description into the memo, the starting point the typed keys extend.
  form().restore_form();
  auto* memo = form().ctl<QPlainTextEdit>(QStringLiteral("mem_dev_memo"));
  // The memo's page is selected before typing so the key clicks reach a control on the shown tab.
  form().select_page(QStringLiteral("tab_kennung"));
  memo->setFocus(Qt::MouseFocusReason);
  memo->moveCursor(QTextCursor::End);
  QTest::keyClicks(memo, QStringLiteral(" Vorlauf"));
  ASSERT_EQ(memo->toPlainText(), QStringLiteral("Kessel 3 Vorlauf"));
  answers_ = {files("typed.vaq")};
  {
    dlg_auto_answer a;
    form().menm_saveClick();
    EXPECT_EQ(texts(a), std::vector<QString>{kText54});
  }
  // Cleared so that only the load can bring the description back.
  common_setup.comment_str.clear();
  answers_ = {files("typed.vaq")};
  {
    dlg_auto_answer a;
    form().menm_loadClick();
  }
  EXPECT_EQ(common_setup.comment_str, QStringLiteral("Kessel 3 Vorlauf"));
  EXPECT_EQ(memo->toPlainText(), QStringLiteral("Kessel 3 Vorlauf"));

  // Typed, then Escape: the description goes back to the stored one, and so does the file.
  memo->setFocus(Qt::MouseFocusReason);
  QTest::keyClicks(memo, QStringLiteral("xyz"));
  // Escape drops the unsaved "xyz" and returns to the stored text, which after the load is the
  // typed description.
  QTest::keyClick(memo, Qt::Key_Escape);
  EXPECT_EQ(memo->toPlainText(), QStringLiteral("Kessel 3 Vorlauf"));
  answers_ = {files("escaped.vaq")};
  {
    dlg_auto_answer a;
    form().menm_saveClick();
  }
  // The description sits between '|' separators in the file, so the stored text, not the escaped
  // input, was written.
  EXPECT_TRUE(read_sum_file(files("escaped.vaq")).contains(QStringLiteral("|Kessel 3 Vorlauf|")));
}

// A description longer than a device holds (a file made by hand or by another tool): cut on
// loading with a message, so the page never has to lay out megabytes; a long paste likewise.
TEST_F(FilesUi, OverlongDescriptionIsCutWithAMessage) {
  show_device(m_qor21, "77", 4);
  // A million characters, far beyond what a device holds.
  common_setup.comment_str = QString(1'000'000, QLatin1Char('x'));
  // Saved directly rather than through the menu, so the file keeps the full length and only the
  // load can cut it.
  ASSERT_TRUE(save_config_file(files("long.qor")));
  common_setup.comment_str.clear();
  // The expected message is formatted with the limit, and the next line pins the number the user
  // reads in it.
  const QString cut = msg_text(kMsgDescriptionCut).arg(kDescriptionMaxChars);
  EXPECT_TRUE(cut.contains(QStringLiteral("1999")));
  answers_ = {files("long.qor")};
  {
    dlg_auto_answer a;
    form().menm_loadClick();
    // The cut message comes before the success message of the load.
    EXPECT_EQ(texts(a), (std::vector<QString>{cut, kText56}));
  }
  // Exactly the first kDescriptionMaxChars characters are kept.
  EXPECT_EQ(common_setup.comment_str, QString(kDescriptionMaxChars, QLatin1Char('x')));
  auto* memo = form().ctl<QPlainTextEdit>(QStringLiteral("mem_dev_memo"));
  form().select_page(QStringLiteral("tab_kennung"));
  EXPECT_EQ(memo->toPlainText().size(), kDescriptionMaxChars);

  // The paste check needs a focused editor, and focus only sticks in a shown, active window, hence
  // the wait for activation.
  form().show();
  QApplication::setActiveWindow(&form());
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form()));
  memo->setFocus(Qt::MouseFocusReason);
  ASSERT_TRUE(memo->hasFocus());
  memo->moveCursor(QTextCursor::End);
  {
    dlg_auto_answer a;
    // The memo is already at the limit, so the 50,000 pasted characters are refused as a whole:
    // one cut message, and the text stays all 'x'.
    memo->insertPlainText(QString(50'000, QLatin1Char('y')));
    EXPECT_EQ(texts(a), std::vector<QString>{cut});
  }
  EXPECT_EQ(memo->toPlainText(), QString(kDescriptionMaxChars, QLatin1Char('x')));
}

TEST_F(FilesUi, CancelledDialogsDoNothing) {
  show_device(m_qor20, "1", 2);
  const reg_image before = dev_regs;
  // No answers are queued, so all three dialogs count as cancelled.
  dlg_auto_answer a;
  form().menm_saveClick();
  form().menm_loadClick();
  form().menm_exportClick();
  EXPECT_TRUE(a.shown().empty());
  EXPECT_EQ(requests_.size(), 3u);
  EXPECT_EQ(requests_[0].default_ext, "qor");
  EXPECT_TRUE(dev_regs == before);
  // A cancelled dialog chose no folder, so nothing is remembered.
  EXPECT_FALSE(QFile::exists(work_path("last_path.cfg")));
}

TEST_F(FilesUi, DamagedFileShows77Then55AndChangesNothing) {
  show_device(m_vaq20, "9", 3);
  // Header fields as the test writes them, followed by 139 numeric values.
  QByteArray p = "\xFE|neu|412|4|0||||||||";
  for (int i = 0; i < 139; ++i) p += "1|";
  // The 140th value "x" is not a number, which makes the wrapped container damaged.
  ASSERT_TRUE(write_bytes(files("kaputt.vaq"), test::container_bytes(p + "x|")));
  ASSERT_TRUE(write_bytes(files("leer.vaq"), QByteArray()));
  const reg_image before = dev_regs;
  {
    answers_ = {files("kaputt.vaq")};
    dlg_auto_answer a;
    form().menm_loadClick();
    // A damaged file shows text 77 and then 55; the empty file below shows only 55.
    EXPECT_EQ(texts(a), (std::vector<QString>{kText77, kText55}));
  }
  {
    answers_ = {files("leer.vaq")};
    dlg_auto_answer a;
    form().menm_loadClick();
    EXPECT_EQ(texts(a), std::vector<QString>{kText55});
  }
  EXPECT_TRUE(dev_regs == before);
  // The failed loads leave the model, the registers and the shown type as they were.
  EXPECT_EQ(common_setup.dev_mode, model_bit(m_vaq20));
  EXPECT_EQ(form().ctl<QLabel>("pnl_dev_type")->text(), "VAQ20");
}

TEST_F(FilesUi, LegacyQorFileSwitchesAVaqWindowOver) {
  show_device(m_vaq21, "5", 4);
  // Header of the older layout, then 1000 values numbered from 0, so each register's value tells
  // which field it came from.
  QByteArray p = "QOR|x|4.05|21|";
  for (int i = 0; i < 1000; ++i) p += QByteArray::number(i) + "|";
  ASSERT_TRUE(write_bytes(files("alt.qor"), test::container_bytes(p + "0|1|0|")));
  answers_ = {files("alt.qor")};
  dlg_auto_answer a;
  form().menm_loadClick();
  EXPECT_EQ(texts(a), std::vector<QString>{kText56});
  // The file switches the window from vaq21 to qor20.
  EXPECT_EQ(common_setup.dev_mode, model_bit(m_qor20));
  EXPECT_EQ(dev_regs[kParamBase + 139], 139);  // 140 values: the count of the vaq model before
  EXPECT_EQ(form().ctl<QLabel>("pnl_dev_type")->text(), "QOR20");
}

TEST_F(FilesUi, ExistingFileIsReplacedOnlyAfterTheQuestion) {
  show_device(m_kyr_dv, "77", 5);
  const QString path = files("kyr.kyr");
  // Stands for an existing file the save must not replace without asking.
  ASSERT_TRUE(write_bytes(path, "alt"));
  {
    answers_ = {path};
    // Cancelling question 66 leaves the old bytes in place.
    dlg_auto_answer a({kDlgCancel});
    form().menm_saveClick();
    EXPECT_EQ(texts(a), std::vector<QString>{kText66});
    EXPECT_EQ(bytes_of(path), "alt");
  }
  {
    // The helper may not manage to block replacement on every platform; this part runs only where
    // lock.ok() is true, and then the confirmed save fails with text 67.
    test::Unreplaceable lock(path);
    if (lock.ok()) {
      answers_ = {path};
      dlg_auto_answer a({kDlgConfirm});
      form().menm_saveClick();
      EXPECT_EQ(texts(a), (std::vector<QString>{kText66, kText67}));
    }
  }
  // Neither the cancelled nor the blocked save changed the file.
  EXPECT_EQ(bytes_of(path), "alt");
  {
    answers_ = {path};
    dlg_auto_answer a({kDlgConfirm});
    form().menm_saveClick();
    EXPECT_EQ(texts(a), (std::vector<QString>{kText66, kText54}));
  }
  // The last save wrote a real parameter set, which begins with the same leading character the
  // damaged-file test writes.
  EXPECT_TRUE(read_sum_file(path).startsWith(QChar(0xFE)));
}

TEST_F(FilesUi, ExportFolderIsWhereTheNextLoadOpens) {
  show_device(m_vaq21, "1", 6);
  // The folder name holds a space, CJK characters and the marker text itself.
  const QString odd = tmp_.path() + QString::fromUtf8("/Ordner 日本 %utf8:");
  ASSERT_TRUE(QDir().mkpath(odd));
  answers_ = {odd + "/liste.csv"};
  form().menm_exportClick();
  ASSERT_EQ(requests_.size(), 1u);
  EXPECT_EQ(requests_[0].title, "Parameter exportieren");
  EXPECT_EQ(requests_[0].filter, "Export Datei (*.csv);;All Files (*)");
  EXPECT_TRUE(QFileInfo(odd + "/liste.csv").isFile());
  // The folder holds characters the container cannot keep: it is stored encoded.
  EXPECT_TRUE(read_sum_file(work_path("last_path.cfg")).startsWith("%utf8:"));
  // The export's folder becomes the one the load opens in, decoded back to the exact name.
  form().menm_loadClick();
  EXPECT_EQ(requests_.back().folder, odd + "/");
}

// The export of each family, line by line: the rows of the layout (written out here), the texts
// the controls show, "Ja"/"Nein" for check boxes, hidden groups and cells left out.
struct Row {
  std::uint32_t mask;
  std::string vis;
  int code;
  std::vector<std::string> cells;
};

// The expected export layout in order; expected_listing turns it into text from the live controls.
std::vector<Row> layout() {
  std::vector<Row> r;
  auto line = [&](std::uint32_t m, const std::string& vis, std::vector<std::string> cells) {
    r.push_back({m, vis, 0, std::move(cells)});
  };
  // A value row is its label, its edit field and its unit label.
  auto value = [&](std::uint32_t m, const std::string& vis, const std::string& b) {
    line(m, vis, {"lbl_" + b, "txt_" + b, "lbl_" + b + "_u"});
  };
  auto empty = [&] { r.push_back({0, "", 1, {}}); };
  // The first line is the notice with code 40.
  r.push_back({0, "", 40, {}});
  for (const char* b : {"dev_type", "fw_version", "param_crc"})
    line(0, "", {std::string("lbl_") + b, std::string("pnl_") + b});
  for (const char* b : {"dev_sernum", "dev_tag"}) line(0, "", {std::string("lbl_") + b, std::string("txt_") + b});
  line(0, "", {"lbl_dev_addr", "cmb_dev_addr"});
  empty();
  // q rows are dropped when dev_mode shares a bit with 0x7F, v rows when it shares one with
  // 0x1FFF80. The masks do not overlap, so at most one input tab is listed.
  const std::uint32_t q = 0x7F, v = 0x1FFF80;
  line(q, "", {"tab_inp_qor"});
  line(q, "", {"grp_qor_meas_rng"});
  for (const char* b : {"qor_meas_beg", "qor_meas_end", "qor_meas_filt"}) value(q, "grp_qor_meas_rng", b);
  line(q, "grp_qor_meas_rng", {"chk_qor_meas_sqr"});
  line(q, "", {"grp_qor_meas_chk"});
  for (const char* b : {"qor_lim_min", "qor_lim_max"}) value(q, "grp_qor_meas_chk", b);
  line(q, "", {"grp_qor_meas_phys"});
  for (const char* b : {"qor_phys_beg", "qor_phys_end"}) value(q, "grp_qor_meas_phys", b);
  line(v, "", {"tab_inp_vaq"});
  line(v, "", {"grp_vaq_meas_rng"});
  line(v, "grp_vaq_meas_rng", {"lbl_sens_type", "cmb_sens_type"});
  for (const char* b : {"vaq_meas_beg", "vaq_meas_end", "vaq_meas_filt", "vaq_lead"}) value(v, "grp_vaq_meas_rng", b);
  line(v, "", {"grp_vaq_meas_phy"});
  for (const char* b : {"vaq_phys_beg", "vaq_phys_end", "vaq_lim_min", "vaq_lim_max"}) value(v, "grp_vaq_meas_phy", b);
  empty();
  line(0, "", {"tab_outputs"});
  line(0, "", {"grp_aout_rng"});
  for (const char* b : {"aout_rng_beg", "aout_rng_end", "aout_filt"}) value(0, "", b);
  line(0, "", {"chk_aout_sqr"});
  line(0, "", {"grp_aout_lim"});
  for (const char* b : {"aout_lim_min", "aout_lim_max", "aout_err"}) value(0, "", b);
  empty();
  line(0, "", {"tab_alarms"});
  // Each alarm group gives a caption line and five rows: value, type, function, hysteresis and
  // delay. That makes six lines, which the hidden-group check counts on.
  for (int a = 1; a <= 4; ++a) {
    const std::string g = "grp_al_" + std::to_string(a), p = "al" + std::to_string(a) + "_";
    line(0, "", {g});
    value(0, g, p + "val");
    line(0, g, {"lbl_" + p + "typ", "cmb_" + p + "typ"});
    line(0, g, {"lbl_" + p + "fun", "cmb_" + p + "fun"});
    value(0, g, p + "hyst");
    value(0, g, p + "del");
  }
  value(0, "", "grad_win");
  empty();
  line(0, "", {"tab_monitoring"});
  line(0, "", {"grp_supv_meas"});
  // The empty first cell is skipped, so the line is the label text alone.
  line(0, "", {"", "lbl_max_dev"});
  for (const char* b : {"supv_meas_1", "supv_meas_2", "supv_meas_3", "supv_meas_4"}) value(0, "", b);
  line(0, "", {"grp_supv_out"});
  line(0, "", {"lbl_err_sources", "lbl_aout_act", "lbl_rel1_act", "lbl_rel2_act", "lbl_rel3_act", "lbl_rel4_act"});
  // Six error rows of six cells each, under the header line before them.
  for (int e = 1; e <= 6; ++e) {
    const std::string n = std::to_string(e);
    line(0, "",
         {"lbl_err_src" + n, "cmb_aout_act" + n, "cmb_rel1_act" + n, "cmb_rel2_act" + n, "cmb_rel3_act" + n,
          "cmb_rel4_act" + n});
  }
  return r;
}

// What the user sees of a control: shown (a tab sheet: its tab is shown) and its text.
bool shown(QWidget* w) {
  // Walks up to the nearest QTabWidget. A tab page counts as shown when its tab is visible,
  // because a page on an unselected tab is hidden yet still exported; if w is not a direct page,
  // it breaks and falls back.
  for (QWidget* p = w->parentWidget(); p; p = p->parentWidget())
    if (auto* tabs = qobject_cast<QTabWidget*>(p)) {
      const int i = tabs->indexOf(w);
      if (i >= 0) return tabs->isTabVisible(i);
      break;
    }
  // isHidden reflects only the widget's own hide, not an ancestor's; ancestors are handled by the
  // vis group and the mask.
  return !w->isHidden();
}
QString seen_text(QWidget* w, QChar sep) {
  if (auto* l = qobject_cast<QLabel*>(w)) return l->text();
  if (auto* g = qobject_cast<QGroupBox*>(w)) return g->title();
  if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text();
  if (auto* c = qobject_cast<QComboBox*>(w)) return c->currentText();
  // A check box gives its caption, the separator and Ja or Nein, for example "Ausgangssignal
  // radizieren;Ja".
  if (auto* k = qobject_cast<QCheckBox*>(w)) return k->text() + sep + (k->isChecked() ? "Ja" : "Nein");
  // Any other widget is treated as a tab page and gives its tab text; for a non-page, indexOf is
  // -1 and tabText returns an empty string.
  for (QWidget* p = w->parentWidget(); p; p = p->parentWidget())
    if (auto* tabs = qobject_cast<QTabWidget*>(p)) return tabs->tabText(tabs->indexOf(w));
  return {};
}

QStringList expected_listing(TMain_Form& f, QChar sep) {
  QStringList out;
  const auto mode = static_cast<std::uint32_t>(common_setup.dev_mode);
  for (const Row& r : layout()) {
    // The row belongs to a family the current model does not have.
    if (r.mask & mode) continue;
    if (!r.vis.empty() && !shown(f.findChild<QWidget*>(QString::fromStdString(r.vis)))) continue;
    if (r.code == 1) {
      out << "";
      continue;
    }
    if (r.code == 40) {
      out << QString::fromUtf8("Keine Konfiguration geladen. Editieren nicht möglich.");
      continue;
    }
    QString l;
    for (const std::string& c : r.cells) {
      if (c.empty()) continue;
      QWidget* w = f.findChild<QWidget*>(QString::fromStdString(c));
      if (!w) {
        // A missing control fails the test but the walk goes on, so one run reports every missing
        // name.
        ADD_FAILURE() << "no control " << c;
        continue;
      }
      if (!shown(w)) continue;
      // The separator goes only between shown cells, so a hidden cell leaves no empty field.
      if (!l.isEmpty()) l += sep;
      l += seen_text(w, sep);
    }
    // A line whose cells are all hidden is left out entirely.
    if (!l.isEmpty()) out << l;
  }
  return out;
}

QStringList exported_lines(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {"<missing>"};
  const QByteArray b = f.readAll();
  // Each line must end with CRLF, and there must be no UTF-8 byte order mark.
  EXPECT_TRUE(b.endsWith("\r\n"));
  EXPECT_FALSE(b.startsWith("\xEF\xBB\xBF"));
  // Read as Latin-1, so "Gerätetyp" only matches when the export stores ä as a single Latin-1
  // byte.
  QStringList l = QString::fromLatin1(b).split("\r\n");
  // Splitting "a\r\nb\r\n" gives a, b and an empty last item, which is dropped.
  l.removeLast();
  return l;
}

TEST_F(FilesUi, ExportOfEachFamilyListsWhatTheWindowShows) {
  // A decimal comma keeps number texts from clashing with the ';' field separator.
  set_dec_sep(',');
  for (int m : {int(m_vaq21), int(m_vaq21_thcd), int(m_qor20), int(m_qor21), int(m_kyr_dx), int(m_kyr4_dp)}) {
    SCOPED_TRACE(m);
    // The model number doubles as the seed, so each family shows different values.
    show_device(m, "12345678", m);
    const QString path = files("export" + QString::number(m) + ".csv");
    answers_ = {path};
    dlg_auto_answer a;
    form().menm_exportClick();
    EXPECT_TRUE(a.shown().empty());
    const QStringList got = exported_lines(path);
    const QStringList want = expected_listing(form(), ';');
    // Sizes are compared first, and a mismatch prints the whole export.
    ASSERT_EQ(got.size(), want.size()) << got.join("\n").toStdString();
    for (int i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], want[i]) << "line " << i;
    // A few lines as they stand.
    EXPECT_EQ(got[0], QString::fromUtf8("Keine Konfiguration geladen. Editieren nicht möglich."));
    EXPECT_EQ(got[1], QString::fromUtf8("Gerätetyp;") + QString::fromUtf8(dev_tab[m].name));
    EXPECT_EQ(got[7], "");
    EXPECT_TRUE(got.contains("maximale Toleranz"));
    const bool sqr = form().findChild<QCheckBox*>("chk_aout_sqr")->isChecked();
    EXPECT_TRUE(got.contains(QString("Ausgangssignal radizieren;") + (sqr ? "Ja" : "Nein")));
    // Setting KVL_SHOW_EXPORT prints each export for a manual look.
    if (qEnvironmentVariableIsSet("KVL_SHOW_EXPORT")) std::cout << got.join("\n").toStdString() << "\n";
  }

  // A hidden group takes its caption line and its rows along.
  show_device(m_vaq21, "1", 9);
  // The group is shown explicitly for the first export and hidden for the second.
  auto* g = form().findChild<QGroupBox*>("grp_al_2");
  g->show();
  const QString path = files("alarm.csv");
  answers_ = {path};
  form().menm_exportClick();
  const QStringList with = exported_lines(path);
  g->hide();
  // Removed so the second export does not meet an existing file.
  ASSERT_TRUE(QFile::remove(path));
  answers_ = {path};
  form().menm_exportClick();
  const QStringList without = exported_lines(path);
  // Hiding the group drops its caption and its five rows, 6 lines in all.
  EXPECT_EQ(without.size(), with.size() - 6);
  EXPECT_EQ(without, expected_listing(form(), ';'));
}

TEST_F(FilesUi, RealDialogsOpenInTheFolderWithTheFilters) {
  // The hook is cleared so real QFileDialog windows run.
  set_pick_hook({});
  show_device(m_kyr_dx, "K1", 11);
  QStringList filters;
  QString dir, suffix;
  // Answers the dialog once it runs: the name typed without its extension.
  auto answer = [&](const QString& name) {
    // The zero timer fires once the dialog's modal event loop is running; the captured filters,
    // folder and suffix are read by the checks below.
    QTimer::singleShot(0, [&, name] {
      auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(d, nullptr);
      filters = d->nameFilters();
      dir = d->directory().absolutePath();
      suffix = d->defaultSuffix();
      // Given without an extension, the name gets the dialog's default suffix, so "kyr_satz"
      // becomes "kyr_satz.kyr".
      d->selectFile(name);
      QMetaObject::invokeMethod(d, "accept");
    });
  };
  answer(files("kyr_satz"));
  {
    dlg_auto_answer a;
    form().menm_saveClick();
    EXPECT_EQ(texts(a), std::vector<QString>{kText54});
  }
  EXPECT_EQ(filters, (QStringList{"Parameterdatei (*.kyr)", "All Files (*)"}));
  // absolutePath() has no trailing slash, unlike the folders in the queued requests.
  EXPECT_EQ(dir, cwd());
  EXPECT_EQ(suffix, "kyr");
  EXPECT_TRUE(QFileInfo(files("kyr_satz.kyr")).isFile());

  answer(files("kyr_satz.kyr"));
  {
    dlg_auto_answer a;
    form().menm_loadClick();
    EXPECT_EQ(texts(a), std::vector<QString>{kText56});
  }
  EXPECT_EQ(filters, (QStringList{"Parameterdatei (*.vaq *.qor *.kyr)", "All Files (*)"}));
  // The load opens in the folder the save just used.
  EXPECT_EQ(dir, tmp_.path() + "/files");
}

TEST_F(FilesUi, FindMainControlReachesNestedControlsAndMenuItems) {
  for (const char* n :
       {"tab_inp_vaq", "grp_al_3", "txt_al3_val", "pnl_dev_type", "lbl_max_dev", "cmb_rel4_act6", "menm_restore"})
    EXPECT_NE(form().find_main_control(n), nullptr) << n;
  // An unknown name gives null rather than some other control.
  EXPECT_EQ(form().find_main_control("txt_gibt_es_nicht"), nullptr);
}

TEST_F(FilesUi, RestoreCommandBringsTheFirstReadSetBack) {
  show_device(m_vaq21_thcd, "SN/42", 10);
  QAction* item = form().findChild<QAction*>("menm_restore");
  ASSERT_NE(item, nullptr);
  const reg_image first = dev_regs;
  // The first call writes a file named from the model and the serial, with "/" in "SN/42" turned
  // into "-", and leaves the menu item disabled.
  save_restore_point();
  EXPECT_FALSE(item->isEnabled());
  EXPECT_TRUE(QFileInfo(work_path("VAQ21-ThC-D_SN-42")).isFile());
  // A second call for the same device enables the restore.
  save_restore_point();
  EXPECT_TRUE(item->isEnabled());

  // An edit, then the menu command: the first-read set on screen again, text 53.
  dev_regs[kParamBase + 40] += 1;
  // Shows the edit on screen, so the restore has something to undo.
  form().restore_form();
  {
    dlg_auto_answer a;
    form().menm_restoreClick();
    EXPECT_EQ(texts(a), std::vector<QString>{kText53});
  }
  for (int r = 0; r < 140; ++r) ASSERT_EQ(dev_regs[kParamBase + r], first[kParamBase + r]) << r;

  // Another model chosen by hand: no file under its name.
  model_changed(form(), model_bit(m_vaq20));
  {
    dlg_auto_answer a;
    form().menm_restoreClick();
    EXPECT_EQ(texts(a), std::vector<QString>{kText65});
  }
}

// The restore points written by real reads of the simulator: a model with "/" in its name and
// a serial number with "/", ".." and a control character.
TEST_F(FilesUi, ReadsOfADeviceWriteItsRestorePointOnce) {
  test::SimProcess sim;
  std::string error;
  const QString work = QFileInfo(work_ports_dir()).path();
  ASSERT_TRUE(sim.start(
      {"--device", "addr=1,model=3,serial=%2F..%01x%2F", "--workdir", work.toStdString(), "--com", "5"}, &error))
      << error;
  // The port list is rebuilt so the simulator's COM5 appears.
  form().fill_com_list();
  auto* com = form().ctl<QComboBox>("cmb_com_num");
  ASSERT_GE(com->findText("COM5"), 0);
  com->setCurrentIndex(com->findText("COM5"));
  form().cmb_com_numClick();
  QAction* item = form().findChild<QAction*>("menm_restore");
  // Confirms any question, then stops the timer the read may start, so no polling runs between
  // checks.
  auto read = [&] {
    dlg_auto_answer a({kDlgConfirm});
    form().cmd_read_paramClick();
    form().Timer1()->stop();
    return texts(a);
  };
  EXPECT_EQ(read(), std::vector<QString>{msg_text(74)});
  ASSERT_EQ(common_setup.dev_mode, model_bit(m_vaq21_thcd));
  const QString file = work + "/VAQ21-ThC-D_-..-x-";
  EXPECT_TRUE(QFileInfo(file).isFile());
  // As with save_restore_point, the first read alone leaves the restore disabled.
  EXPECT_FALSE(item->isEnabled());
  const QByteArray first = bytes_of(file);
  const reg_image first_regs = dev_regs;

  // The device changes; the second read keeps the file and enables the restore.
  ASSERT_TRUE(sim.ok("set 1 1010 777"));
  EXPECT_EQ(read(), std::vector<QString>{msg_text(74)});
  EXPECT_EQ(dev_regs[1010], 777);
  // The restore point still holds the first read's bytes.
  EXPECT_EQ(bytes_of(file), first);
  EXPECT_TRUE(item->isEnabled());

  // The restore brings the first read back (the read set is the snapshot: no question).
  {
    dlg_auto_answer a;
    form().menm_restoreClick();
    EXPECT_EQ(texts(a), std::vector<QString>{kText53});
  }
  for (int r = 0; r < 140; ++r) ASSERT_EQ(dev_regs[kParamBase + r], first_regs[kParamBase + r]) << r;
  // Only the work directory got files.
  QStringList outside;
  // Every file under cfg() is visited, hidden ones included. QFileInfo::path() is compared
  // exactly, so a file in any other folder, a subfolder of work included, counts as outside; this
  // catches a ".." or "/" in the serial moving the file elsewhere.
  QDirIterator it(cfg(), QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString f = it.next();
    if (QFileInfo(f).path() != work) outside << f;
  }
  EXPECT_TRUE(outside.isEmpty()) << outside.join(", ").toStdString();
}

}  // namespace
}  // namespace kvl::shell_test
