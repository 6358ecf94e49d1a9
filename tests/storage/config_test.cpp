// Configuration files: exact bytes of the current format, round trips for every model, the
// comment rule, the legacy format with its model table, damaged files, the change check.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>

#include "core/common_data.h"
#include "core/conversions.h"
#include "core/device_model.h"
#include "file_test_helpers.h"
#include "storage/config_file.h"
#include "storage_fixture.h"

namespace kvl::test {
namespace {

// Everything a load may change.
struct Snapshot {
  // Kept as int32 so a snapshot compares the whole register image, not just the parameter block.
  std::vector<std::int32_t> regs;
  int dev_mode, aout_mode, fw;
  QString comment;
  bool comment_chg, cfg_loaded;
  QString compare_str;

  static Snapshot take() {
    // Copies every global a load may change, so a test can prove a failed load left all of them
    // alone.
    return {std::vector<std::int32_t>(dev_regs.begin(), dev_regs.end()),
            common_setup.dev_mode,
            common_setup.aout_mode,
            ol_regs[4],
            common_setup.comment_str,
            common_setup.comment_chg,
            common_setup.cfg_loaded,
            common_setup.compare_str};
  }
  // The defaulted comparison covers every field, so any single changed global makes two snapshots
  // unequal.
  bool operator==(const Snapshot&) const = default;
};

class ConfigFile : public StorageTest {
 protected:
  // The loaders work on globals, so each test starts from zeroed registers and a fresh setup to
  // keep earlier tests from leaking in.
  void SetUp() override {
    StorageTest::SetUp();
    dev_regs.fill(0);
    ol_regs.fill(0);
    common_setup = t_common_setup{};
    path_ = tmp_.path() + "/set.vaq";
  }
  // Firmware lives in ol_regs[4], and dev_mode holds the model bit, not the model index.
  void select(int model, int aout = 0, int fw = 412, const QString& comment = "Kessel 3") {
    common_setup.dev_mode = model_bit(model);
    common_setup.aout_mode = aout;
    ol_regs[4] = fw;
    common_setup.comment_str = comment;
  }
  // Wraps the payload in the container with its 0x1A and checksum, so the tests can write any
  // payload as a file that passes the checksum.
  void put_payload(const QByteArray& payload) { put_bytes(path_, container_bytes(payload)); }

  MessageLog msgs_;
  QString path_;
};

// Header of the current format as the format description lays it out.
QByteArray current_header(const QByteArray& comment, int fw, int mode, int aout) {
  // The mode is the model bit; for example m_vaq21 gives 4, as the comment tests below use.
  return "\xFE|" + comment + "|" + QByteArray::number(fw) + "|" + QByteArray::number(mode) + "|" +
         QByteArray::number(aout) + "||||||||";
}

TEST_F(ConfigFile, ParameterBlockTextHasOneValuePerRegisterOfTheModel) {
  select(m_vaq21);
  // Register 1139 is the last of VAQ21's 140 parameters; 1140 must not appear.
  dev_regs[1000] = 1500, dev_regs[1001] = 0, dev_regs[1002] = 20, dev_regs[1139] = -7;
  dev_regs[1140] = 99;  // beyond the block
  const QString t = param_block_text();
  // Register 1003 stays 0 from SetUp, giving the fourth value.
  EXPECT_TRUE(t.startsWith("1500|0|20|0|"));
  EXPECT_TRUE(t.endsWith("|-7|"));
  // One bar ends each value, so the bar count equals the model's parameter count: 140 here, 127
  // for KYR-DX.
  EXPECT_EQ(t.count('|'), 140);
  select(m_kyr_dx);
  EXPECT_EQ(param_block_text().count('|'), 127);
}

TEST_F(ConfigFile, SaveWritesTheDescribedBytesAndLoadBringsEveryModelBack) {
  for (int m = 0; m < kModelCount; ++m) {
    SCOPED_TRACE(m);
    const int n = expected_count(m);
    select(m, m % 2, 400 + 3 * m, "Kessel " + QString::number(m));
    fill_params(m);
    ASSERT_TRUE(save_config_file(path_));
    const QByteArray payload =
        current_header("Kessel " + QByteArray::number(m), 400 + 3 * m, 1 << m, m % 2) + block_bytes(n);
    EXPECT_EQ(file_bytes(path_), container_bytes(payload));
    const Snapshot saved = Snapshot::take();

    // Another set, model, output mode, version and comment in the image.
    fill_params(m + 50);
    // Every field is changed to something else so that the load has to restore each one.
    select((m + 9) % kModelCount, 1 - m % 2, 999, "anders");
    ASSERT_TRUE(load_config_file(path_));
    EXPECT_EQ(common_setup.dev_mode, 1 << m);
    EXPECT_EQ(common_setup.aout_mode, m % 2);
    EXPECT_EQ(ol_regs[4], 400 + 3 * m);
    EXPECT_EQ(common_setup.comment_str, "Kessel " + QString::number(m));
    // A current-format load marks the comment as changed, while a legacy load leaves it false, as
    // the legacy test shows.
    EXPECT_TRUE(common_setup.comment_chg);
    for (int r = 0; r < n; ++r) ASSERT_EQ(dev_regs[1000 + r], saved.regs[1000 + r]) << r;
    // Registers beyond the model's block are not part of the file.
    for (int r = n; r < 140; ++r) ASSERT_EQ(dev_regs[1000 + r], sample_value(m + 50, r)) << r;
  }
  EXPECT_TRUE(msgs_.log().empty());
}

TEST_F(ConfigFile, CommentBarsBecomeLineBreaksWithOneMorePerThree) {
  const struct {
    QString comment;
    QByteArray stored;
  } rows[] = {
      {"a|b|c|d", "a\r\nb\r\nc\r\nd\r\n"},
      {"a|b", "a\r\nb"},
      {"|||||", "\r\n\r\n\r\n\r\n\r\n\r\n"},
      {"||||||", "\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n"},
      {"Zeile 1\r\nZeile 2", "Zeile 1\r\nZeile 2"},  // line breaks of the memo stay as they are
      {QString::fromUtf8("Kühler ß"), "K\xFChler \xDF"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.comment.toStdString());
    select(m_vaq21, 0, 412, r.comment);
    ASSERT_TRUE(save_config_file(path_));
    EXPECT_EQ(file_bytes(path_), container_bytes(current_header(r.stored, 412, 4, 0) + block_bytes(140)));
    common_setup.comment_str.clear();
    ASSERT_TRUE(load_config_file(path_));
    // Loading keeps the stored bytes as Latin-1; the bars are not restored.
    EXPECT_EQ(common_setup.comment_str, QString::fromLatin1(r.stored));
  }
}

TEST_F(ConfigFile, CommentBeyondLatin1IsRefusedAndTheOldFileKept) {
  select(m_vaq21, 0, 412, "alt");
  ASSERT_TRUE(save_config_file(path_));
  const QByteArray old = file_bytes(path_);
  select(m_vaq21, 0, 412, QString::fromUtf8("Preis 5 €"));
  // The euro sign has no Latin-1 byte, so the save is refused with exactly one error and the
  // earlier file stays as it was.
  EXPECT_FALSE(save_config_file(path_));
  EXPECT_EQ(errors_.size(), 1);
  EXPECT_EQ(file_bytes(path_), old);
}

TEST_F(ConfigFile, MoreValuesThanTheModelNeedsLoadFewerFailWithNothingChanged) {
  for (int m : {int(m_vaq21), int(m_qor20), int(m_kyr4_dp)}) {
    SCOPED_TRACE(m);
    const int n = expected_count(m);
    QByteArray more = current_header("mehr", 420, 1 << m, 1);
    // Five values beyond the count and a trailing text without a bar are both ignored.
    for (int i = 0; i < n + 5; ++i) more += QByteArray::number(i * 11 - 3) + "|";
    put_payload(more + "Rest ohne Trenner");
    select(m_vaq20);
    fill_params(1);
    ASSERT_TRUE(load_config_file(path_));
    EXPECT_EQ(common_setup.dev_mode, 1 << m);
    for (int i = 0; i < n; ++i) ASSERT_EQ(dev_regs[1000 + i], i * 11 - 3);
    if (n < 140) {
      EXPECT_EQ(dev_regs[1000 + n], sample_value(1, n));
    }

    // Each tail leaves the nth value missing, empty or not an integer; all three must fail with
    // kText77 and leave the snapshot unchanged.
    for (const QByteArray& tail : {QByteArray(""), QByteArray("|"), QByteArray("5x|")}) {
      QByteArray fewer = current_header("weniger", 430, 1 << m, 1);
      for (int i = 0; i < n - 1; ++i) fewer += "7|";
      put_payload(fewer + tail);
      select(m_vaq20, 0, 412, "bleibt");
      fill_params(2);
      const Snapshot before = Snapshot::take();
      MessageLog::clear();
      EXPECT_FALSE(load_config_file(path_));
      EXPECT_EQ(MessageLog::texts(), std::vector<QString>{kText77});
      EXPECT_TRUE(Snapshot::take() == before);
    }
  }
}

TEST_F(ConfigFile, ModeThatIsNoModelBitBecomesModel8) {
  // 768 sets two model bits (512 and 256), so it matches no single model and falls back to 256,
  // model 8.
  QByteArray p = current_header("", 400, 768, 0);
  for (int i = 0; i < 127; ++i) p += "1|";
  put_payload(p);
  select(m_vaq20);
  ASSERT_TRUE(load_config_file(path_));
  EXPECT_EQ(common_setup.dev_mode, 256);
  // Missing or odd header numbers take their defaults: version 400, mode 0 (model 8), output 0.
  p = "\xFE|x|4.12||abc||||||||";
  for (int i = 0; i < 127; ++i) p += "2|";
  put_payload(p);
  select(m_vaq20, 1, 1);
  ASSERT_TRUE(load_config_file(path_));
  EXPECT_EQ(ol_regs[4], 400);
  EXPECT_EQ(common_setup.dev_mode, 256);
  EXPECT_EQ(common_setup.aout_mode, 0);
}

// ---------------------------------------------------------------------------------------------
// Legacy format: field 1 and 2 ignored, version with a dot, output number, 1000 slots, variant
// flag, family flag, subtype code.

QByteArray legacy_payload(const QByteArray& version, const QByteArray& out_num, const QByteArray& variant,
                          const QByteArray& family, const QByteArray& subtype, const QByteArray& first = "Typ") {
  QByteArray p = first + "|Kommentar|" + version + "|" + out_num + "|";
  // Slot i holds 5000+i, so each loaded register shows which slot it came from.
  for (int i = 0; i < 1000; ++i) p += QByteArray::number(5000 + i) + "|";
  return p + variant + "|" + family + "|" + subtype + "|";
}

TEST_F(ConfigFile, LegacyFilesTakeTheModelOfTheTable) {
  const struct {
    const char *variant, *family, *subtype;
    int mode;
  } rows[] = {
      {"0", "0", "1001", 1},    {"0", "0", "0", 1},       {"1", "0", "7", 4},       {"-3", "0", "1001", 4},
      {"0", "1", "1001", 128},  {"0", "5", "x", 128},     {"1", "1", "1001", 512},  {"1", "1", "1000", 1024},
      {"2", "1", "1006", 1024}, {"1", "1", "1002", 2048}, {"1", "2", "1004", 2048}, {"1", "1", "1003", 4096},
      {"1", "1", "1005", 4096}, {"1", "1", "1007", 256},  {"1", "1", "0", 256},     {"1", "1", "kein", 256},
      {"1", "1", "", 256},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(std::string(r.variant) + "/" + r.family + "/" + r.subtype);
    put_payload(legacy_payload("4.12", "20", r.variant, r.family, r.subtype));
    select(m_vaq20, 0, 999, "bleibt");
    common_setup.comment_chg = false;
    ASSERT_TRUE(load_config_file(path_));
    EXPECT_EQ(common_setup.dev_mode, r.mode);
    EXPECT_EQ(common_setup.aout_mode, 1);
    EXPECT_EQ(ol_regs[4], 412);
    // Legacy files carry no usable comment, so the current one and its changed flag stay as they
    // are.
    EXPECT_EQ(common_setup.comment_str, "bleibt");
    EXPECT_FALSE(common_setup.comment_chg);
    // Only the first 140 of the 1000 slots are read, as many as the VAQ20 selected before the load
    // takes.
    for (int i = 0; i < 140; ++i) ASSERT_EQ(dev_regs[1000 + i], 5000 + i);
  }
  EXPECT_TRUE(msgs_.log().empty());
}

TEST_F(ConfigFile, LegacySlotsAreReadWithTheCountOfTheModelSelectedBefore) {
  // A qor file (family set, variant clear) while a vaq model is selected: 140 values.
  put_payload(legacy_payload("4.05", "21", "0", "1", "0"));
  select(m_vaq21);
  fill_params(3);
  ASSERT_TRUE(load_config_file(path_));
  EXPECT_EQ(common_setup.dev_mode, 128);
  EXPECT_EQ(common_setup.aout_mode, 0);
  EXPECT_EQ(ol_regs[4], 405);
  for (int i = 0; i < 140; ++i) ASSERT_EQ(dev_regs[1000 + i], 5000 + i);

  // A vaq file while a qor model is selected: 127 values, register 127 onward untouched.
  put_payload(legacy_payload("4.05", "4", "1", "0", "0"));
  select(m_qor21);
  fill_params(4);
  ASSERT_TRUE(load_config_file(path_));
  EXPECT_EQ(common_setup.dev_mode, 4);
  for (int i = 0; i < 127; ++i) ASSERT_EQ(dev_regs[1000 + i], 5000 + i);
  // Registers beyond QOR21's 127 keep the values fill_params(4) put there.
  for (int i = 127; i < 140; ++i) ASSERT_EQ(dev_regs[1000 + i], sample_value(4, i));
}

TEST_F(ConfigFile, LegacyVersionsAndNumbers) {
  const struct {
    QByteArray payload;
    bool loads;
    int fw;
  } rows[] = {
      {legacy_payload("4.0", "20", "0", "0", "0"), false, 0},  // 40 after removing the dot
      {legacy_payload("4.00", "20", "0", "0", "0"), true, 400},
      {legacy_payload("3.99", "20", "0", "0", "0"), false, 0},
      {legacy_payload("4..1.2", "20", "0", "0", "0"), true, 412},
      {legacy_payload("41.5", "20", "0", "0", "0"), true, 415},  // the dots go, the rest counts
      {legacy_payload("10.5", "20", "0", "0", "0"), false, 0},
      {legacy_payload("v4.12", "20", "0", "0", "0"), false, 0},
      {legacy_payload("4.12", "", "0", "0", "0"), false, 0},
      {legacy_payload("4.12", "20mA", "0", "0", "0"), false, 0},
      {legacy_payload("4.12", "20", "ja", "0", "0"), false, 0},
      {legacy_payload("4.12", "20", "0", "", "0"), false, 0},
      {legacy_payload("4.12", "20", "0", "0", "0", ""), true, 412},  // empty first field
      {legacy_payload("4.12", "20", "0", "0", "0", "\xFE\xFE"), true, 412},  // two characters
      {legacy_payload("4.12", "20", "0", "0", "0", "\xFE "), true, 412},
      {legacy_payload("4.12", "20", "0", "0", "0").left(3000), false, 0},  // too few fields
  };
  int i = 0;
  for (const auto& r : rows) {
    SCOPED_TRACE(i++);
    put_payload(r.payload);
    select(m_kyr_dv, 0, 999, "bleibt");
    fill_params(5);
    const Snapshot before = Snapshot::take();
    MessageLog::clear();
    // Failed legacy loads here log no message and leave every global unchanged.
    EXPECT_EQ(load_config_file(path_), r.loads);
    if (r.loads) {
      EXPECT_EQ(ol_regs[4], r.fw);
      EXPECT_EQ(common_setup.dev_mode, 1);
      EXPECT_EQ(common_setup.aout_mode, 1);
    } else {
      EXPECT_TRUE(Snapshot::take() == before);
    }
    EXPECT_TRUE(MessageLog::log().empty());
  }
}

TEST_F(ConfigFile, LegacyParameterThatIsNoIntegerGivesText77AndChangesNothing) {
  QByteArray p = legacy_payload("4.12", "20", "1", "1", "1001");
  // Slot 3 becomes a decimal, which must fail the whole load with kText77 rather than load part of
  // the file.
  p.replace("|5003|", "|50.3|");
  put_payload(p);
  select(m_vaq21);
  fill_params(6);
  const Snapshot before = Snapshot::take();
  EXPECT_FALSE(load_config_file(path_));
  EXPECT_EQ(MessageLog::texts(), std::vector<QString>{kText77});
  EXPECT_TRUE(Snapshot::take() == before);
}

// ---------------------------------------------------------------------------------------------
// Damaged files

TEST_F(ConfigFile, DamagedFilesChangeNothing) {
  QByteArray good = current_header("gut", 412, 4, 0);
  for (int i = 0; i < 140; ++i) good += QByteArray::number(i) + "|";
  const QByteArray file = container_bytes(good);
  auto with_value = [&](const QByteArray& v) {
    QByteArray p = good;
    p.replace("|17|", "|" + v + "|");
    return container_bytes(p);
  };
  QByteArray wrong_sum = file;
  // Changes the last checksum digit so it can no longer match.
  wrong_sum.back() = wrong_sum.back() == '1' ? '2' : '1';
  QByteArray no_marker = file;
  no_marker.remove(no_marker.indexOf('\x1A'), 1);

  const struct {
    const char* name;
    QByteArray bytes;
    // True where the container is intact and a value or the block is bad, which logs kText77;
    // container and checksum faults are refused silently.
    bool text77;
  } rows[] = {
      {"wrong checksum", wrong_sum, false},
      {"missing 0x1A", no_marker, false},
      {"checksum not a number",
       good + "\x1A"
              "12a",
       false},
      {"truncated", file.left(file.size() / 2), false},
      {"truncated in the checksum", file.left(file.size() - 2), false},
      {"empty", QByteArray(), false},
      {"only the marker",
       "\x1A"
       "0",
       false},
      {"digits followed by a line break", with_value("17\r\n"), true},
      {"digits followed by a blank", with_value("17 "), true},
      {"blank before digits", with_value(" 17"), true},
      {"decimal value", with_value("1.5"), true},
      {"empty value", with_value(""), true},
      {"beyond 32 bits", with_value("2147483648"), true},
      {"sign alone", with_value("-"), true},
      {"byte above 0x7F in a value", with_value("1\xB2"), true},
      {"NUL in a value",
       with_value(QByteArray("1\0"
                             "7",
                             3)),
       true},
      {"marker with a second byte above 0x7F", container_bytes("\xFE\xFF" + good.mid(1)), false},
      {"marker only, nothing else", container_bytes("\xFE"), true},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    put_bytes(path_, r.bytes);
    select(m_qor20, 1, 777, "alt");
    // A non-empty snapshot string lets the check notice if a failed load resets it.
    common_setup.compare_str = "1|2|";
    fill_params(7);
    const Snapshot before = Snapshot::take();
    MessageLog::clear();
    EXPECT_FALSE(load_config_file(path_));
    EXPECT_EQ(MessageLog::texts(), r.text77 ? std::vector<QString>{kText77} : std::vector<QString>{});
    EXPECT_TRUE(Snapshot::take() == before);
  }
}

TEST_F(ConfigFile, HugeFilesAreReadInOnePassOrRefused) {
  // 20 MB of values in a legacy file, and a current file with a 20 MB comment: both load fast,
  // the comment cut to what a device can hold.
  QByteArray legacy = legacy_payload("4.12", "20", "0", "0", "0");
  legacy += QByteArray(20 * 1024 * 1024, '7');
  put_payload(legacy);
  select(m_vaq20);
  QElapsedTimer t;
  t.start();
  EXPECT_TRUE(load_config_file(path_));
  // The comment is cut to kDescriptionMaxChars 'k' characters when loaded.
  QByteArray big = current_header(QByteArray(20 * 1024 * 1024, 'k'), 412, 1, 0);
  for (int i = 0; i < 140; ++i) big += "3|";
  put_payload(big);
  EXPECT_TRUE(load_config_file(path_));
  EXPECT_EQ(common_setup.comment_str, QString(kDescriptionMaxChars, QLatin1Char('k')));
  // Beyond the container's limit the file is refused without being parsed.
  put_bytes(path_, QByteArray(70 * 1024 * 1024, '1'));
  EXPECT_FALSE(load_config_file(path_));
  // The elapsed time is only recorded, not asserted.
  RecordProperty("huge_files_ms", int(t.elapsed()));
}

TEST_F(ConfigFile, FileThatCannotBeReplacedIsKeptAndTheErrorReported) {
  select(m_vaq21, 0, 412, "alt");
  fill_params(8);
  ASSERT_TRUE(save_config_file(path_));
  const QByteArray old = file_bytes(path_);
  fill_params(9);
  bool ok = true;
  {
    Unreplaceable lock(path_);
    // The test skips where the file system offers no way to keep the file from being replaced.
    if (!lock.ok()) GTEST_SKIP() << "no way to protect a file here";
    ok = save_config_file(path_);
  }
  EXPECT_FALSE(ok);
  ASSERT_EQ(errors_.size(), 1);
  EXPECT_TRUE(errors_[0].startsWith(path_)) << errors_[0].toStdString();
  EXPECT_EQ(file_bytes(path_), old);
  // The failed save leaves no temporary file beside set.vaq.
  EXPECT_EQ(QDir(tmp_.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"set.vaq"});
}

// ---------------------------------------------------------------------------------------------

TEST_F(ConfigFile, ChangeCheckAsksOnlyWhenTheParametersDifferFromTheSnapshot) {
  select(m_vaq21);
  fill_params(10);
  // Without a snapshot the check returns true without asking.
  EXPECT_TRUE(confirm_discard_changes());  // no snapshot yet
  // Only the parameter block text is compared, so the changes to the comment and output mode below
  // cause no question.
  common_setup.compare_str = param_block_text();
  common_setup.comment_str = "anders";  // the comment does not count
  common_setup.aout_mode = 1;
  EXPECT_TRUE(confirm_discard_changes());
  EXPECT_TRUE(MessageLog::log().empty());

  // One changed register makes the block differ from the snapshot, so the question is asked;
  // Cancel returns false and Confirm returns true.
  dev_regs[1005] += 1;
  MessageLog::answer() = kDlgCancel;
  EXPECT_FALSE(confirm_discard_changes());
  MessageLog::answer() = kDlgConfirm;
  EXPECT_TRUE(confirm_discard_changes());
  ASSERT_EQ(MessageLog::log().size(), 2u);
  EXPECT_EQ(MessageLog::log()[0].first, form_question);
  EXPECT_EQ(MessageLog::log()[0].second, kText76);
}

TEST_F(ConfigFile, ProposedNameIsSafeForAFileName) {
  EXPECT_EQ(proposed_config_name("VAQ21", "12345678"), "VAQ21_12345678");
  // "/" becomes "-" and outer blanks are trimmed; empty input gives an empty name.
  EXPECT_EQ(proposed_config_name("VAQ21-ThC/D", " 1/2.. "), "VAQ21-ThC-D_1-2..");
  EXPECT_EQ(proposed_config_name("", " "), "");
}

}  // namespace
}  // namespace kvl::test
