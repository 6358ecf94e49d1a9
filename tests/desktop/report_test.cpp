// The report on a real desktop: "Datei" -> "Bericht..." clicked as a user does, the print
// preview seen on the screen, the report saved as PDF from it (Ctrl+S, the file name typed into
// the program's save dialog, Return) and the file read back with pdftotext, and the system's
// print dialog opened from the preview's print button.
#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QToolButton>
#include <string>

#include "core/device_model.h"
#include "core/user_messages.h"
#include "desktop_fixture.h"

namespace kvl::desktop {
namespace {

const sim_device kDevice{1, "VAQ21", "31415926"};

// Text of a PDF as pdftotext reads it, without white space; empty when it cannot be read.
QString pdf_text(const QString& path) {
  QProcess p;
  p.start(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), path, QStringLiteral("-")});
  if (!p.waitForFinished(30000) || p.exitCode() != 0) return {};
  static const QRegularExpression space(QStringLiteral("\\s+"));
  return QString::fromUtf8(p.readAllStandardOutput()).remove(space);
}

class DesktopReport : public DesktopTest {
 protected:
  // A managed window of the program with this caption, waited for.
  std::optional<x_window> wait_window(const std::string& caption, int deadline_ms = kDialogDeadlineMs) {
    std::optional<x_window> found;
    wait_for(
        [&] {
          for (const x_window& w : dialogs())
            if (caption_of(w) == caption) found = w;
          return found.has_value();
        },
        deadline_ms, 100);
    return found;
  }
};

// Fault caught: the menu item missing or dead, no preview (or one that shows nothing), no way to
// save from the preview, a PDF that is not written where the user typed, or one without the
// device's serial number, the parameters of its pages or its checksum.
TEST_F(DesktopReport, PreviewFromTheFileMenuAndPdfSavedByTypingItsName) {
  ASSERT_TRUE(add_bus(3, {kDevice}));
  ASSERT_TRUE(write_settings(3, kDevice.addr, kDevice.model));
  ASSERT_TRUE(start_program());
  ASSERT_TRUE(read_device());
  std::string why;
  ASSERT_TRUE(ref_->mirror_device(bus(3), kDevice.addr, &why)) << why;
  const QString crc = QString::number(param_crc_of(dev_regs, param_count(m_vaq21)));

  // "Datei" -> "Bericht..." with the mouse.
  ASSERT_TRUE(click_menu(QStringLiteral("menm_file")));
  const auto menu = wait_popup();
  ASSERT_TRUE(menu) << "the menu does not open; screen: " << snapshot("no_menu");
  const auto look = ref_->menu_popup(QStringLiteral("menm_file"), QStringLiteral("menm_report"));
  ASSERT_FALSE(look.item.isEmpty()) << "no report item among " << look.items.join(' ').toStdString();
  ASSERT_EQ(menu->rect.size(), look.size)
      << "the menu is not laid out as the reference's; screen: " << snapshot("menu_size");
  snapshot("file_menu_open");
  ASSERT_TRUE(click_at(menu->rect.topLeft() + look.item.center(), "Bericht..."));

  const auto preview = wait_window("Berichtsvorschau");
  ASSERT_TRUE(preview) << "no print preview after the menu item; screen: " << snapshot("no_preview");
  ASSERT_TRUE(wait_for([&] { return x_.active_window() == preview->id; }, 5000))
      << "the preview does not get the keyboard";
  // The page is drawn: the preview area is no longer one plain colour.
  const bool drawn = wait_for(
      [&] {
        const QImage shot = screen().copy(preview->rect);
        if (shot.isNull()) return false;
        int dark = 0;
        for (int y = shot.height() / 4; y < shot.height() * 3 / 4; y += 3)
          for (int x = shot.width() / 4; x < shot.width() * 3 / 4; x += 3)
            if (qGray(shot.pixel(x, y)) < 96) ++dark;
        return dark > 50;
      },
      kDialogDeadlineMs, 200);
  EXPECT_TRUE(drawn) << "the preview shows no text; screen: " << snapshot("preview_empty");
  snapshot("report_preview");

  // Ctrl+S: the program's save dialog; the whole path typed over the proposed name.
  ASSERT_TRUE(keys({"ctrl+s"}));
  const auto save = wait_window("Bericht als PDF speichern");
  ASSERT_TRUE(save) << "no save dialog after Ctrl+S; screen: " << snapshot("no_save_dialog");
  ASSERT_TRUE(wait_for([&] { return x_.active_window() == save->id; }, 5000)) << "the save dialog has no keyboard";
  snapshot("save_dialog");
  const QString pdf = QFileInfo(work_dir()).absolutePath() + QStringLiteral("/kessel_bericht.pdf");
  ASSERT_TRUE(keys({"ctrl+a"}));
  ASSERT_TRUE(x_.type(pdf.toStdString()));
  ASSERT_TRUE(keys({"Return"}));

  const auto info = wait_window(kCaptionInfo);
  ASSERT_TRUE(info) << "no message after saving; screen: " << snapshot("no_saved_message");
  EXPECT_TRUE(dialog_shows(*info, form_info, QString::fromUtf8("Bericht gespeichert.")));
  ASSERT_TRUE(answer(*info));

  ASSERT_TRUE(QFileInfo::exists(pdf)) << pdf.toStdString() << " was not written";
  const QString text = pdf_text(pdf);
  EXPECT_TRUE(text.contains(QStringLiteral("31415926"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("ParameterCRC") + crc)) << "checksum " << crc.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("Inbetriebnahmeprotokoll")));
  for (const char* caption : {"Messbereichsanfang", "Alarmwert", "Filterwert", "1.Kalibrierpunkt"})
    EXPECT_TRUE(text.contains(QString::fromUtf8(caption))) << caption;

  // The preview's print button opens the system's print dialog (cancelled here). Where the
  // button is: a preview dialog of the same size laid out in the test process.
  QPoint print_at;
  {
    QPrinter printer(QPrinter::HighResolution);
    QPrintPreviewDialog same(&printer);
    same.resize(preview->rect.size());
    same.show();
    QCoreApplication::processEvents();
    for (QToolButton* b : same.findChildren<QToolButton*>())
      if (b->defaultAction() && b->defaultAction()->text() == QStringLiteral("Print"))
        print_at = b->mapTo(&same, b->rect().center());
    same.hide();
  }
  ASSERT_FALSE(print_at.isNull()) << "no print button in a preview dialog";
  ASSERT_TRUE(click_at(preview->rect.topLeft() + print_at, "the print button of the preview"));
  const auto print = wait_window("Print");
  ASSERT_TRUE(print) << "no print dialog after the print button; screen: " << snapshot("no_print_dialog");
  snapshot("print_dialog");
  ASSERT_TRUE(wait_for([&] { return x_.active_window() == print->id; }, 5000)) << "the print dialog has no keyboard";
  // Return prints to the printer the dialog offers: without a print server, a PDF file named
  // after the device in the user's home folder.
  const QString printed =
      QFileInfo(work_dir() + QStringLiteral("/../../../home/VAQ21_31415926.pdf")).absoluteFilePath();
  ASSERT_TRUE(keys({"Return"}));
  ASSERT_TRUE(wait_for(
      [&] {
        for (const x_window& w : dialogs())
          if (w.id == print->id) return false;
        return true;
      },
      kDialogDeadlineMs))
      << "the print dialog stays after Return; screen: " << snapshot("print_dialog_stays");
  ASSERT_TRUE(wait_for([&] { return pdf_text(printed).contains(QStringLiteral("31415926")); }, kDialogDeadlineMs, 200))
      << "nothing printed to " << printed.toStdString() << "; screen: " << snapshot("not_printed");
  EXPECT_EQ(pdf_text(printed), text) << "the printout is not the saved PDF";

  // Escape closes the preview; the window is back.
  ASSERT_TRUE(keys({"Escape"}));
  EXPECT_TRUE(wait_no_dialog()) << "the preview stays; screen: " << snapshot("preview_stays");
}

}  // namespace
}  // namespace kvl::desktop
