// Main window: start-up, shutdown, passwords, about box, styles and the basic-language export.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QTabWidget>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <optional>

#include "core/common_data.h"
#include "core/conversions.h"
#include "core/device_model.h"
#include "device/device_access.h"
#include "modbus/serial_io.h"
#include "storage/config_file.h"
#include "storage/settings.h"
#include "storage/startup_log.h"
#include "storage/sum_file.h"
#include "storage/window_place.h"
#include "storage/work_dir.h"
#include "texts/lang_pack.h"
#include "texts/text_table.h"
#include "ui/about_box.h"
#include "ui/access.h"
#include "ui/dlg_box.h"
#include "ui/form_state_ui.h"
#include "ui/help_window.h"
#include "ui/main_form.h"
#include "ui/pass_chg.h"
#include "ui/pass_enter.h"
#include "ui/startup.h"

namespace kvl {

namespace {

// Keeps the custom logo scaled proportionally into Image1 whenever the label changes its size.
class logo_fitter : public QObject {
 public:
  logo_fitter(QLabel* label, std::function<void()> fit) : QObject(label), fit_(std::move(fit)) {
    label->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Resize) fit_();
    return QObject::eventFilter(watched, event);
  }

 private:
  std::function<void()> fit_;
};

void fill_list(QComboBox* c, const QStringList& items) {
  if (!c) return;
  c->clear();
  c->addItems(items);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Start-up

void TMain_Form::install_shell_hooks() {
  QPointer<TMain_Form> self(this);
  install_file_error_box();
  set_main_window(this);
  set_access_status_sink([self](const QString& text) {
    if (self) self->set_status_panel(2, text);
  });
  param_crc_hook = [self](int crc) {
    if (!self) return;
    if (auto* p = self->ctl<QLabel>(QStringLiteral("pnl_param_crc"))) p->setText(QString::number(crc));
  };
  install_device_hooks();
}

// The model-dependent form state ends with the access state.
void TMain_Form::refresh_form_state() { set_form_state(*this); }

void TMain_Form::fit_logo() {
  auto* logo = ctl<QLabel>(QStringLiteral("Image1"));
  if (!logo) return;
  const QPixmap original = logo->property("logo").value<QPixmap>();
  if (original.isNull() || logo->width() <= 0 || logo->height() <= 0) return;
  logo->setPixmap(original.scaled(logo->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void TMain_Form::FormCreate() {
  init_complete = false;  // 1
  startup_failed = false;
  exit_confirmed = false;
  install_shell_hooks();
  init_dec_sep();  // 2 (the export derives its list separator from it)
  // 3 the one Modbus master (modb_serial) exists for the whole run; its port stays closed
  startup_log.clear();  // 4
  init_texts();  // 5
  startup_log += load_startup_language(QDir::currentPath());  // 6

  // 7 custom logo, 8 custom icon (current directory)
  const t_optional_picture logo =
      load_optional_picture(QString::fromLatin1(kLogoFile), kLogNoLogo, kLogLogoFailedSuffix);
  if (logo.loaded) {
    if (auto* image1 = ctl<QLabel>(QStringLiteral("Image1"))) {
      image1->setProperty("logo", QPixmap::fromImage(logo.image));
      if (!image1->findChild<logo_fitter*>()) new logo_fitter(image1, [this] { fit_logo(); });
      fit_logo();
    }
  } else {
    add_startup_log_line(logo.log_line);
  }
  const t_optional_picture icon =
      load_optional_picture(QString::fromLatin1(kIconFile), kLogNoIcon, kLogIconFailedSuffix);
  if (icon.loaded) {
    const QIcon ic(QPixmap::fromImage(icon.image));
    setWindowIcon(ic);
    QApplication::setWindowIcon(ic);
  } else {
    add_startup_log_line(icon.log_line);
  }

  // 9 the two Modbus address lists
  const QStringList addresses = modbus_address_items();
  fill_list(ctl<QComboBox>(QStringLiteral("cmb_mod_addr")), addresses);
  fill_list(ctl<QComboBox>(QStringLiteral("cmb_dev_addr")), addresses);

  apply_app_texts(work_dir);  // 10 title and work directory name
  if (!create_work_dir()) {  // 11
    startup_failed = true;
    dlg_error(QString::fromLatin1(kWorkDirFailedText));
    return;
  }
  const QString ports = work_ports_dir();
  if (!ports.isEmpty()) {
    QDir().mkpath(ports);  // where the user links serial devices as COM<n>
    modb_serial.set_ports_dir(QDir::toNativeSeparators(ports).toStdString());
  }

  load_settings();  // 12 (ends with the family's default parameters)
  // 13 the voltage trim bars share the layout cells of the current trim bars (page layout).
  restore_lng_main();  // 14

  // 15 serial-number service switch, for the whole run
  sn_editable = serial_number_editable(read_work_file(kSnChgFile));
  if (auto* sn = ctl<QLineEdit>(QStringLiteral("txt_dev_sernum"))) sn->setReadOnly(!sn_editable);

  // 16 a clean state
  common_setup.comment_str.clear();
  common_setup.comment_chg = false;
  common_setup.cfg_loaded = false;
  common_setup.current_pass.clear();

  refresh_form_state();  // 17
  fill_sensor_lists(*this);  // 18
  select_first_visible_tab(pg_main());  // 19
  select_first_visible_tab(pg_calib());
  fill_com_list();  // 20 (selects the saved port when present)
  if (auto* addr = ctl<QComboBox>(QStringLiteral("cmb_mod_addr")))  // 21
    addr->setCurrentIndex(common_setup.mod_addr - 1);
  apply_main_menu_texts();  // 22
  restore_form();  // 23
  poll_busy = false;  // 24
  ol_params_read = false;
  if (auto* off = ctl<QCheckBox>(QStringLiteral("chk_off_line"))) off->setChecked(true);
  Timer1()->start();  // 25 (off-line: no bus traffic until it is cleared)
  common_setup.compare_str.clear();  // 26
  set_status_text(msg_text(kMsgOffLine), 0);  // 27
  fill_popup_menus(*this);  // 28 (outputs: texts 13 and 14)
  update_comm_commands();  // 29 read commands and online tabs
  ol_status.reset_err_mem = false;  // 30
  update_access_state(this);  // 31
  write_startup_log();  // 32 (only when something was logged)
  init_complete = true;  // 33
}

// The page control follows the window through the layout: its right edge stays 6 pixels left of
// the fixed-width identification panel. The custom logo is scaled to the space it has.
void TMain_Form::FormResize() { fit_logo(); }

// ---------------------------------------------------------------------------------------------
// Shutdown

bool TMain_Form::FormClose() {
  if (!init_complete || exit_confirmed) return true;
  if (!confirm_program_end(confirm_discard_changes)) return false;
  remember_place();
  finish_program(Timer1());
  return true;
}

void TMain_Form::menm_exitClick() {
  if (!confirm_program_end(confirm_discard_changes)) return;
  remember_place();
  finish_program(Timer1());
  close_trend_window();
  exit_confirmed = true;
  // Ends the event loop directly. Without a running loop (the window driven by code) there is
  // nothing to end, and an exit request would make every later modal loop return at once.
  if (QThread::currentThread()->loopLevel() > 0) QCoreApplication::exit(0);
}

// ---------------------------------------------------------------------------------------------
// Passwords, about box, styles, basic language

void TMain_Form::menm_enter_passClick() {
  enter_password();
  refresh_form_state();
  restore_form();
}

void TMain_Form::menm_set_pass_1Click(QAction* item) {
  change_password(control_tag(item));
  refresh_form_state();
}

void TMain_Form::menm_helpClick() {
  Thelp_window& w = help_window(this);
  w.show();
  w.raise();
  w.activateWindow();
}

void TMain_Form::menm_aboutClick() { about_box().show_about(); }

void TMain_Form::cmd_basic_lngClick() {
  QString error;
  if (!save_basic_language(QDir::currentPath(), &error)) show_critical_box(error);
}

void TMain_Form::ComboBox1Click() {
  if (auto* styles = ctl<QComboBox>(QStringLiteral("ComboBox1"))) apply_visual_style(styles->currentText());
}

// ---------------------------------------------------------------------------------------------
// Size and place of the window

void TMain_Form::remember_place() {
  const QRect g = isMaximized() || isFullScreen() ? normalGeometry() : geometry();
  const QPoint frame = isMaximized() || isFullScreen() ? g.topLeft() : pos();
  save_window_place({frame.x(), frame.y(), g.width(), g.height(), isMaximized()});
}

void TMain_Form::restore_place() {
  const std::optional<t_window_place> p = load_window_place();
  const QSize min = minimumSizeHint().expandedTo(minimumSize());
  if (p) {
    const QRect want(p->x, p->y, std::max(p->width, min.width()), std::max(p->height, min.height()));
    // The remembered place counts only while enough of the title bar is on a screen (a monitor
    // may have gone since): otherwise the window opens centred.
    const QRect title_bar(want.x(), want.y(), want.width(), 40);
    for (const QScreen* screen : QGuiApplication::screens()) {
      const QRect seen = screen->availableGeometry().intersected(title_bar);
      if (seen.width() >= 120 && seen.height() >= 20) {
        resize(want.size());
        move(want.topLeft());
        if (p->maximized) setWindowState(windowState() | Qt::WindowMaximized);
        return;
      }
    }
    resize(want.size());
  }
  if (QScreen* screen = QGuiApplication::primaryScreen()) {  // centred on the screen
    QRect frame = frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
  }
}

}  // namespace kvl
