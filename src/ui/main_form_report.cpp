// Main window: the report of the set in the window (a commissioning sheet): a print preview,
// printing through the system's print dialog, and saving as PDF.
#include <QAction>
#include <QDateTime>
#include <QKeySequence>
#include <QPlainTextEdit>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTextDocument>
#include <QToolBar>
#include <memory>

#include "core/common_data.h"
#include "core/user_messages.h"
#include "report/report_render.h"
#include "storage/config_file.h"
#include "storage/report_data.h"
#include "storage/set_view.h"
#include "storage/sum_file.h"
#include "texts/text_table.h"
#include "ui/file_dialogs.h"
#include "ui/main_form.h"

namespace kvl {

namespace {

// The set the window shows: the registers, and the description as the user sees it (typed
// changes included, as the save and a programming run take it).
std::unique_ptr<t_param_set> shown_set(const TMain_Form& f) {
  auto s = current_param_set();
  if (const auto* memo = f.ctl<QPlainTextEdit>(QStringLiteral("mem_dev_memo")); memo && memo->document()->isModified())
    s->comment = memo->toPlainText();
  return s;
}

// Saves the report as a PDF file the user picks (offered: model_serial.pdf).
void save_report_pdf(const t_report& report) {
  const QString path = pick_new_file(msg_text(kMsgReportSaveCaption), QStringLiteral("pdf"),
                                     msg_text(kMsgReportFileType), proposed_config_name(report.model, report.serial));
  if (path.isEmpty()) return;
  QString error;
  if (!write_report_pdf(report, path, &error)) {
    report_file_error(error);
    return;
  }
  dlg_info(msg_text(kMsgReportSaved));
}

}  // namespace

void TMain_Form::menm_reportClick() {
  if (!common_setup.cfg_loaded) return;  // the menu item is off then; there is nothing to report
  const t_report report = make_report(*shown_set(*this), QDateTime::currentDateTime());

  QPrinter printer(QPrinter::HighResolution);
  prepare_report_page(printer);
  // The document's name: what a printer queue shows, and the file name "Print to File" offers.
  printer.setDocName(proposed_config_name(report.model, report.serial));
  QPrintPreviewDialog dlg(&printer, this);
  dlg.setObjectName(QStringLiteral("dlg_report"));
  dlg.setWindowTitle(msg_text(kMsgReportPreview));
  connect(&dlg, &QPrintPreviewDialog::paintRequested, &dlg, [&report](QPrinter* p) { render_report(report, *p); });

  // Beside the preview's own print button: the same pages as a PDF file (also Ctrl+S).
  auto* save = new QAction(msg_text(kMsgReportSavePdf), &dlg);
  save->setObjectName(QStringLiteral("act_report_pdf"));
  save->setShortcut(QKeySequence::Save);
  save->setShortcutContext(Qt::WindowShortcut);
  connect(save, &QAction::triggered, &dlg, [&report] { save_report_pdf(report); });
  if (auto* bar = dlg.findChild<QToolBar*>()) {
    bar->addSeparator();
    bar->addAction(save);
  } else {
    dlg.addAction(save);
  }
  dlg.resize(900, 760);
  dlg.exec();
}

}  // namespace kvl
