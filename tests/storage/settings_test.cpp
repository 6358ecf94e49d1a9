// The settings file: defaults and bounds, passwords of every kind, the old layout, the log.
#include <gtest/gtest.h>

#include <QDir>
#include <algorithm>

#include "core/common_data.h"
#include "core/default_params.h"
#include "storage/settings.h"
#include "storage_fixture.h"

namespace kvl::test {
namespace {

class Settings : public StorageTest {
 protected:
  void SetUp() override {
    StorageTest::SetUp();
    dir_ = make_work_dir();
    common_setup = t_common_setup{};
    scan_setup = t_scan_settings{};
  }
  // Fills common_setup with values that a load must overwrite.
  static void scribble() {
    common_setup.com_num = 99;
    common_setup.mod_addr = 99;
    common_setup.dev_mode = 4;
    common_setup.aout_mode = 1;
    common_setup.pass_1 = "stale";
    common_setup.pass_2 = "stale";
  }
  QString settings_path() const { return dir_ + "/Korvalis_8.cfg"; }
  QString dir_;
};

struct Expected {
  int com, addr, mode, aout;
  QString pass_1, pass_2;
};

void expect_setup(const Expected& e) {
  EXPECT_EQ(common_setup.com_num, e.com);
  EXPECT_EQ(common_setup.mod_addr, e.addr);
  EXPECT_EQ(common_setup.dev_mode, e.mode);
  EXPECT_EQ(common_setup.aout_mode, e.aout);
  EXPECT_EQ(common_setup.pass_1, e.pass_1);
  EXPECT_EQ(common_setup.pass_2, e.pass_2);
}

TEST_F(Settings, DefaultsAndBoundsOfEachField) {
  const QString geheim = scramble_pass("geheim");
  const std::pair<QString, Expected> rows[] = {
      {"0|0|0|0|", {0, 1, 256, 0, "", "9387"}},
      {"", {1, 1, 256, 0, "", "9387"}},
      {"x|y|z|w|", {1, 1, 256, 0, "", "9387"}},
      {"7", {7, 1, 256, 0, "", "9387"}},
      {"256|247|1048576|1|", {256, 247, 1048576, 1, "", "9387"}},
      {"257|248|768|0|", {0, 1, 256, 0, "", "9387"}},  // 768: two model bits
      {"-1|-5|2097152|1|", {0, 1, 256, 1, "", "9387"}},  // bit 21: no model
      {"3|17|4|5|", {3, 17, 4, 1, "", "9387"}},  // any other output mode is voltage
      {"3|17|4|0|" + geheim + "|" + geheim + "||||||||", {3, 17, 4, 0, "geheim", "geheim"}},
      {"1|1|1|0||||||||||", {1, 1, 1, 0, "", "9387"}},
      {"99999999999|1|1|0|", {1, 1, 1, 0, "", "9387"}},  // not a 32-bit integer
  };
  for (const auto& [payload, e] : rows) {
    SCOPED_TRACE(payload.toStdString());
    scribble();
    apply_settings_payload(payload, common_setup);
    expect_setup(e);
  }
}

TEST_F(Settings, MissingOrDamagedFileGivesDefaultsAndTheFamilyParameters) {
  const std::pair<const char*, QByteArray> rows[] = {
      {"missing", QByteArray()},
      {"wrong checksum", QByteArray("3|17|4|1|||||||||||\x1A"
                                    "1")},
      {"empty payload", encode_sum_file(u"")},
      {"truncated", encode_sum_file(u"3|17|4|1|||||||||||").left(8)},
  };
  for (const auto& [name, bytes] : rows) {
    SCOPED_TRACE(name);
    QFile::remove(settings_path());
    if (!bytes.isNull()) put_bytes(settings_path(), bytes);
    scribble();
    std::fill(dev_regs.begin(), dev_regs.end(), -1);
    std::fill(ol_regs.begin(), ol_regs.end(), -1);
    load_settings();
    expect_setup({1, 1, 256, 0, "", "9387"});
    const auto defaults = default_param_set(8);
    EXPECT_TRUE(std::equal(defaults.begin(), defaults.end(), dev_regs.begin() + 1000));
    EXPECT_TRUE(std::equal(defaults.begin(), defaults.end(), ol_regs.begin() + 1000));
    EXPECT_EQ(dev_regs[999], -1);
  }
  EXPECT_TRUE(errors_.isEmpty());
}

TEST_F(Settings, EveryPasswordSurvivesSaveAndLoad) {
  const QString passwords[] = {
      "",
      "1234",
      "y",
      "|",
      "yy|y",
      QString(QChar(0x1F)),
      QString(QChar(0x1A)),
      "%",
      "%0041",  // looks like an escape
      " ",
      "esc",
      QString::fromUtf8("Größe äÖü ß"),
      QString::fromUtf8("ÿþ\u00A0"),
      QString::fromUtf8("Preis €"),
      QString::fromUtf8("日本語"),
      QString::fromUtf8("😀x"),  // outside the basic plane: a surrogate pair
      QString::fromUtf8("a y|%\x1F\x1A ö € ;"),
  };
  for (const QString& p1 : passwords) {
    for (const QString& p2 : {QString("9387"), p1}) {
      SCOPED_TRACE(p1.toStdString() + " / " + p2.toStdString());
      common_setup = t_common_setup{};
      common_setup.com_num = 5;
      common_setup.mod_addr = 200;
      common_setup.dev_mode = 1 << 13;
      common_setup.aout_mode = 1;
      common_setup.pass_1 = p1;
      common_setup.pass_2 = p2;
      ASSERT_TRUE(save_settings());
      scribble();
      load_settings();
      // An empty level-2 password stands for the default one.
      expect_setup({5, 200, 1 << 13, 1, p1, p2.isEmpty() ? "9387" : p2});
    }
  }
  EXPECT_TRUE(errors_.isEmpty()) << errors_.join('\n').toStdString();
}

TEST_F(Settings, OrdinaryPasswordsKeepTheOldLayout) {
  // An old-layout file written byte by byte: port 3, address 12, model 2 (bit 4), voltage,
  // passwords "geheim ä" and "4711", scrambled with XOR 5 (" " becomes "%", "ä" becomes "á").
  const QByteArray old_file(
      "3|12|4|1|b`m`lh%\xE1|1244||||||||\x1A"
      "654859");
  put_bytes(settings_path(), old_file);
  scribble();
  load_settings();
  expect_setup({3, 12, 4, 1, QString::fromUtf8("geheim ä"), "4711"});

  // Saving the same settings writes the very same bytes.
  ASSERT_TRUE(save_settings());
  EXPECT_EQ(file_bytes(settings_path()), old_file);

  // Only a password that the old layout cannot hold switches to escapes (field 7 "esc").
  common_setup.pass_1 = "y";
  EXPECT_EQ(settings_payload(common_setup), "3|12|4|1|%007C|1244|esc|||||||");
  common_setup.pass_1 = QString::fromUtf8("grün");
  EXPECT_EQ(settings_payload(common_setup), QString::fromUtf8("3|12|4|1|bwùk|1244||||||||"));
}

TEST_F(Settings, ScanSettingsSurviveSaveAndLoadInAFieldOlderVersionsIgnore) {
  common_setup.com_num = 3;
  common_setup.mod_addr = 12;
  common_setup.pass_2 = "4711";  // "1244" scrambled
  scan_setup = {10, 40, 60, 20};
  EXPECT_EQ(settings_payload(common_setup, {}, scan_setup), "3|12|256|0||1244||||||10,40,60,20||");
  ASSERT_TRUE(save_settings());
  scan_setup = {};
  scribble();
  load_settings();
  EXPECT_EQ(scan_setup, (t_scan_settings{10, 40, 60, 20}));
  EXPECT_EQ(common_setup.com_num, 3);
  EXPECT_EQ(common_setup.mod_addr, 12);

  // A reader that knows nothing of the field reads the rest as before.
  t_common_setup older;
  apply_settings_payload("3|12|256|0||1244||||||10,40,60,20||", older);
  EXPECT_EQ(older.com_num, 3);
  EXPECT_EQ(older.pass_2, "4711");
  // A damaged field gives the defaults.
  t_scan_settings scan{1, 1, 1, 1};
  apply_settings_payload("3|12|256|0||1244||||||10,400,60,20||", older, nullptr, &scan);
  EXPECT_EQ(scan, t_scan_settings{});
}

TEST_F(Settings, FailedSaveKeepsTheOldFileAndReports) {
  common_setup.com_num = 4;
  ASSERT_TRUE(save_settings());
  const QByteArray before = file_bytes(settings_path());
  ASSERT_TRUE(QFile::rename(settings_path(), dir_ + "/moved"));
  ASSERT_TRUE(QDir(dir_).mkdir("Korvalis_8.cfg"));  // the target is now a folder
  common_setup.com_num = 9;
  EXPECT_FALSE(save_settings());
  EXPECT_EQ(errors_.size(), 1);
  EXPECT_TRUE(QFileInfo(settings_path()).isDir());
  EXPECT_EQ(file_bytes(dir_ + "/moved"), before);
}

TEST_F(Settings, ScrambleIsItsOwnInverse) {
  EXPECT_EQ(scramble_pass("y"), "|");
  EXPECT_EQ(scramble_pass(QString(QChar(0x1F))), QString(QChar(0x1A)));
  EXPECT_EQ(scramble_pass("9387"), "<6=2");
  const QString any = QString::fromUtf8("Größe € 😀 y|");
  EXPECT_EQ(scramble_pass(scramble_pass(any)), any);
}

using StartupLog = StorageTest;

TEST_F(StartupLog, WrittenOnlyWhenSomethingWasLogged) {
  const QString dir = make_work_dir();
  EXPECT_TRUE(write_startup_log());
  EXPECT_FALSE(work_file_exists(kStartupLogFile));

  add_startup_log_line("language pack file not found");
  add_startup_log_line("no custom logo");
  add_startup_log_line("no custom icon");
  ASSERT_TRUE(write_startup_log());
  EXPECT_EQ(file_bytes(dir + "/Korvalis_init.log"),
            encode_sum_file(u"language pack file not found\r\nno custom logo\r\nno custom icon\r\n"));

  // The next start-up that logs replaces it; one with characters beyond a byte still writes.
  startup_log.clear();
  add_startup_log_line(QString::fromUtf8("Файл. Logo file load failed!"));
  ASSERT_TRUE(write_startup_log());
  EXPECT_EQ(read_work_file(kStartupLogFile), "????. Logo file load failed!\r\n");
  EXPECT_TRUE(errors_.isEmpty());
}

}  // namespace
}  // namespace kvl::test
