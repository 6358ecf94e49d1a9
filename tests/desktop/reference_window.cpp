/*
 * Builds an offscreen copy of the program's main window inside the test process and answers layout
 * and look questions against it. build copies the configuration, switches the working directory,
 * then creates and starts the form; mirror_device, mirror_password and mirror_network_ports push
 * process-wide state (registers, common_setup, the port table) into it before the form is
 * refreshed. The query methods first select the pages that hold a widget (reveal), let pending
 * layout run (settle), and then read geometry or grab pictures. Where a query changes the form for
 * a moment, it sets form_busy around the change and restores both afterwards. Two free functions
 * compare pictures.
 */
#include "reference_window.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "core/common_data.h"
#include "core/device_model.h"
#include "core/user_messages.h"
#include "device/read_device.h"
#include "modbus/serial_io.h"
#include "sim_process.h"
#include "storage/work_dir.h"
#include "test_env.h"
#include "ui/access.h"
#include "ui/dlg_box.h"
#include "ui/form_state_ui.h"
#include "ui/main_form.h"
#include "ui/net_port_dlg.h"
#include "ui/startup.h"
#include "ui/window_setup.h"

namespace kvl::desktop {

namespace {

// The offscreen platform says for every drop-down the reference opens that it cannot raise a
// window or grab the keyboard; nothing the reference needs. Everything else goes on as usual.
QtMessageHandler g_default_handler = nullptr;
void quiet_offscreen_notes(QtMsgType type, const QMessageLogContext& context, const QString& msg) {
  if (msg.startsWith(QLatin1String("This plugin does not support"))) return;
  // Messages that are not filtered go on to the handler that was installed before this one.
  if (g_default_handler) g_default_handler(type, context, msg);
}

void use_program_look() {
  // The handler that was in place is kept, so that quiet_offscreen_notes can pass everything else
  // on to it.
  if (!g_default_handler) g_default_handler = qInstallMessageHandler(quiet_offscreen_notes);
  // The reference is never on a screen: Qt's offscreen platform, whatever the caller's setting.
  if (!QApplication::instance()) qputenv("QT_QPA_PLATFORM", "offscreen");
  test::ensure_test_app("kvl_test_desktop");
  apply_program_look();
}

// The page control that shows `page` as one of its pages, or nullptr.
QTabWidget* page_control_of(QWidget* page) {
  // A QTabWidget keeps its pages in an internal QStackedWidget, so a page's parent is that stack
  // and the stack's parent is the tab widget; indexOf then rules out any other child of such a
  // stack.
  auto* stack = page ? qobject_cast<QStackedWidget*>(page->parentWidget()) : nullptr;
  auto* pc = stack ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr;
  return pc && pc->indexOf(page) >= 0 ? pc : nullptr;
}

}  // namespace

// Both pictures are converted to RGB32 so their scan lines can be read as QRgb arrays whatever the
// source format. A pixel counts as ink when its gray level is below 140. A null picture has no
// size, so the division below never divides by zero.
double ink_distance(const QImage& a, const QImage& b) {
  if (a.isNull() || b.isNull() || a.size() != b.size()) return 100.0;
  const QImage x = a.convertToFormat(QImage::Format_RGB32);
  const QImage y = b.convertToFormat(QImage::Format_RGB32);
  auto ink = [](QRgb p) { return qGray(p) < 140; };
  long differ = 0;
  for (int row = 0; row < x.height(); ++row) {
    const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
    const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
    for (int col = 0; col < x.width(); ++col) differ += ink(p[col]) != ink(q[col]);
  }
  // Example: on a 100x20 picture, 50 pixels that are ink in one picture and background in the
  // other give 100*50/2000 = 2.5 percent.
  return 100.0 * static_cast<double>(differ) / (static_cast<double>(x.width()) * x.height());
}

double picture_distance(const QImage& a, const QImage& b) {
  if (a.isNull() || b.isNull() || a.size() != b.size()) return 255.0;
  const QImage x = a.convertToFormat(QImage::Format_RGB32);
  const QImage y = b.convertToFormat(QImage::Format_RGB32);
  double sum = 0;
  for (int row = 0; row < x.height(); ++row) {
    const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
    const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
    for (int col = 0; col < x.width(); ++col) {
      sum += std::abs(qRed(p[col]) - qRed(q[col])) + std::abs(qGreen(p[col]) - qGreen(q[col])) +
             std::abs(qBlue(p[col]) - qBlue(q[col]));
    }
  }
  // Example: in a 2x1 picture, one pixel black in a and white in b gives 765 / (3*2) = 127.5.
  return sum / (3.0 * x.width() * x.height());
}

reference_window::reference_window() = default;

// Teardown runs roughly in the reverse order of build. The form goes first, while its dialog
// answerer and config home still exist. Then the process-wide hooks, the serial object and
// work_dir are reset, so that a later reference or test does not find them set. The working
// directory is restored last.
reference_window::~reference_window() {
  if (form_) form_->Timer1()->stop();
  form_.reset();
  answers_.reset();
  set_critical_box({});
  set_access_status_sink({});
  param_crc_hook = nullptr;
  set_main_window(nullptr);
  modb_serial.close_com();
  modb_serial.set_ports_dir({});
  modb_serial.set_network_ports({});
  work_dir.clear();
  home_.reset();
  if (!old_cwd_.isEmpty()) QDir::setCurrent(old_cwd_);
}

bool reference_window::build(const QString& dir, const QString& program_config, std::string* why) {
  // `why` may be null; every failure then just returns false.
  auto fail = [why](const std::string& reason) {
    if (why) *why = "reference window: " + reason;
    return false;
  };
  use_program_look();
  const QString config = dir + QStringLiteral("/config");
  const QString cwd = dir + QStringLiteral("/cwd");
  // A second start of the program (a restart within one test) gets a fresh copy.
  QDir(config).removeRecursively();
  if (!QDir().mkpath(config) || !QDir().mkpath(cwd)) return fail("cannot create " + dir.toStdString());
  // The program's settings and port links (links stay links: the reference probes the same lines).
  std::error_code ec;
  // With the error_code overload, a failed copy sets ec instead of throwing.
  std::filesystem::copy(program_config.toStdString(), config.toStdString(),
                        std::filesystem::copy_options::recursive | std::filesystem::copy_options::copy_symlinks, ec);
  if (ec) return fail("cannot copy the program's configuration folder: " + ec.message());

  home_ = std::make_unique<test::config_home_scope>(config);
  work_dir.clear();
  // A critical box that does nothing, and an answerer built with an empty list and kDlgConfirm,
  // for any dialog the form raises while it starts.
  set_critical_box([](const QString&) {});
  answers_ = std::make_unique<dlg_auto_answer>(std::vector<int>{}, kDlgConfirm);
  // old_cwd_ stays empty if build fails earlier; the destructor then leaves the working directory
  // alone.
  old_cwd_ = QDir::currentPath();
  QDir::setCurrent(cwd);  // no language pack or pictures of the test's folder
  form_ = std::make_unique<TMain_Form>();
  form_->FormCreate();
  // On this failure the form exists but is neither stopped nor shown; it is released with the
  // object.
  if (form_->startup_failed) return fail("start-up failed (work directory)");
  form_->Timer1()->stop();  // off-line anyway; the reference never polls
  form_->show();
  form_->activateWindow();  // drawn in the active colours, like the program's window with the keyboard
  settle();
  return true;
}

void reference_window::settle() {
  // One pass can post further layout requests (nested layouts), so pending LayoutRequest events
  // are sent and the remaining events are processed a fixed three times.
  for (int i = 0; i < 3; ++i) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QApplication::processEvents();
  }
}

bool reference_window::match_client_size(QSize size, std::string* why) {
  form_->resize(size);
  settle();
  // Minimum sizes from the layouts can keep the form larger than asked; the size is only compared
  // after layout has settled.
  if (form_->size() == size) return true;
  if (why)
    *why = "the reference window cannot take the program's client size " + std::to_string(size.width()) + "x" +
           std::to_string(size.height()) + " (it has " + std::to_string(form_->width()) + "x" +
           std::to_string(form_->height()) + ")";
  return false;
}

bool reference_window::mirror_device(test::SimProcess& sim, int addr, std::string* why) {
  // The identification block is written to ol_regs even when the model check below then fails.
  const std::vector<int> ident = sim.regs(addr, 0, kIdentRegCount);
  if (static_cast<int>(ident.size()) != kIdentRegCount) {
    if (why) *why = "the simulator gave no identification block of address " + std::to_string(addr);
    return false;
  }
  for (int i = 0; i < kIdentRegCount; ++i) ol_regs[i] = ident[i];
  const t_model_check c = assess_device_model();
  if (c.result != 0) {
    if (why) *why = "the reference does not recognise the simulated device";
    return false;
  }
  common_setup.dev_mode = c.dev_mode;
  common_setup.aout_mode = c.aout_mode;
  // The model is applied before param_count is asked; the simulator must then return exactly that
  // many registers from kParamBase.
  model_changed(*form_);
  const int n = param_count();
  const std::vector<int> params = sim.regs(addr, kParamBase, n);
  if (static_cast<int>(params.size()) != n) {
    if (why) *why = "the simulator gave no parameter set";
    return false;
  }
  for (int i = 0; i < n; ++i) dev_regs[kParamBase + i] = params[i];
  common_setup.cfg_loaded = true;
  form_->refresh_after_read();
  settle();
  return true;
}

void reference_window::mirror_password(const QString& password) {
  common_setup.current_pass = password;
  // The form state is recomputed from the new password before restore_form redraws the form.
  set_form_state(*form_);
  form_->restore_form();
  settle();
}

QStringList reference_window::fields_on(const QString& page) {
  QStringList out;
  QWidget* p = widget(page);
  if (!p) return out;
  // Selecting the page first means isVisibleTo fails only for fields the current model or state
  // hides, not for fields on a page that is merely not current.
  reveal(p);
  for (QWidget* w : p->findChildren<QWidget*>()) {
    if (!qobject_cast<QLineEdit*>(w) && !qobject_cast<QPlainTextEdit*>(w)) continue;
    // Unnamed fields are skipped, because a test can only click a control by name.
    if (w->objectName().isEmpty() || !w->isVisibleTo(form_.get())) continue;
    out << w->objectName();
  }
  return out;
}

std::optional<QPoint> reference_window::empty_spot(const QString& page) {
  QWidget* p = widget(page);
  if (!p) return std::nullopt;
  reveal(p);
  // From the bottom right, where the pages have room left, towards the top left.
  for (int y = p->height() - 12; y > 10; y -= 8) {
    for (int x = p->width() - 12; x > 10; x -= 8) {
      QWidget* hit = p->childAt(x, y);
      if (hit && !qobject_cast<QGroupBox*>(hit)) continue;
      return p->mapTo(form_.get(), QPoint(x, y));
    }
  }
  return std::nullopt;
}

QWidget* reference_window::widget(const QString& name) const { return form_->findChild<QWidget*>(name); }

void reference_window::reveal(QWidget* w) {
  // Each level that is a tab page is made current, so nested pages (a calibration page inside its
  // outer page) are all selected.
  for (QWidget* p = w; p && p != form_.get(); p = p->parentWidget())
    if (QTabWidget* pc = page_control_of(p)) pc->setCurrentWidget(p);
  settle();
}

QRect reference_window::rect_of(const QString& name) {
  QWidget* w = widget(name);
  if (!w) return {};
  reveal(w);
  if (!w->isVisibleTo(form_.get())) return {};
  // Mapping to the form turns widget coordinates into client coordinates.
  return QRect(w->mapTo(form_.get(), QPoint(0, 0)), w->size());
}

QRect reference_window::tab_rect(const QString& page) {
  QWidget* p = widget(page);
  QTabWidget* pc = page_control_of(p);
  if (!pc) return {};
  // The page control itself is revealed, not the page, so that its tab bar is shown with whichever
  // page is current.
  reveal(pc);
  const int i = pc->indexOf(p);
  if (!pc->isTabVisible(i)) return {};
  const QRect r = pc->tabBar()->tabRect(i);
  // tabRect is in tab bar coordinates, so the rectangle is mapped through the tab bar to the form.
  return QRect(pc->tabBar()->mapTo(form_.get(), r.topLeft()), r.size());
}

QStringList reference_window::visible_pages(const QString& page_control) {
  QStringList out;
  auto* pc = form_->findChild<QTabWidget*>(page_control);
  if (!pc) return out;
  for (int i = 0; i < pc->count(); ++i)
    if (pc->isTabVisible(i)) out << pc->widget(i)->objectName();
  return out;
}

QRect reference_window::menu_title_rect(const QString& menu) {
  for (QAction* a : form_->men_main()->actions()) {
    if (a->objectName() != menu) continue;
    // actionGeometry is in menu bar coordinates.
    const QRect r = form_->men_main()->actionGeometry(a);
    return QRect(form_->men_main()->mapTo(form_.get(), r.topLeft()), r.size());
  }
  return {};
}

QStringList reference_window::combo_items(const QString& combo) const {
  QStringList items;
  if (auto* c = form_->findChild<QComboBox*>(combo))
    for (int i = 0; i < c->count(); ++i) items << c->itemText(i);
  return items;
}

reference_window::popup_layout reference_window::combo_popup(const QString& combo, const QString& item_text) {
  popup_layout out;
  auto* c = form_->findChild<QComboBox*>(combo);
  if (!c) return out;
  reveal(c);
  out.items = combo_items(combo);
  const bool was_busy = form_busy;
  form_busy = true;  // opening and closing the list commits nothing in the reference
  c->showPopup();
  settle();
  QAbstractItemView* view = c->view();
  // The size comes from the pop-up's top-level window, because that window is what the program
  // shows on X.
  QWidget* container = view->window();
  out.size = container->size();
  const int i = c->findText(item_text);
  if (i >= 0) {
    const QRect r = view->visualRect(view->model()->index(i, c->modelColumn()));
    // The item is mapped from the viewport into the container, so that adding the real pop-up's
    // top-left corner gives the screen point of the item.
    out.item = QRect(view->viewport()->mapTo(container, r.topLeft()), r.size());
  }
  c->hidePopup();
  settle();
  form_busy = was_busy;
  return out;
}

reference_window::popup_layout reference_window::menu_popup(const QString& menu, const QString& item) {
  popup_layout out;
  auto* m = form_->findChild<QMenu*>(menu);
  if (!m) return out;
  m->ensurePolished();
  // Polishing and adjustSize give the menu its size without it ever being opened. If several
  // actions share the name, the last one wins.
  m->adjustSize();
  out.size = m->size();
  for (QAction* a : m->actions()) {
    out.items << (a->isSeparator() ? QStringLiteral("-") : a->objectName());
    if (a->objectName() == item) out.item = m->actionGeometry(a);
  }
  return out;
}

reference_window::control_layout reference_window::net_port_dialog(const QString& control,
                                                                   const std::vector<std::string>& ports) {
  Tnet_port_dlg& d = net_port_dlg();
  d.set_texts();
  d.load(ports, t_net_timeouts{});
  // The last port is selected, as it is just after the user added it.
  if (!ports.empty()) d.lst_net_ports->setCurrentRow(static_cast<int>(ports.size()) - 1);
  d.adjustSize();
  d.show();
  settle();
  control_layout out;
  out.size = d.size();
  if (auto* w = d.findChild<QWidget*>(control)) {
    out.control = QRect(w->mapTo(&d, QPoint(0, 0)), w->size());
    // The picture is grabbed while the dialog is shown and laid out; the dialog is hidden again
    // before returning.
    out.look = w->grab().toImage();
  }
  d.hide();
  settle();
  return out;
}

void reference_window::mirror_network_ports(const std::vector<std::string>& ports, int com_num) {
  modb_serial.set_network_ports(ports);
  common_setup.com_num = com_num;
  // The port list is refilled from the new table and com_num, and then the port commands are
  // updated.
  form_->fill_com_list();
  form_->update_comm_commands();
  settle();
}

QImage reference_window::render_text(const QString& name, const QString& text) {
  QWidget* w = widget(name);
  if (!w) return {};
  reveal(w);
  const bool was_busy = form_busy;
  form_busy = true;
  QImage img;
  if (auto* c = qobject_cast<QComboBox*>(w)) {
    const int before = c->currentIndex();
    // No matching item gives index -1, and then no picture is taken, so a null image tells an
    // unknown text apart from the empty selection.
    c->setCurrentIndex(text.isEmpty() ? -1 : c->findText(text));
    if (text.isEmpty() || c->currentIndex() >= 0) img = c->grab().toImage();
    // The previous index is put back while form_busy is still set, so the reference commits
    // nothing.
    c->setCurrentIndex(before);
  } else if (auto* l = qobject_cast<QLabel*>(w)) {
    const QString before = l->text();
    l->setText(text);
    settle();
    img = l->grab().toImage();
    l->setText(before);
  }
  form_busy = was_busy;
  settle();
  return img;
}

QImage reference_window::render(const QString& name) {
  QWidget* w = widget(name);
  if (!w) return {};
  reveal(w);
  return w->grab().toImage();
}

reference_window::dialog_look reference_window::message_dialog(int form_mode, const QString& caption,
                                                               const QString& message) {
  Tdlg_box& d = dlg_box();
  d.cap_txt = caption;
  d.msg_txt = message;
  d.form_mode = form_mode;
  // set_dlg_box lays the dialog out from the caption, message and mode; lbl_msg's geometry is then
  // in dialog coordinates.
  d.set_dlg_box();
  settle();
  dialog_look out;
  out.size = d.size();
  out.label_rect = d.lbl_msg->geometry();
  out.label = d.lbl_msg->grab().toImage();
  return out;
}

}  // namespace kvl::desktop
