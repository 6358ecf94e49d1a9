// Start-up and shutdown pieces of the main window (see startup.h).
#include "ui/startup.h"

#include <QApplication>
#include <QFileInfo>
#include <QImageReader>
#include <QMessageBox>
#include <QThread>
#include <QTimer>

#include "calibration/output_cal.h"
#include "device/device_access.h"
#include "device/polling.h"
#include "modbus/serial_io.h"
#include "storage/settings.h"
#include "storage/sum_file.h"
#include "storage/work_dir.h"
#include "texts/text_table.h"
#include "ui/about_box.h"
#include "ui/calib_in.h"
#include "ui/dlg_box.h"
#include "ui/main_form.h"
#include "ui/pass_chg.h"
#include "ui/pass_enter.h"
#include "ui/scan_devices.h"
#include "ui/window_setup.h"

namespace kvl {

QStringList modbus_address_items() {
  QStringList items;
  items.reserve(kModbusAddrCount);
  for (int a = 1; a <= kModbusAddrCount; ++a) items.append(QString::number(a));
  return items;
}

t_optional_picture load_optional_picture(const QString& path, const char* missing_line, const char* failed_suffix) {
  t_optional_picture out;
  if (!QFileInfo::exists(path)) {
    out.log_line = QString::fromLatin1(missing_line);
    return out;
  }
  out.present = true;
  QImageReader reader(path);
  out.image = reader.read();
  if (out.image.isNull()) {
    QString why = reader.errorString();
    if (why.isEmpty()) why = QStringLiteral("Unknown error");
    out.log_line = why + QString::fromLatin1(failed_suffix);
    return out;
  }
  out.loaded = true;
  return out;
}

bool serial_number_editable(const QString& sn_chg_payload) { return !sn_chg_payload.isEmpty(); }

QString work_ports_dir() { return work_file_path(QStringLiteral("\\ports")); }

// ---------------------------------------------------------------------------------------------

namespace {

critical_box_t& critical_box() {
  static critical_box_t box;
  return box;
}

}  // namespace

void apply_program_look() {
  // An unknown style leaves Qt's default look.
  apply_visual_style(QStringLiteral("Aqua Light Slate"));
  QApplication::setFont(program_font());
}

critical_box_t set_critical_box(critical_box_t box) {
  critical_box_t old = critical_box();
  critical_box() = std::move(box);
  return old;
}

void show_critical_box(const QString& text) {
  if (critical_box()) {
    critical_box()(text);
    return;
  }
  QMessageBox::critical(main_window(), application_title(), text);
}

void install_file_error_box() {
  set_file_error_hook([](const QString& text) { show_critical_box(text); });
}

// ---------------------------------------------------------------------------------------------

bool confirm_program_end(const std::function<bool()>& discard_ok) {
  if (discard_ok && !discard_ok()) return false;
  return dlg_question(msg_text(kMsgEndProgram)) == kDlgConfirm;
}

void finish_program(QTimer* poll_timer) {
  if (poll_timer) poll_timer->stop();
  QCoreApplication::processEvents();
  QThread::msleep(10);
  QCoreApplication::processEvents();
  // The device's output must not stay at a trim value after the program has gone. If the
  // release gets no good answer, the user is told where the output may still be fixed.
  if (!poll_busy)
    if (const QString m = release_forced_output(release_reason::program_end); !m.isEmpty()) dlg_error(m);
  save_settings();  // a failure is reported by the file layer; the program still ends
  poll_release_port();  // closes the port and gives up the claim of the on-line mode
}

void create_dialog_windows() {
  about_box();
  Calib_in();
  pass_enter();
  pass_chg();
  scan_devices();
  dlg_box();
}

}  // namespace kvl
