// The report command of the main window: the print preview it opens, and the PDF saved from
// the preview, which holds the set as the window shows it (the description as typed).
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QPlainTextEdit>
#include <QPrintPreviewDialog>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QTextCursor>
#include <QTimer>
#include <functional>

#include "../storage/file_test_helpers.h"
#include "core/conversions.h"
#include "device/read_device.h"
#include "shell_fixture.h"
#include "ui/file_dialogs.h"
#include "ui/form_state_ui.h"

namespace kvl::shell_test {
namespace {

QString pdf_text(const QString& path) {
  QProcess p;
  p.start(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), path, QStringLiteral("-")});
  if (!p.waitForFinished(30000) || p.exitCode() != 0) return QStringLiteral("<no text>");
  static const QRegularExpression space(QStringLiteral("\\s+"));
  return QString::fromUtf8(p.readAllStandardOutput()).remove(space);
}

class ReportUi : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    start();
    old_hook_ = set_pick_hook([this](const t_pick_request& r) {
      requests_.push_back(r);
      return answer_;
    });
    form().Timer1()->stop();
  }
  void TearDown() override {
    set_pick_hook(old_hook_);
    ShellTest::TearDown();
  }
  // Runs `with_preview` on the preview dialog once it is up, then closes it; false when no
  // preview came up.
  bool in_preview(const std::function<void(QPrintPreviewDialog&)>& with_preview, const std::function<void()>& open) {
    bool seen = false;
    int tries = 0;
    std::function<void()> look = [&] {
      if (auto* d = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget())) {
        seen = true;
        with_preview(*d);
        d->reject();
      } else if (++tries < 40) {
        QTimer::singleShot(50, look);
      }
    };
    QTimer::singleShot(0, look);
    open();
    // A preview that never came up leaves the timer running no longer than its tries.
    while (!seen && tries < 40) QTest::qWait(50);
    return seen;
  }

  QString answer_;
  std::vector<t_pick_request> requests_;
  pick_hook_t old_hook_;
};

// Fault caught: a report of the stored description instead of the one on the screen, a save
// from the preview that asks for another kind of file or writes nothing, a preview offered
// without a set.
TEST_F(ReportUi, PdfFromThePreviewHoldsTheSetAsShown) {
  model_changed(form(), model_bit(m_qor21));
  test::fill_params(5);
  pack_text(kParamBase + 123, 8, QStringLiteral("24242424"));
  pack_text(kParamBase + 119, 8, QStringLiteral("PUMPE"));
  ol_regs[4] = 405;
  common_setup.cfg_loaded = true;
  common_setup.comment_str = QStringLiteral("Pumpe Süd");
  show_dev_ident(0);
  refresh_form(form());
  form().restore_form();
  auto* memo = form().ctl<QPlainTextEdit>(QStringLiteral("mem_dev_memo"));
  form().select_page(QStringLiteral("tab_kennung"));
  memo->setFocus(Qt::MouseFocusReason);
  memo->moveCursor(QTextCursor::End);
  QTest::keyClicks(memo, QStringLiteral(" Vorlauf"));

  answer_ = tmp_.path() + QStringLiteral("/bericht.pdf");
  QString title;
  std::vector<t_dlg_record> shown;
  const bool previewed = in_preview(
      [&](QPrintPreviewDialog& d) {
        title = d.windowTitle();
        auto* save = d.findChild<QAction*>(QStringLiteral("act_report_pdf"));
        ASSERT_TRUE(save);
        EXPECT_EQ(save->text(), QStringLiteral("Als PDF speichern..."));
        dlg_auto_answer a;
        save->trigger();
        shown = a.shown();
      },
      [&] { form().menm_reportClick(); });
  ASSERT_TRUE(previewed) << "no print preview";
  EXPECT_EQ(title, QStringLiteral("Berichtsvorschau"));
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].message, QStringLiteral("Bericht gespeichert."));
  ASSERT_EQ(requests_.size(), 1u);
  EXPECT_EQ(requests_[0].kind, pick_kind::save);
  EXPECT_EQ(requests_[0].title, QStringLiteral("Bericht als PDF speichern"));
  EXPECT_EQ(requests_[0].default_ext, QStringLiteral("pdf"));
  EXPECT_EQ(requests_[0].file_name, QStringLiteral("QOR21_24242424.pdf"));
  const QString text = pdf_text(answer_);
  EXPECT_TRUE(text.contains(QStringLiteral("PumpeSüdVorlauf"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("24242424")));
  EXPECT_EQ(common_setup.comment_str, QStringLiteral("Pumpe Süd"));  // the report changes nothing

  // Without a set there is nothing to report: no preview.
  common_setup.cfg_loaded = false;
  EXPECT_FALSE(in_preview([](QPrintPreviewDialog&) {}, [&] { form().menm_reportClick(); }));
}

}  // namespace
}  // namespace kvl::shell_test
