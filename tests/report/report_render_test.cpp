// The report renderer: the pages of a report as a reader of the PDF finds them (pdftotext page
// by page, pdfinfo), for reports made up here, so page breaks can be forced.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "report/report_render.h"

namespace kvl {
namespace {

// Text of page n (0: all pages) without white space, as pdftotext reads it keeping the lines of
// the page (the cells of a table row stay together).
QString page_text(const QString& pdf, int n = 0) {
  QStringList args{QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8")};
  if (n > 0) args << QStringLiteral("-f") << QString::number(n) << QStringLiteral("-l") << QString::number(n);
  args << pdf << QStringLiteral("-");
  QProcess p;
  p.start(QStringLiteral("pdftotext"), args);
  if (!p.waitForFinished(30000) || p.exitCode() != 0) return QStringLiteral("<pdftotext failed>");
  static const QRegularExpression space(QStringLiteral("\\s+"));
  return QString::fromUtf8(p.readAllStandardOutput()).remove(space);
}

int page_count(const QString& pdf) {
  QProcess p;
  p.start(QStringLiteral("pdfinfo"), {pdf});
  if (!p.waitForFinished(30000)) return -1;
  const QRegularExpressionMatch m =
      QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(QString::fromUtf8(p.readAllStandardOutput()));
  return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// A report with `rows` lines on one page of the window, plus one calibration line.
t_report sample_report(int rows) {
  t_report r;
  r.title = QStringLiteral("Inbetriebnahmeprotokoll");
  r.device_heading = QStringLiteral("Gerät");
  r.col_caption = QStringLiteral("Parameter");
  r.col_value = QStringLiteral("Wert");
  r.col_unit = QStringLiteral("Einheit");
  r.col_raw = QStringLiteral("Rohwert");
  r.page_of = QStringLiteral("Seite %1 von %2");
  r.checked = QStringLiteral("Geprüft");
  r.checksum_caption = QStringLiteral("Parameter CRC");
  r.serial_caption = QStringLiteral("Seriennummer");
  r.tag_caption = QStringLiteral("Geräte-TAG");
  r.model = QStringLiteral("VAQ21");
  r.serial = QStringLiteral("87654321");
  r.tag = QStringLiteral("TI 7");
  r.checksum = QStringLiteral("4711");
  r.date = QStringLiteral("09.03.2026 14:05");
  r.identity = {{QStringLiteral("Gerätetyp"), QStringLiteral("VAQ21"), {}, {}}};
  t_report_section s{QStringLiteral("Überwachung"), QStringLiteral("Fehlerquellen"), false, {}};
  for (int i = 1; i <= rows; ++i)
    s.rows.push_back(
        {QStringLiteral("Zeile%1").arg(i, 3, 10, QLatin1Char('0')), QString::number(i * 10), QStringLiteral("mA"), {}});
  r.sections.push_back(s);
  r.sections.push_back({QStringLiteral("Kalibrierung: Analogausgang"),
                        {},
                        true,
                        {{QStringLiteral("4 mA"), {}, {}, QStringLiteral("6400")}}});
  return r;
}

class ReportRender : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!QCoreApplication::instance()) {
      if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
      static int argc = 1;
      static char name[] = "kvl_test_report";
      static char* argv[] = {name, nullptr};
      new QGuiApplication(argc, argv);
    }
  }
  QString path(const char* name) const { return tmp_.path() + QLatin1Char('/') + QString::fromLatin1(name); }
  QTemporaryDir tmp_;
};

// Fault caught: a line lost or printed twice at a page break, a page without the device's
// identity or with a wrong "Seite n von m", a table that runs on without its heading.
TEST_F(ReportRender, LongTablesRunOnWithHeadAndFootOnEveryPage) {
  const t_report r = sample_report(150);
  const QString pdf = path("long.pdf");
  ASSERT_TRUE(write_report_pdf(r, pdf));
  const int pages = page_count(pdf);
  ASSERT_GE(pages, 3);
  QString all;
  for (int n = 1; n <= pages; ++n) {
    SCOPED_TRACE(n);
    const QString t = page_text(pdf, n);
    EXPECT_TRUE(t.contains(QStringLiteral("VAQ21|Seriennummer87654321|Geräte-TAGTI7"))) << t.toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("ParameterCRC4711")));
    EXPECT_TRUE(t.contains(QStringLiteral("Seite%1von%2").arg(n).arg(pages))) << t.toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("Überwachung")) || t.contains(QStringLiteral("Kalibrierung")))
        << "page without the heading of its table";
    all += t;
  }
  for (int i = 1; i <= 150; ++i) {
    const QString line = QStringLiteral("Zeile%1%2mA").arg(i, 3, 10, QLatin1Char('0')).arg(i * 10);
    EXPECT_EQ(all.count(line), 1) << line.toStdString();
  }
  EXPECT_TRUE(all.contains(QStringLiteral("4mA6400"))) << page_text(pdf, pages).toStdString();
  EXPECT_TRUE(page_text(pdf, pages).contains(QStringLiteral("Geprüft")));
}

// Fault caught: a long word (a path in the description, a long value) running past its column
// or off the printable width of the page.
TEST_F(ReportRender, LongWordsStayWithinTheMargins) {
  t_report r = sample_report(3);
  r.description = QStringLiteral("Zeichnung: ") + QString(160, QLatin1Char('X')) + QStringLiteral(" Ende");
  r.sections[0].rows[0].value = QString(60, QLatin1Char('7'));
  r.sections[0].rows[1].unit = QString(60, QLatin1Char('u'));
  const QString pdf = path("words.pdf");
  ASSERT_TRUE(write_report_pdf(r, pdf));
  QProcess p;
  p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
  ASSERT_TRUE(p.waitForFinished(30000));
  const QString boxes = QString::fromUtf8(p.readAllStandardOutput());
  // Printable width of A4 in points: 20 mm left, 15 mm right margin.
  const double left = 20 / 25.4 * 72, right = (210 - 15) / 25.4 * 72;
  static const QRegularExpression word(
      QStringLiteral("<word xMin=\"([0-9.]+)\" yMin=\"[0-9.]+\" xMax=\"([0-9.]+)\"[^>]*>([^<]*)</word>"));
  int words = 0;
  for (auto it = word.globalMatch(boxes); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    ++words;
    EXPECT_GE(m.captured(1).toDouble(), left - 1) << m.captured(3).toStdString();
    EXPECT_LE(m.captured(2).toDouble(), right + 1) << m.captured(3).toStdString();
  }
  EXPECT_GT(words, 30);
  const QString text = page_text(pdf);
  EXPECT_EQ(text.count(QLatin1Char('X')), 160);  // broken into lines, none of it lost
  EXPECT_TRUE(text.contains(QStringLiteral("Ende")));
}

// Fault caught: a partial file left behind, or the old one damaged, when the disk fills up
// during the write.
TEST_F(ReportRender, FailedWriteLeavesTheOldFileAndNoOther) {
  const QString pdf = path("old.pdf");
  QFile old(pdf);
  ASSERT_TRUE(old.open(QIODevice::WriteOnly));
  old.write("old");
  old.close();
  // The "disk" is full after 2000 bytes of any file this process writes.
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit saved{};
  ::getrlimit(RLIMIT_FSIZE, &saved);
  rlimit full = saved;
  full.rlim_cur = 2000;
  ::setrlimit(RLIMIT_FSIZE, &full);
  QString error;
  const bool written = write_report_pdf(sample_report(3), pdf, &error);
  ::setrlimit(RLIMIT_FSIZE, &saved);
  EXPECT_FALSE(written);
  EXPECT_TRUE(error.startsWith(pdf)) << error.toStdString();
  ASSERT_TRUE(old.open(QIODevice::ReadOnly));
  EXPECT_EQ(old.readAll(), "old");
  EXPECT_EQ(QDir(tmp_.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

}  // namespace
}  // namespace kvl
