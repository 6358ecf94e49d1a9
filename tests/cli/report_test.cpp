// korvalis8-cli report: the PDF of a configuration file of each family, read back with the
// poppler tools (pdftotext, pdfinfo) as a reader of the file would; and the input it refuses.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <memory>

#include "cli_fixture.h"
#include "core/common_data.h"
#include "core/conversions.h"
#include "core/default_params.h"
#include "core/device_model.h"
#include "storage/config_file.h"
#include "storage/report_data.h"
#include "storage/set_compare.h"
#include "storage/set_view.h"
#include "texts/text_table.h"

namespace kvl::test {
namespace {

// Output of a poppler tool for a file; empty when it did not run.
QString poppler(const QString& tool, const QStringList& args) {
  QProcess p;
  p.start(tool, args);
  if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) return {};
  return QString::fromUtf8(p.readAllStandardOutput());
}

// Text without its white space: a caption reads the same wherever the layout breaks or spaces
// it (and however a text extractor guesses the blanks between glyphs).
QString flat(const QString& s) {
  static const QRegularExpression space(QStringLiteral("\\s+"));
  return QString(s).remove(space);
}

struct family_case {
  const char* label;
  int model;
  int aout;
  const char* serial;
  const char* tag;
  bool sensor_pages;  // the calibration pages of the sensor inputs (vaq)
  bool supply;  // the supply-circuit calibration (qor)
};

const family_case kFamilies[] = {
    {"vaq", m_vaq21, 0, "11112222", "KESSEL 1", true, false},
    {"qor", m_qor21, 1, "33334444", "PUMPE 2", false, true},
    {"kyr", m_kyr4_dp, 0, "55556666", "SCHIENE", false, false},
};

class CliReport : public CliTest {
 protected:
  static void SetUpTestSuite() {
    CliTest::SetUpTestSuite();
    init_dec_sep();
    init_texts();
  }
  void SetUp() override {
    CliTest::SetUp();
    saved_regs_ = std::make_unique<reg_image>(dev_regs);
    saved_setup_ = common_setup;
  }
  void TearDown() override {
    dev_regs = *saved_regs_;
    common_setup = saved_setup_;
    CliTest::TearDown();
  }

  // The family's default set with a serial number, tag, description and a few calibration
  // values, saved by the program's own save; the set as the program holds it.
  std::unique_ptr<t_param_set> save_case(const family_case& c, const QString& path) {
    dev_regs.fill(0);
    common_setup = t_common_setup{};
    common_setup.dev_mode = model_bit(c.model);
    common_setup.aout_mode = c.aout;
    const auto defaults = default_param_set(c.model);
    for (std::size_t i = 0; i < defaults.size(); ++i) dev_regs[kParamBase + static_cast<int>(i)] = defaults[i];
    pack_text(kParamBase + 119, 8, QString::fromLatin1(c.tag));
    pack_text(kParamBase + 123, 8, QString::fromLatin1(c.serial));
    dev_regs[kParamBase + 57] = 6400;  // output trim at 4 mA
    dev_regs[kParamBase + 51] = 3200;  // output trim at 2 V
    common_setup.comment_str = QStringLiteral("Inbetriebnahme %1\nzweite Zeile").arg(QString::fromLatin1(c.label));
    EXPECT_TRUE(save_config_file(path));
    return current_param_set();
  }

  std::unique_ptr<reg_image> saved_regs_;
  t_common_setup saved_setup_;
};

// Fault caught: a parameter the pages show (or a calibration value) missing from the printed
// pages, a report of another model's pages, the serial number or the checksum left out, a page
// size other than A4.
TEST_F(CliReport, PdfOfEachFamilyHoldsEveryCaptionTheSerialNumberAndTheChecksum) {
  for (const family_case& c : kFamilies) {
    SCOPED_TRACE(c.label);
    const QString cfg =
        file(QStringLiteral("set.%1").arg(QString::fromLatin1(dev_tab[static_cast<size_t>(c.model)].file_ext)));
    const auto set = save_case(c, cfg);
    const QString pdf = file(QStringLiteral("%1.pdf").arg(QString::fromLatin1(c.label)));
    const cli_result r = run({"report", cfg, "-o", pdf});
    ASSERT_EQ(r.code, 0) << r;
    EXPECT_TRUE(r.err.isEmpty()) << r;

    const QString text = flat(poppler(QStringLiteral("pdftotext"),
                                      {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")}));
    ASSERT_FALSE(text.isEmpty()) << "pdftotext read nothing from " << pdf.toStdString();
    EXPECT_TRUE(text.contains(QString::fromLatin1(c.serial))) << text.toStdString();
    EXPECT_TRUE(text.contains(flat(QString::fromLatin1(c.tag)))) << text.toStdString();
    EXPECT_TRUE(
        text.contains(flat(QStringLiteral("Inbetriebnahme %1 zweite Zeile").arg(QString::fromLatin1(c.label)))));
    const QString crc = QString::number(param_crc_of(set->regs, param_count(c.model)));
    EXPECT_TRUE(text.contains(QStringLiteral("ParameterCRC") + crc)) << "checksum " << crc.toStdString();
    EXPECT_TRUE(text.contains(QString::fromUtf8(dev_tab[static_cast<size_t>(c.model)].name)));

    // Every parameter of the pages, by the listing the window's export and the comparison use.
    const std::vector<t_set_param> params = set_params(set_view_lines(*set));
    ASSERT_GT(params.size(), 30u);
    for (const t_set_param& p : params)
      EXPECT_TRUE(text.contains(flat(p.caption)))
          << "caption '" << p.caption.toStdString() << "' (" << p.section.toStdString() << ") is not in the PDF";
    // The calibration values: the pages of the family, not those of another.
    const t_report report = make_report(*set, QDateTime::currentDateTime());
    for (const t_report_section& s : report.sections) {
      EXPECT_TRUE(text.contains(flat(s.page))) << s.page.toStdString();
      if (!s.group.isEmpty()) {
        EXPECT_TRUE(text.contains(flat(s.group))) << s.group.toStdString();
      }
    }
    EXPECT_EQ(text.contains(flat(QStringLiteral("Eingang - Pt100/Thermoelement"))), c.sensor_pages);
    EXPECT_EQ(text.contains(flat(QStringLiteral("Widerstand 0-600 Ohm"))), c.sensor_pages);
    EXPECT_EQ(text.contains(QStringLiteral("Speisestromkreis")), c.supply);
    // The trim position of the set's output mode, and not the other mode's.
    EXPECT_TRUE(text.contains(c.aout == 0 ? QStringLiteral("4mA6400") : QStringLiteral("2V3200")))
        << text.toStdString();
    EXPECT_FALSE(text.contains(c.aout == 0 ? QStringLiteral("2V3200") : QStringLiteral("4mA6400")));

    const QString info = poppler(QStringLiteral("pdfinfo"), {pdf});
    EXPECT_TRUE(info.contains(QStringLiteral("(A4)"))) << info.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Seite1von")));
  }
}

// Fault caught: a report of a device that differs from the report of the file read from it
// (another listing, calibration values or checksum), a device source that is not read at all.
TEST_F(CliReport, DeviceAndTheFileReadFromItGiveTheSameReport) {
  ASSERT_TRUE(start_sim({"addr=2,model=KYR3-DX AC,serial=24681357,tag=SCHIENE%203,text=Einspeisung%20West"}));
  const cli_result read = run({"read", "--port", "COM5", "--addr", "2", "-o", files()});
  ASSERT_EQ(read.code, 0) << read;
  const QString from_file = file(QStringLiteral("file.pdf")), from_device = file(QStringLiteral("device.pdf"));
  cli_result r = run({"report", read.out.trimmed(), "-o", from_file});
  ASSERT_EQ(r.code, 0) << r;
  r = run({"report", "dev:COM5:2", "-o", from_device, "--json"});
  ASSERT_EQ(r.code, 0) << r;
  const QJsonObject o = QJsonDocument::fromJson(r.out.toUtf8()).object();
  EXPECT_EQ(o[QStringLiteral("file")].toString(), from_device);
  EXPECT_EQ(o[QStringLiteral("serial")].toString(), QStringLiteral("24681357"));
  EXPECT_EQ(o[QStringLiteral("model")].toString(), QStringLiteral("KYR3-DX AC"));

  // The same pages but for the time they were made.
  static const QRegularExpression when(QStringLiteral("\\d\\d\\.\\d\\d\\.\\d{4}\\d\\d:\\d\\d"));
  auto text = [](const QString& pdf) {
    return flat(poppler(QStringLiteral("pdftotext"),
                        {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")}))
        .replace(when, QStringLiteral("<time>"));
  };
  const QString a = text(from_file), b = text(from_device);
  EXPECT_TRUE(a.contains(QStringLiteral("24681357")) && a.contains(QStringLiteral("EinspeisungWest")))
      << a.toStdString();
  EXPECT_TRUE(a.contains(QStringLiteral("ParameterCRC") + o[QStringLiteral("checksum")].toString()));
  EXPECT_EQ(a, b);
}

// Fault caught: a crash, a hang, an exit status of success, or a partial or empty PDF left
// behind when the source or the output cannot be used.
TEST_F(CliReport, BadSourceOrOutputIsRefusedWithOneLineAndNoFile) {
  const QString good = file(QStringLiteral("good.vaq"));
  save_case(kFamilies[0], good);
  QFile damaged(file(QStringLiteral("damaged.vaq")));
  ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
  damaged.write("\xFE|not a configuration\x1A");
  damaged.close();
  ASSERT_TRUE(QDir().mkpath(file(QStringLiteral("folder.pdf"))));
  const QString missing_dir = file(QStringLiteral("no/such/folder"));

  struct row {
    QStringList args;
    const char* says;  // part of the error line
    QString not_made;  // a file that must not exist afterwards (empty: none)
  };
  const row rows[] = {
      {{"report", file("nothing.vaq"), "-o", file("a.pdf")}, "no such file", file("a.pdf")},
      {{"report", file("damaged.vaq"), "-o", file("b.pdf")}, "damaged", file("b.pdf")},
      {{"report", good, "-o", missing_dir + "/c.pdf"}, "does not exist", missing_dir},
      {{"report", good, "-o", file("folder.pdf")}, "is a folder", {}},
      {{"report", good, "-o", "/proc/d.pdf"}, "/proc/d.pdf", "/proc/d.pdf"},
      {{"report", good}, "-o", {}},
      {{"report", "dev:COM5:0", "-o", file("e.pdf")}, "address 0", file("e.pdf")},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.args.join(' ').toStdString());
    const cli_result got = run(r.args, 30000);
    EXPECT_FALSE(got.crashed) << got;
    EXPECT_TRUE(got.code == 1 || got.code == 2) << got;
    EXPECT_TRUE(got.one_line_error()) << got;
    EXPECT_TRUE(got.err.contains(QString::fromLatin1(r.says))) << got;
    if (!r.not_made.isEmpty()) {
      EXPECT_FALSE(QFileInfo::exists(r.not_made));
    }
  }
  // Nothing but the files the test made: no temporary file of a failed write either.
  QStringList left = QDir(files()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
  left.sort();
  EXPECT_EQ(left, (QStringList{"damaged.vaq", "good.vaq"}));
}

}  // namespace
}  // namespace kvl::test
