// The main window: construction glue, event routing to the handlers, key filters, texts.
#include "ui/main_form.h"
#include "ui/port_combo.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QStyleFactory>
#include <QTabWidget>
#include <QTextCursor>
#include <QTimer>
#include <cmath>

#include "calibration/output_cal.h"
#include "core/common_data.h"
#include "core/conversions.h"
#include "core/user_messages.h"
#include "texts/text_table.h"
#include "ui/compare_window.h"
#include "ui/text_walkers.h"

namespace kvl {

TMain_Form* Main_Form = nullptr;

// ---------------------------------------------------------------------------------------------
// Visual styles

namespace {

struct t_style_colours {
  const char* name;
  const char* window;
  const char* base;
  const char* button;
  const char* highlight;
  const char* text;
};

// "Windows" keeps Fusion's own palette; the others are palettes of matching colours.
constexpr t_style_colours kStyles[] = {
    {"Windows", nullptr, nullptr, nullptr, nullptr, nullptr},
    {"Amethyst Kamri", "#e4dcec", "#f7f4fa", "#d9cde6", "#7b5ea7", "#1e1528"},
    {"Aqua Light Slate", "#dfe6ec", "#f6f9fb", "#d3dde6", "#3f8fb5", "#18222b"},
    {"Cyan Dusk", "#d7e7ea", "#f3f9fa", "#c8dde1", "#1f8a99", "#10262a"},
    {"Emerald Light Slate", "#dde8e2", "#f5faf7", "#cfe0d6", "#2e8b57", "#15241b"},
    {"Sapphire Kamri", "#dde2ef", "#f5f7fc", "#cfd6ea", "#2f4fa8", "#141a2c"},
    {"Smokey Quartz Kamri", "#e3e0dc", "#f8f6f4", "#d6d1cb", "#7d6f62", "#221e1a"},
};

QColor blend(const QColor& a, const QColor& b, double share_of_b) {
  auto mix = [share_of_b](int x, int y) { return static_cast<int>(std::lround(x + (y - x) * share_of_b)); };
  return QColor(mix(a.red(), b.red()), mix(a.green(), b.green()), mix(a.blue(), b.blue()));
}

// A switched-off field lies flat on the window colour with greyed text, so it does not look
// like one that takes input.
void set_disabled_colours(QPalette& p) {
  const QColor window = p.color(QPalette::Active, QPalette::Window);
  const QColor text = p.color(QPalette::Active, QPalette::Text);
  p.setColor(QPalette::Disabled, QPalette::Base, window);
  p.setColor(QPalette::Disabled, QPalette::AlternateBase, window);
  p.setColor(QPalette::Disabled, QPalette::Button, window.lighter(104));  // washed out
  const QColor grey = blend(text, window, 0.55);
  for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::PlaceholderText})
    p.setColor(QPalette::Disabled, role, grey);
  p.setColor(QPalette::Disabled, QPalette::Highlight,
             blend(p.color(QPalette::Active, QPalette::Highlight), window, 0.6));
  p.setColor(QPalette::Disabled, QPalette::HighlightedText, window);
}

QPalette palette_of(const t_style_colours& s, QStyle* style) {
  QPalette p = style->standardPalette();
  if (!s.window) {
    set_disabled_colours(p);
    return p;
  }
  const QColor window(s.window), base(s.base), button(s.button), hi(s.highlight), text(s.text);
  p.setColor(QPalette::Window, window);
  p.setColor(QPalette::Base, base);
  p.setColor(QPalette::AlternateBase, window.lighter(104));
  p.setColor(QPalette::Button, button);
  p.setColor(QPalette::Highlight, hi);
  p.setColor(QPalette::HighlightedText, Qt::white);
  for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
    p.setColor(QPalette::Active, role, text);
    p.setColor(QPalette::Inactive, role, text);
  }
  p.setColor(QPalette::ToolTipBase, base);
  p.setColor(QPalette::ToolTipText, text);
  set_disabled_colours(p);
  return p;
}

}  // namespace

QStringList visual_style_names() {
  QStringList out;
  for (const auto& s : kStyles) out.append(QString::fromLatin1(s.name));
  return out;
}

bool apply_visual_style(const QString& name) {
  for (const auto& s : kStyles) {
    if (name != QLatin1String(s.name)) continue;
    QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"));
    if (!fusion) return false;
    QApplication::setStyle(fusion);  // the application takes ownership
    QApplication::setPalette(palette_of(s, fusion));
    return true;
  }
  return false;
}

int control_tag(const QObject* o) { return o ? o->property("tag").toInt() : 0; }

// ---------------------------------------------------------------------------------------------
// Construction

TMain_Form::TMain_Form(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("Main_Form"));
  build_window();
  connect_handlers();
  if (!Main_Form) Main_Form = this;
  // Every other use of the line first releases an output the trimming may have left forced;
  // the trim page shows while it is forced.
  install_output_release();
  QPointer<TMain_Form> self(this);
  forced_output_hook = [self] {
    if (self) self->show_forced_output();
  };
}

TMain_Form::~TMain_Form() {
  close_trend_window();
  if (Main_Form == this) Main_Form = nullptr;
  close_compare_window();
}

QLabel* TMain_Form::status_panel(int i) const { return (i >= 0 && i < 3) ? stb_panels_[i] : nullptr; }

bool user_focus_reason(Qt::FocusReason reason) {
  switch (reason) {
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
    case Qt::MouseFocusReason:
    case Qt::ShortcutFocusReason:
      return true;
    default:
      return false;
  }
}

void TMain_Form::set_status_panel(int i, const QString& text) {
  if (QLabel* l = status_panel(i)) l->setText(text);
}

bool TMain_Form::select_page(const QString& name) {
  for (QTabWidget* pc : {pg_main_, pg_calib_}) {
    for (int i = 0; i < pc->count(); ++i) {
      if (pc->widget(i)->objectName() == name) {
        pc->setCurrentIndex(i);
        return true;
      }
    }
  }
  return false;
}

void TMain_Form::register_field(QWidget* field, key_field kind) {
  fields_.insert(field, kind);
  field->installEventFilter(this);
}

bool TMain_Form::field_kind(const QObject* o, key_field& kind) const {
  auto it = fields_.constFind(o);
  if (it == fields_.constEnd()) return false;
  kind = it.value();
  return true;
}

// ---------------------------------------------------------------------------------------------
// Event routing

void TMain_Form::commit_field(QLineEdit* edit) {
  if (unit_edits_.contains(edit->objectName()))
    txt_qor_phys_unitExit(edit);
  else
    exit_edit(edit);
}

bool TMain_Form::handle_field_key(QWidget* field, key_field kind, QKeyEvent* e) {
  const char16_t c = key_char(e);
  auto* edit = qobject_cast<QLineEdit*>(field);
  auto* memo = qobject_cast<QPlainTextEdit*>(field);
  const QString text = edit ? edit->text() : QString();
  const key_verdict v = filter_field_key(kind, c, text);
  if (memo) {
    // Every key that types something counts as a change of the description, accepted or not.
    if (c != 0 || e->key() == Qt::Key_Delete) common_setup.comment_chg = true;
  }
  switch (v) {
    case key_verdict::accept:
      // The integer field takes no pasted text at all (Ctrl+V is filtered above; Shift+Insert here).
      if (kind == key_field::integer && e->matches(QKeySequence::Paste)) return true;
      return false;
    case key_verdict::discard:
      return true;
    case key_verdict::commit:
      if (edit) commit_field(edit);
      return true;
    case key_verdict::revert:
      restore_form();
      return true;
    case key_verdict::type_dec_sep:
      if (edit) edit->insert(QString(dec_sep));
      return true;
  }
  return false;
}

bool TMain_Form::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::ShortcutOverride: {
      // A key of a main menu item is the item's even in an edit field: the field does not claim
      // it, whatever editing keys the platform's key bindings give text fields.
      key_field kind;
      if (field_kind(watched, kind) && is_menu_shortcut(static_cast<QKeyEvent*>(event))) {
        event->ignore();
        return true;
      }
      break;
    }
    case QEvent::KeyPress: {
      key_field kind;
      if (field_kind(watched, kind))
        return handle_field_key(static_cast<QWidget*>(watched), kind, static_cast<QKeyEvent*>(event));
      break;
    }
    case QEvent::FocusIn: {
      // Entering a control is the user's doing (Tab, Backtab, a click, a shortcut). Focus that
      // arrives because a drop-down closed, the window was activated, or program code or a page
      // switch moved it, enters nothing.
      const auto reason = static_cast<QFocusEvent*>(event)->reason();
      if (!user_focus_reason(reason)) break;
      if (auto* bar = qobject_cast<QScrollBar*>(watched)) {
        scr_cal_4maEnter(bar);
      } else if (watched->objectName() == QLatin1String("cmb_com_num")) {
        // A click opens the list, which rebuilds it; rebuilding here as well would probe twice.
        if (reason != Qt::MouseFocusReason) cmb_com_numEnter();
      }
      break;
    }
    case QEvent::FocusOut: {
      // Leaving a field means moving to another control of this window, not the window losing
      // the keyboard to another one or to a pop-up.
      const auto reason = static_cast<QFocusEvent*>(event)->reason();
      if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) break;
      if (auto* edit = qobject_cast<QLineEdit*>(watched)) {
        // A field the user did not type into has nothing to commit: its text is the stored
        // value (or what program code put there), and committing it could only raise a range
        // message about a value nobody touched.
        if (edit->isModified()) commit_field(edit);
      } else if (auto* bar = qobject_cast<QScrollBar*>(watched)) {
        scr_cal_4maExit(bar);
      }
      break;
    }
    case QEvent::Hide: {
      // Hidden by the program (another page, model or output mode), not by minimising the window.
      if (event->spontaneous()) break;
      if (watched->objectName() == QLatin1String("tab_cal_out")) {
        leave_trim_page();
      } else if (auto* bar = qobject_cast<QScrollBar*>(watched)) {
        // A bar that goes while its page stays (the other output mode) is left. Its focus goes
        // nowhere: passed on, it would land on the bar shown in its place as if the user had
        // tabbed there, and force that bar's value. A bar hidden with its page is left with the
        // page.
        const QWidget* page = ctl<QWidget>(QStringLiteral("tab_cal_out"));
        if (page && page->isVisible()) {
          if (bar->hasFocus()) bar->clearFocus();
          scr_cal_4maExit(bar);
        }
      }
      break;
    }
    case QEvent::EnabledChange: {
      // A trim bar keeps its position while it is switched off, so it shows a stale value when
      // the access level later switches it on (say, after a read at level 1 and the level-2
      // password): entering it would then force that stale value. It shows the register again.
      auto* bar = qobject_cast<QScrollBar*>(watched);
      if (bar && bar->isEnabled() && !form_busy) {
        form_busy = true;
        restore_control(bar);
        form_busy = false;
      }
      break;
    }
    case QEvent::MouseButtonRelease: {
      const auto* me = static_cast<QMouseEvent*>(event);
      if (me->button() != Qt::LeftButton) break;
      const QString name = watched->objectName();
      if (name == QLatin1String("pnl_dev_type"))
        pnl_dev_typeClick();
      else if (name == QLatin1String("pnl_output_mode") || name == QLatin1String("pnl_param_crc"))
        pnl_output_modeClick();
      break;
    }
    default:
      break;
  }
  return QWidget::eventFilter(watched, event);
}

void TMain_Form::closeEvent(QCloseEvent* event) {
  if (FormClose()) {
    close_trend_window();
    close_compare_window();  // it shows this window's set; it goes with it
    event->accept();
  } else {
    event->ignore();
  }
}

void TMain_Form::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  FormResize();
}

// ---------------------------------------------------------------------------------------------
// Texts

void TMain_Form::restore_lng_main() { apply_window_texts(this, kWinMain); }

bool TMain_Form::is_menu_shortcut(const QKeyEvent* e) const {
  const QKeySequence key(e->keyCombination());
  for (const QAction* a : actions())
    if (!a->shortcut().isEmpty() && a->shortcut() == key) return true;
  return false;
}

void TMain_Form::apply_main_menu_texts() {
  apply_menu_texts(men_main_, kWinMain);
  // An item added after the language pack format was fixed: its caption is an added text.
  if (auto* a = ctl<QAction>(QStringLiteral("menm_net_ports"))) a->setText(msg_text(kMsgNetPortsMenu));
  if (auto* a = ctl<QAction>(QStringLiteral("menm_report"))) a->setText(msg_text(kMsgReportMenu));
  if (auto* a = ctl<QAction>(QStringLiteral("menm_trend"))) a->setText(msg_text(kMsgTrendMenu));
  if (auto* a = ctl<QAction>(QStringLiteral("menm_traffic"))) a->setText(msg_text(kMsgTrafficMenu));
  if (auto* a = ctl<QAction>(QStringLiteral("menm_help"))) a->setText(msg_text(kMsgHelpMenu));
  const std::pair<const char*, int> added[] = {{"menm_cmp_file", kMsgCmpFileMenu},
                                               {"menm_cmp_device", kMsgCmpDeviceMenu},
                                               {"menm_cmp_restore", kMsgCmpRestoreMenu}};
  for (const auto& [name, msg] : added)
    if (auto* a = ctl<QAction>(QString::fromLatin1(name))) a->setText(msg_text(msg));
}

namespace {
QWidget* top_level_named(const QString& name) {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w->objectName() == name) return w;
  }
  return nullptr;
}
}  // namespace

void TMain_Form::restore_lang_about(QWidget* about) {
  if (!about) about = top_level_named(QStringLiteral("AboutBox"));
  apply_window_texts(about, kWinAbout);
}

void TMain_Form::restore_lang_scan(QWidget* scan) {
  if (!scan) scan = top_level_named(QStringLiteral("scan_devices"));
  apply_window_texts(scan, kWinScan);
}

// ---------------------------------------------------------------------------------------------
// Signals of the controls -> handlers (user-driven signals only)

void TMain_Form::connect_handlers() {
  auto on_click = [this](const char* name, void (TMain_Form::*slot)()) {
    if (auto* b = ctl<QAbstractButton>(QString::fromLatin1(name))) connect(b, &QAbstractButton::clicked, this, slot);
  };
  auto on_pick = [this](const QString& name, void (TMain_Form::*slot)(QComboBox*)) {
    if (auto* c = ctl<QComboBox>(name)) connect(c, &QComboBox::activated, this, [this, c, slot] { (this->*slot)(c); });
  };
  auto on_menu = [this](const char* name, void (TMain_Form::*slot)()) {
    if (auto* a = ctl<QAction>(QString::fromLatin1(name))) connect(a, &QAction::triggered, this, slot);
  };

  // Identification and connection panel
  on_click("chk_off_line", &TMain_Form::chk_off_lineClick);
  on_click("cmd_read_param", &TMain_Form::cmd_read_paramClick);
  on_click("cmd_save_prog", &TMain_Form::cmd_save_progClick);
  on_click("cmd_basic_lng", &TMain_Form::cmd_basic_lngClick);
  if (auto* c = ctl<port_combo>(QStringLiteral("cmb_com_num"))) {
    connect(c, &port_combo::opening, this, &TMain_Form::cmb_com_numEnter);
    connect(c, &QComboBox::activated, this, &TMain_Form::cmb_com_numClick);
    c->installEventFilter(this);
  }
  if (auto* c = ctl<QComboBox>(QStringLiteral("cmb_mod_addr")))
    connect(c, &QComboBox::activated, this, &TMain_Form::cmb_mod_addrClick);
  if (auto* c = ctl<QComboBox>(QStringLiteral("ComboBox1")))
    connect(c, &QComboBox::activated, this, &TMain_Form::ComboBox1Click);
  for (const char* n : {"pnl_dev_type", "pnl_output_mode", "pnl_param_crc"})
    if (auto* p = ctl<QLabel>(QString::fromLatin1(n))) p->installEventFilter(this);

  // Check boxes committed on a user's click
  for (const char* n : {"chk_qor_meas_sqr", "chk_aout_sqr"})
    if (auto* b = ctl<QCheckBox>(QString::fromLatin1(n)))
      connect(b, &QCheckBox::clicked, this, [this, b] { chk_qor_meas_sqrMouseUp(b); });
  if (auto* b = ctl<QCheckBox>(QStringLiteral("chk_blink_on_mem")))
    connect(b, &QCheckBox::clicked, this, [this, b] { chk_blink_on_memMouseUp(b); });

  // Drop-down lists
  on_pick(QStringLiteral("cmb_qor_phys_decp"), &TMain_Form::cmb_qor_phys_decpChange);
  on_pick(QStringLiteral("cmb_vaq_phys_decp"), &TMain_Form::cmb_qor_phys_decpChange);
  on_pick(QStringLiteral("cmb_sens_type"), &TMain_Form::cmb_sens_typeChange);
  on_pick(QStringLiteral("cmb_stype_th"), &TMain_Form::cmb_stype_thChange);
  on_pick(QStringLiteral("cmb_stype_pt100"), &TMain_Form::cmb_al1_typChange);
  on_pick(QStringLiteral("cmb_dev_addr"), &TMain_Form::cmb_al1_typChange);
  for (int k = 1; k <= 4; ++k) {
    on_pick(QStringLiteral("cmb_al%1_typ").arg(k), &TMain_Form::cmb_al1_typChange);
    on_pick(QStringLiteral("cmb_al%1_fun").arg(k), &TMain_Form::cmb_al1_funChange);
  }
  for (int r = 1; r <= 7; ++r) {
    on_pick(QStringLiteral("cmb_aout_act%1").arg(r), &TMain_Form::cmb_al1_typChange);
    for (int k = 1; k <= 4; ++k)
      on_pick(QStringLiteral("cmb_rel%1_act%2").arg(k).arg(r), &TMain_Form::cmb_al1_typChange);
  }

  // Input calibration buttons
  on_click("cmd_cal1_pt100", &TMain_Form::cmd_cal1_pt100Click);
  on_click("cmd_cal2_pt100", &TMain_Form::cmd_cal2_pt100Click);
  on_click("cmd_cal1_th", &TMain_Form::cmd_cal1_thClick);
  on_click("cmd_cal2_th", &TMain_Form::cmd_cal2_thClick);
  on_click("cmd_cal1_r600", &TMain_Form::cmd_cal1_r600Click);
  on_click("cmd_cal2_r600", &TMain_Form::cmd_cal2_r600Click);
  on_click("cmd_cal1_r5000", &TMain_Form::cmd_cal1_r5000Click);
  on_click("cmd_cal2_r5000", &TMain_Form::cmd_cal2_r5000Click);
  on_click("cmd_cal1_curr", &TMain_Form::cmd_cal1_currClick);
  on_click("cmd_cal2_curr", &TMain_Form::cmd_cal2_currClick);
  on_click("cmd_cal1_volt", &TMain_Form::cmd_cal1_voltClick);
  on_click("cmd_cal2_volt", &TMain_Form::cmd_cal2_voltClick);
  on_click("cmd_cal1_qor", &TMain_Form::cmd_cal1_qorClick);
  on_click("cmd_cal2_qor", &TMain_Form::cmd_cal2_qorClick);
  on_click("cmd_cal_isupl", &TMain_Form::cmd_cal_isuplClick);

  // Output trim: enter / change / leave; a change counts only when the user moved the bar.
  for (const char* n : {"scr_cal_4ma", "scr_cal_20ma", "scr_cal_2v", "scr_cal_10v"}) {
    auto* bar = ctl<QScrollBar>(QString::fromLatin1(n));
    if (!bar) continue;
    bar->installEventFilter(this);
    connect(bar, &QScrollBar::actionTriggered, this, [this, bar](int) {
      trim_action_pending_ = bar;
      trim_step_from_ = bar->value();  // the action is applied to the value after this signal
      // An action that leaves the value as it is must not arm a later program change.
      QTimer::singleShot(0, this, [this, bar] {
        if (trim_action_pending_ == bar) trim_action_pending_ = nullptr;
      });
    });
    connect(bar, &QScrollBar::valueChanged, this, [this, bar](int) {
      if (trim_action_pending_ != bar) return;
      trim_action_pending_ = nullptr;
      scr_cal_4maChange(bar);
    });
  }
  if (auto* page = ctl<QWidget>(QStringLiteral("tab_cal_out"))) page->installEventFilter(this);
  on_click("cmd_calout_4", &TMain_Form::cmd_calout_4Click);
  on_click("cmd_calout_20", &TMain_Form::cmd_calout_20Click);

  // Status and polling
  on_click("cmd_reset_errmem", &TMain_Form::cmd_reset_errmemClick);
  connect(timer1_, &QTimer::timeout, this, &TMain_Form::Timer1Timer);

  // Main menu
  on_menu("menm_load", &TMain_Form::menm_loadClick);
  on_menu("menm_save", &TMain_Form::menm_saveClick);
  on_menu("menm_export", &TMain_Form::menm_exportClick);
  on_menu("menm_report", &TMain_Form::menm_reportClick);
  on_menu("menm_restore", &TMain_Form::menm_restoreClick);
  on_menu("menm_cmp_file", &TMain_Form::menm_cmp_fileClick);
  on_menu("menm_cmp_device", &TMain_Form::menm_cmp_deviceClick);
  on_menu("menm_cmp_restore", &TMain_Form::menm_cmp_restoreClick);
  on_menu("menm_exit", &TMain_Form::menm_exitClick);
  on_menu("menm_dev_read", &TMain_Form::menm_dev_readClick);
  on_menu("menm_prog_param", &TMain_Form::menm_prog_paramClick);
  on_menu("menm_prog_cal", &TMain_Form::menm_prog_calClick);
  on_menu("menm_connected", &TMain_Form::menm_connectedClick);
  on_menu("menm_net_ports", &TMain_Form::menm_net_portsClick);
  on_menu("menm_trend", &TMain_Form::menm_trendClick);
  on_menu("menm_traffic", &TMain_Form::menm_trafficClick);
  on_menu("menm_enter_pass", &TMain_Form::menm_enter_passClick);
  on_menu("menm_help", &TMain_Form::menm_helpClick);
  on_menu("menm_about", &TMain_Form::menm_aboutClick);
  for (const char* n : {"menm_set_pass_1", "menm_set_pass_2"})
    if (auto* a = ctl<QAction>(QString::fromLatin1(n)))
      connect(a, &QAction::triggered, this, [this, a] { menm_set_pass_1Click(a); });

  // Pop-up menus
  for (QAction* a : menp_devices_->actions()) connect(a, &QAction::triggered, this, [this, a] { menp_dev_0Click(a); });
  for (QAction* a : menp_output_->actions()) connect(a, &QAction::triggered, this, [this, a] { menp_currClick(a); });

  // The description: program code filling it is not an edit; a user's change while it has the
  // keyboard is (paste, cut and drop included).
  if (auto* memo = ctl<QPlainTextEdit>(QStringLiteral("mem_dev_memo")))
    connect(memo, &QPlainTextEdit::textChanged, this, [this, memo] { description_edited(memo); });
}

void TMain_Form::description_edited(QPlainTextEdit* memo) {
  if (!memo->hasFocus()) return;
  common_setup.comment_chg = true;
  QString text = memo->toPlainText();
  if (!cut_description(text)) return;
  // More than a device can hold (a long paste): the rest is cut off at once, so the field never
  // has to lay out megabytes of text.
  const QSignalBlocker quiet(memo);
  QTextCursor cur(memo->document());
  cur.setPosition(static_cast<int>(text.size()));
  cur.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
  cur.removeSelectedText();
  dlg_info(msg_text(kMsgDescriptionCut).arg(kDescriptionMaxChars));
}

}  // namespace kvl
