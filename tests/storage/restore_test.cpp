// Restore files: the first read creates the file and disables the menu item, later reads keep it
// and enable the item; the restore brings the first-read set back; names from any model and any
// serial number stay inside the work directory.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>

#include "core/common_data.h"
#include "core/device_model.h"
#include "file_test_helpers.h"
#include "storage/config_file.h"
#include "storage/restore_file.h"
#include "storage_fixture.h"

namespace kvl::test {
namespace {

class Restore : public StorageTest {
 protected:
  void SetUp() override {
    StorageTest::SetUp();
    dir_ = make_work_dir();
    dev_regs.fill(0);
    common_setup = t_common_setup{};
    common_setup.dev_mode = model_bit(m_vaq21);
    menu_.clear();
    set_restore_hooks({nullptr, [this](bool on) { menu_.push_back(on); }});
  }
  void TearDown() override {
    set_restore_hooks({});
    StorageTest::TearDown();
  }
  // The menu item as the window would show it (it starts enabled).
  bool menu_enabled() const { return menu_.empty() || menu_.back(); }
  // The serial number registers 123 .. 126 from eight raw bytes (first character in the low byte).
  static void set_serial(const QByteArray& raw) {
    const QByteArray b = raw.leftJustified(8, '\0', true);
    for (int i = 0; i < 4; ++i)
      dev_regs[kParamBase + 123 + i] =
          static_cast<unsigned char>(b[2 * i]) | (static_cast<unsigned char>(b[2 * i + 1]) << 8);
  }
  // A first-read set with the given serial number.
  static void read_set(int seed, const QByteArray& serial) {
    fill_params(seed);
    set_serial(serial);
  }
  // Every file below the per-user folder, relative to it.
  QStringList all_files() const {
    QStringList out;
    QDirIterator it(config_, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) out << QDir(config_).relativeFilePath(it.next());
    out.sort();
    return out;
  }
  QString dir_;
  MessageLog msgs_;
  std::vector<bool> menu_;
};

TEST_F(Restore, FirstReadCreatesTheFileLaterReadsKeepItAndEnableTheMenu) {
  read_set(1, "12345678");
  const QByteArray first = container_bytes(block_bytes(140));
  const std::vector<std::int32_t> first_regs(dev_regs.begin() + 1000, dev_regs.begin() + 1140);
  ASSERT_TRUE(menu_enabled());
  save_restore_point();
  EXPECT_FALSE(restore_menu_enabled());
  EXPECT_EQ(file_bytes(dir_ + "/VAQ21_12345678"), first);
  EXPECT_FALSE(menu_enabled());

  // The second read of the same device, with other values: the file stays as it was.
  read_set(2, "12345678");
  save_restore_point();
  EXPECT_EQ(file_bytes(dir_ + "/VAQ21_12345678"), first);
  EXPECT_TRUE(menu_enabled());

  // Edits, then the restore: the first-read values come back with text 53; the snapshot, the
  // comment and the model stay.
  common_setup.compare_str = "";
  common_setup.comment_str = "Notiz";
  dev_regs[1010] = 4711;
  EXPECT_TRUE(restore_parameters_logic());
  EXPECT_EQ(MessageLog::texts(), std::vector<QString>{kText53});
  // The serial number registers come back from the file as well.
  EXPECT_EQ(std::vector<std::int32_t>(dev_regs.begin() + 1000, dev_regs.begin() + 1140), first_regs);
  EXPECT_EQ(common_setup.compare_str, "");
  EXPECT_EQ(common_setup.comment_str, "Notiz");
  EXPECT_EQ(common_setup.dev_mode, model_bit(m_vaq21));
  EXPECT_EQ(all_files(), QStringList{"Halvorn/Korvalis8/VAQ21_12345678"});
}

TEST_F(Restore, UnsavedChangesAreAskedAndCancelReadsNothing) {
  read_set(3, "A1");
  save_restore_point();
  common_setup.compare_str = param_block_text();
  dev_regs[1020] = -5;
  MessageLog::answer() = kDlgCancel;
  EXPECT_FALSE(restore_parameters_logic());
  EXPECT_EQ(MessageLog::texts(), std::vector<QString>{kText76});
  EXPECT_EQ(dev_regs[1020], -5);
  MessageLog::clear();
  MessageLog::answer() = kDlgConfirm;
  EXPECT_TRUE(restore_parameters_logic());
  EXPECT_EQ(MessageLog::texts(), (std::vector<QString>{kText76, kText53}));
  EXPECT_EQ(dev_regs[1020], sample_value(3, 20));
}

TEST_F(Restore, BlankSerialNumberWritesNothing) {
  for (const QByteArray& blank : {QByteArray(8, ' '), QByteArray(8, '\0'), QByteArray("\t \x01\x1F \r\n ")}) {
    read_set(4, blank);
    save_restore_point();
    EXPECT_TRUE(menu_.empty());  // unchanged
    EXPECT_EQ(all_files(), QStringList{});
  }
  // The restore looks for the bare "_" name and reports text 65.
  EXPECT_FALSE(restore_parameters_logic());
  EXPECT_EQ(MessageLog::texts(), std::vector<QString>{kText65});
  // ... and finds a file of that name when one exists.
  ASSERT_TRUE(write_sum_file(dir_ + "/VAQ21_", block_bytes(140)));
  fill_params(5);
  set_serial("        ");
  EXPECT_TRUE(restore_parameters_logic());
  EXPECT_EQ(dev_regs[1000], sample_value(4, 0));
}

TEST_F(Restore, EveryModelAndAnySerialNumberGetsAFileInsideTheWorkDirectory) {
  const QByteArray serials[] = {
      // Distinct after the mapping ("/" and "." would both read "-").
      "12345678",  " 42     ",         "a/b",      "..", "../../x", "/", "a\\b\x01z", "\x7F\x1B[2J",
      "x:*?<>|\"", "\xE4\xF6\xFC\xFF", "..\\..\\",
  };
  int files = 0;
  for (int m = 0; m < kModelCount; ++m) {
    for (const QByteArray& sn : serials) {
      SCOPED_TRACE(std::to_string(m) + " " + sn.toHex().toStdString());
      common_setup.dev_mode = model_bit(m);
      read_set(m * 100 + files, sn);
      const auto before = all_files();
      save_restore_point();
      const auto after = all_files();
      ASSERT_EQ(after.size(), before.size() + 1) << "one new file";
      QString added;
      for (const QString& f : after)
        if (!before.contains(f)) added = f;
      EXPECT_TRUE(added.startsWith("Halvorn/Korvalis8/")) << added.toStdString();
      EXPECT_EQ(added.count('/'), 2) << added.toStdString();
      EXPECT_FALSE(menu_enabled());
      ++files;

      // Found again: by the next read and by the restore.
      const std::int32_t first = dev_regs[1001];
      save_restore_point();
      EXPECT_TRUE(menu_enabled());
      dev_regs[1001] = first + 1;
      EXPECT_TRUE(restore_parameters_logic());
      EXPECT_EQ(dev_regs[1001], first);
    }
  }
  EXPECT_TRUE(errors_.isEmpty()) << errors_.join("\n").toStdString();
  EXPECT_TRUE(QFileInfo(dir_ + "/VAQ21-ThC-D_12345678").isFile());
  EXPECT_EQ(restore_file_name("VAQ21-ThC/D", "12345678"), "\\VAQ21-ThC-D_12345678");
}

TEST_F(Restore, MissingOrDamagedFilesLeaveTheRegistersAlone) {
  read_set(6, "SN1");
  save_restore_point();
  fill_params(7);
  set_serial("SN1");
  const reg_image edited = dev_regs;

  // Another model selected by hand: its own name, no file.
  common_setup.dev_mode = model_bit(m_vaq20);
  EXPECT_FALSE(restore_parameters_logic());
  EXPECT_EQ(MessageLog::texts(), std::vector<QString>{kText65});
  EXPECT_TRUE(dev_regs == edited);

  common_setup.dev_mode = model_bit(m_vaq21);
  const QString path = dir_ + "/VAQ21_SN1";
  const QByteArray good = file_bytes(path);
  QByteArray bad_value = block_bytes(140);
  bad_value.replace(0, 1, "x");
  const QByteArray damaged[] = {
      good.left(good.size() - 1) + (good.endsWith('0') ? "1" : "0"),  // checksum
      container_bytes(bad_value),  // a value
      container_bytes("1|2|3|"),  // too few values
  };
  for (const QByteArray& d : damaged) {
    put_bytes(path, d);
    MessageLog::clear();
    EXPECT_FALSE(restore_parameters_logic());
    EXPECT_EQ(MessageLog::texts(), std::vector<QString>{kText77});
    EXPECT_TRUE(dev_regs == edited);
  }
}

TEST_F(Restore, WriteFailureIsReportedAndTheMenuDisabledAllTheSame) {
  // A folder where the file should go: the write fails.
  ASSERT_TRUE(QDir(dir_).mkpath("VAQ21_BLOCK/inner"));
  read_set(8, "BLOCK");
  save_restore_point();
  EXPECT_EQ(errors_.size(), 1);
  EXPECT_FALSE(menu_enabled());
  EXPECT_TRUE(QFileInfo(dir_ + "/VAQ21_BLOCK/inner").isDir());
}

TEST_F(Restore, MenuStateGoesThroughTheWindowHooks) {
  std::vector<bool> states;
  set_restore_hooks({[] { return QStringLiteral("Schild"); }, [&](bool on) { states.push_back(on); }});
  read_set(9, "77");
  save_restore_point();
  save_restore_point();
  EXPECT_EQ(states, (std::vector<bool>{false, true}));
  EXPECT_TRUE(QFileInfo(dir_ + "/Schild_77").isFile());
}

}  // namespace
}  // namespace kvl::test
