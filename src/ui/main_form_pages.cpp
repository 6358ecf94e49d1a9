// Layout of the main window: regions, pages, groups and controls. Captions are not set here;
// they come from the text table (restore_lng_main) or from the program at run time.
#include <QAction>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QValidator>
#include <utility>

#include "core/device_model.h"
#include "ui/main_form.h"
#include "ui/port_combo.h"

namespace kvl {

namespace {

// Geometry of the design (pixels).
constexpr int kClientWidth = 1109;
// Client height below the menu bar: build_window adds the menu bar height to it on resize.
constexpr int kClientHeight = 629;
// The identification panel keeps this width whatever the window size; pg_main takes the rest.
constexpr int kStatPanelWidth = 278;
constexpr int kPageGap = 6;  // pg_main ends 6 pixels left of pnl_stat
// Fixed widths of the three status bar panels stb_panel_0 to stb_panel_2, in order.
constexpr int kStatusWidths[3] = {200, 300, 400};
// Used for every value edit and for the decimal and address combos, so they line up across pages.
constexpr int kEditWidth = 110;
// Default minimum width of the label column in value_grid.
constexpr int kValueLabelWidth = 250;

// Text fields never take "|" (the field separator of the program's files), whether typed,
// pasted or dropped.
class no_bar_validator : public QValidator {
 public:
  using QValidator::QValidator;
  // Every bar is removed, and the cursor moves back by the bars that stood before it. For example,
  // "ab|c|d" with pos 4 (after "ab|c") gives before = 1, input "abcd" and pos 3, still just after
  // "c". Acceptable is always returned, so input is stripped, never refused.
  State validate(QString& input, int& pos) const override {
    const qsizetype before = input.left(pos).count(QLatin1Char('|'));
    if (before > 0 || input.contains(QLatin1Char('|'))) {
      input.remove(QLatin1Char('|'));
      pos -= static_cast<int>(before);
    }
    return Acceptable;
  }
};

// The description text: the same rule for pasted or dropped text.
class memo_edit : public QPlainTextEdit {
 public:
  using QPlainTextEdit::QPlainTextEdit;

 protected:
  // Data without text (an image, say) is ignored; text goes through strip_text_field_chars and is
  // inserted without formatting.
  void insertFromMimeData(const QMimeData* source) override {
    if (!source->hasText()) return;
    insertPlainText(strip_text_field_chars(source->text()));
  }
};

// Creates the named controls with the widget class of their kind.
struct builder {
  // Every edit the builder makes is registered with this form and its field kind.
  TMain_Form* form;

  template <class T>
  T* make(QWidget* parent, const QString& name) {
    // The parent owns the new widget; the object name is what ctl and the handlers find it by.
    auto* w = new T(parent);
    w->setObjectName(name);
    return w;
  }
  QLabel* label(QWidget* p, const QString& name) {
    auto* l = make<QLabel>(p, name);
    // Captions from the text table are shown as written, never read as rich text.
    l->setTextFormat(Qt::PlainText);
    return l;
  }
  QLabel* unit(QWidget* p, const QString& stem) {
    // The unit label of stem "qor_meas_beg" is "lbl_qor_meas_beg_u".
    auto* l = label(p, QStringLiteral("lbl_%1_u").arg(stem));
    l->setMinimumWidth(30);
    return l;
  }
  // Text fields lose "|" through the validator; integer fields have no context menu and take no
  // drops; number fields get neither.
  QLineEdit* edit(QWidget* p, const QString& name, key_field kind = key_field::number) {
    auto* e = make<QLineEdit>(p, name);
    e->setFixedWidth(kEditWidth);
    if (kind == key_field::text) e->setValidator(new no_bar_validator(e));
    if (kind == key_field::integer) {  // no pasting into the integer field, by menu or by drop
      e->setContextMenuPolicy(Qt::NoContextMenu);
      e->setAcceptDrops(false);
    }
    form->register_field(e, kind);
    return e;
  }
  QComboBox* combo(QWidget* p, const QString& name, int min_width = 0) {
    auto* c = make<QComboBox>(p, name);
    c->setEditable(false);
    // Not editable, and as wide as its longest item unless min_width asks for more.
    c->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    if (min_width > 0) c->setMinimumWidth(min_width);
    return c;
  }
  QCheckBox* check(QWidget* p, const QString& name) { return make<QCheckBox>(p, name); }
  QPushButton* button(QWidget* p, const QString& name) { return make<QPushButton>(p, name); }
  QGroupBox* group(QWidget* p, const QString& name) { return make<QGroupBox>(p, name); }
  // A sunken, centred read-out, at least `width` pixels wide and 24 high.
  QLabel* value_panel(QWidget* p, const QString& name, int width) {
    auto* l = make<QLabel>(p, name);
    l->setTextFormat(Qt::PlainText);
    l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    l->setMinimumWidth(width);
    l->setMinimumHeight(24);
    l->setAlignment(Qt::AlignCenter);
    return l;
  }
  // A 0 to 100 bar that starts empty and shows no percentage text.
  QProgressBar* gauge(QWidget* p, const QString& name) {
    auto* g = make<QProgressBar>(p, name);
    g->setRange(0, 100);
    g->setValue(0);
    g->setTextVisible(false);
    g->setMinimumWidth(160);
    return g;
  }

  // label | edit | unit in a grid row (unit only when with_unit).
  void value_row(QGridLayout* g, int row, QWidget* p, const QString& stem, bool with_unit = true,
                 key_field kind = key_field::number, int col = 0) {
    // Columns col, col+1 and col+2: for stem "al1_val" at col 0 these are lbl_al1_val, txt_al1_val
    // and lbl_al1_val_u.
    g->addWidget(label(p, QStringLiteral("lbl_") + stem), row, col);
    g->addWidget(edit(p, QStringLiteral("txt_") + stem, kind), row, col + 1);
    if (with_unit) g->addWidget(unit(p, stem), row, col + 2);
  }
  // label | combo in a grid row.
  QComboBox* combo_row(QGridLayout* g, int row, QWidget* p, const QString& stem, int width, int col = 0, int span = 1) {
    g->addWidget(label(p, QStringLiteral("lbl_") + stem), row, col);
    auto* c = combo(p, QStringLiteral("cmb_") + stem, width);
    // The combo spans `span` columns, left-aligned, so a wide list does not stretch the edit
    // column.
    g->addWidget(c, row, col + 1, 1, span, Qt::AlignLeft);
    return c;
  }
};

// A grid for label | edit | unit rows inside a group, leaving spare width at the right.
QGridLayout* value_grid(QWidget* group, int label_width = kValueLabelWidth) {
  auto* g = new QGridLayout(group);
  g->setHorizontalSpacing(10);
  g->setVerticalSpacing(6);
  g->setColumnMinimumWidth(0, label_width);
  // Column 3 takes all spare width, so the label, edit and unit columns keep their own size.
  g->setColumnStretch(3, 1);
  return g;
}

// A control that shows a value but takes no input: no mouse, no keyboard focus. (Disabling the
// whole group would grey out the values and make them hard to read.)
void make_display_only(QWidget* w) {
  // Mouse events pass through to the widget below, so clicks and drags cannot change the shown
  // value.
  w->setAttribute(Qt::WA_TransparentForMouseEvents);
  w->setFocusPolicy(Qt::NoFocus);
}

QVBoxLayout* page_layout(QWidget* page) {
  auto* v = new QVBoxLayout(page);
  v->setContentsMargins(8, 8, 8, 8);
  v->setSpacing(8);
  return v;
}

// Rows of a group of values, top to bottom.
enum class row_type {
  // Each row type fixes the names of its controls from the stem, as shown per entry.
  value,  // lbl_<stem> | txt_<stem> | lbl_<stem>_u
  unit_text,  // lbl_<stem> | txt_<stem> (text field, no unit)
  decimals,  // lbl_<stem> | cmb_<stem> with the decimal place choices
  sensor,  // lbl_<stem> | cmb_<stem>, wide (sensor list)
  check,  // chk_<stem> across the row
};
struct row_def {
  row_type type;
  const char* stem;
};

// Index 0 to 3 of the decimals combo equals the number of decimal places shown.
const QStringList kDecpItems = {QStringLiteral("0000"), QStringLiteral("000.0"), QStringLiteral("00.00"),
                                QStringLiteral("0.000")};

QGroupBox* value_group(builder& b, QVBoxLayout* v, QWidget* page, const char* name,
                       std::initializer_list<row_def> rows) {
  QGroupBox* grp = b.group(page, QString::fromLatin1(name));
  auto* g = value_grid(grp);
  int r = 0;
  // Each definition gets its own grid row, in list order, starting at row 0.
  for (const row_def& d : rows) {
    const QString stem = QString::fromLatin1(d.stem);
    switch (d.type) {
      case row_type::value:
        b.value_row(g, r, grp, stem);
        break;
      case row_type::unit_text:
        b.value_row(g, r, grp, stem, false, key_field::text);
        break;
      case row_type::decimals:
        // The decimal combo has the edit width and the four choices of kDecpItems.
        b.combo_row(g, r, grp, stem, kEditWidth)->addItems(kDecpItems);
        break;
      case row_type::sensor:
        // The sensor list is at least 300 pixels wide and spans the edit, unit and spare columns.
        b.combo_row(g, r, grp, stem, 300, 0, 3);
        break;
      case row_type::check:
        // The check box spans the label, edit and unit columns.
        g->addWidget(b.check(grp, QStringLiteral("chk_") + stem), r, 0, 1, 3);
        break;
    }
    ++r;
  }
  v->addWidget(grp);
  return grp;
}

}  // namespace

// ---------------------------------------------------------------------------------------------

void TMain_Form::build_window() {
  QFont title_font = font();
  // No fixed minimum: the layouts give the size below which the largest page would no longer
  // fit, and the window cannot be made smaller than that.

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);

  // The menus are built first, since men_main_ must exist before it becomes the layout's menu bar.
  build_menus();
  outer->setMenuBar(men_main_);

  // pg_main fills the room left of the fixed-width identification panel.
  auto* row = new QHBoxLayout();
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(kPageGap);
  pg_main_ = new QTabWidget(this);
  pg_main_->setObjectName(QStringLiteral("pg_main"));
  pg_main_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  pnl_stat_ = new QFrame(this);
  pnl_stat_->setObjectName(QStringLiteral("pnl_stat"));
  pnl_stat_->setFixedWidth(kStatPanelWidth);
  pnl_stat_->setFrameStyle(QFrame::Panel | QFrame::Raised);
  // Stretch 1 against 0: every change of width goes to the page control.
  row->addWidget(pg_main_, 1);
  row->addWidget(pnl_stat_, 0);
  outer->addLayout(row, 1);

  stb_stat_ = new QStatusBar(this);
  stb_stat_->setObjectName(QStringLiteral("stb_stat"));
  // No size grip: the three status panels have fixed widths.
  stb_stat_->setSizeGripEnabled(false);
  for (int i = 0; i < 3; ++i) {
    auto* l = new QLabel(stb_stat_);
    l->setObjectName(QStringLiteral("stb_panel_%1").arg(i));
    l->setTextFormat(Qt::PlainText);
    l->setFixedWidth(kStatusWidths[i]);
    l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    stb_stat_->addWidget(l);
    stb_panels_[i] = l;
  }
  outer->addWidget(stb_stat_);

  // Pages of pg_main, in page order.
  struct page_def {
    const char* name;
    void (TMain_Form::*build)(QWidget*);
  };
  // The list order is the tab order: index 0 is tab_inp_qor, index 8 tab_online.
  const page_def pages[] = {
      {"tab_inp_qor", &TMain_Form::build_page_inp_qor},       {"tab_inp_vaq", &TMain_Form::build_page_inp_vaq},
      {"tab_outputs", &TMain_Form::build_page_outputs},       {"tab_alarms", &TMain_Form::build_page_alarms},
      {"tab_monitoring", &TMain_Form::build_page_monitoring}, {"tab_calib", &TMain_Form::build_page_calib},
      {"tab_kennung", &TMain_Form::build_page_kennung},       {"tab_status", &TMain_Form::build_page_status},
      {"tab_online", &TMain_Form::build_page_online},
  };
  for (const auto& p : pages) {
    // Created without a parent; addTab makes pg_main_ its owner.
    auto* page = new QWidget();
    page->setObjectName(QString::fromLatin1(p.name));
    // Empty caption: the tab texts come from the text table.
    pg_main_->addTab(page, QString());
    (this->*p.build)(page);
  }
  pg_main_->setCurrentIndex(0);

  // Built after the pages, into the pnl_stat_ frame created above.
  build_status_panel();

  timer1_ = new QTimer(this);
  timer1_->setObjectName(QStringLiteral("Timer1"));
  // Not started here; the device code starts and stops it through poll_timer_hook.
  timer1_->setInterval(1000);

  // 1109 wide, and 629 plus the menu bar's preferred height tall.
  resize(kClientWidth, kClientHeight + men_main_->sizeHint().height());
  (void)title_font;
}

void TMain_Form::build_status_panel() {
  builder b{this};
  QWidget* p = pnl_stat_;
  auto* v = new QVBoxLayout(p);
  v->setContentsMargins(10, 8, 10, 8);
  v->setSpacing(6);

  QLabel* title = b.label(p, QStringLiteral("lbl_app_title"));
  QFont tf = title->font();
  tf.setPixelSize(18);
  tf.setBold(true);
  title->setFont(tf);
  title->setAlignment(Qt::AlignCenter);
  v->addWidget(title);

  QCheckBox* off = b.check(p, QStringLiteral("chk_off_line"));
  // The window starts in off-line mode.
  off->setChecked(true);
  v->addWidget(off);

  auto* g = new QGridLayout();
  g->setHorizontalSpacing(8);
  g->setVerticalSpacing(6);
  g->setColumnStretch(1, 1);
  g->addWidget(b.label(p, QStringLiteral("lbl_com_num")), 0, 0);
  // The port box uses port_combo, not a plain QComboBox, and is not editable.
  auto* com = b.make<port_combo>(p, QStringLiteral("cmb_com_num"));
  com->setEditable(false);
  g->addWidget(com, 0, 1);
  // Why the port list is empty or short; hidden while there is nothing to say (an empty row of
  // the grid takes no room).
  QLabel* hint = b.make<QLabel>(p, QStringLiteral("xlbl_port_hint"));
  hint->setWordWrap(true);
  hint->setTextFormat(Qt::PlainText);
  QFont hf = hint->font();
  hf.setPixelSize(12);
  hint->setFont(hf);
  hint->hide();
  // Row 1 spans both columns, between the port and the address rows.
  g->addWidget(hint, 1, 0, 1, 2);
  g->addWidget(b.label(p, QStringLiteral("lbl_mod_addr")), 2, 0);
  auto* addr = b.combo(p, QStringLiteral("cmb_mod_addr"));
  addr->setMaxVisibleItems(20);
  g->addWidget(addr, 2, 1);
  // Each label and its read-out panel share one grid row, rows 3 to 8 in list order.
  const char* pairs[][2] = {{"lbl_dev_type", "pnl_dev_type"},       {"lbl_fw_version", "pnl_fw_version"},
                            {"lbl_ser_num", "pnl_ser_num"},         {"lbl_tag_num", "pnl_tag_num"},
                            {"lbl_output_mode", "pnl_output_mode"}, {"lbl_param_crc", "pnl_param_crc"}};
  int r = 3;
  for (const auto& pr : pairs) {
    g->addWidget(b.label(p, QString::fromLatin1(pr[0])), r, 0);
    // Read-outs are at least 120 pixels wide.
    g->addWidget(b.value_panel(p, QString::fromLatin1(pr[1]), 120), r, 1);
    ++r;
  }
  v->addLayout(g);
  v->addSpacing(8);

  for (const char* n : {"cmd_read_param", "cmd_save_prog"}) {
    QPushButton* btn = b.button(p, QString::fromLatin1(n));
    btn->setMinimumHeight(32);
    v->addWidget(btn);
  }

  QLabel* logo = b.make<QLabel>(p, QStringLiteral("Image1"));
  logo->setAlignment(Qt::AlignCenter);
  logo->setMinimumHeight(60);
  // Horizontally ignored so a wide picture cannot widen the fixed-width panel; stretch 1 gives it
  // all spare height.
  logo->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
  v->addWidget(logo, 1);

  // Both boxes are found by name after creation; this overrides the AdjustToContents set by
  // combo() for the address box.
  for (const char* n : {"cmb_com_num", "cmb_mod_addr"}) {
    auto* c = ctl<QComboBox>(QString::fromLatin1(n));
    // Sized for 5 characters and then expanding, so long port names cannot push the box past the
    // panel's fixed width.
    c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    c->setMinimumContentsLength(5);
    c->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  }

  QComboBox* styles = b.combo(p, QStringLiteral("ComboBox1"));
  styles->addItems(visual_style_names());
  // Created and filled but hidden, so its handler only runs when some code shows it.
  styles->hide();
  v->addWidget(styles);
  QPushButton* basic = b.button(p, QStringLiteral("cmd_basic_lng"));
  // The only caption set in this file; the button is hidden.
  basic->setText(QStringLiteral("base lng."));
  basic->hide();
  v->addWidget(basic);
}

void TMain_Form::build_menus() {
  men_main_ = new QMenuBar(this);
  men_main_->setObjectName(QStringLiteral("men_main"));

  // A menu of the main menu: the QMenu and its item carry the same name.
  auto sub_menu = [](QWidget* parent, const char* name) {
    auto* m = new QMenu(parent);
    m->setObjectName(QString::fromLatin1(name));
    // The menu and its menu-bar item share one name, so a lookup by that name can reach either of
    // them.
    m->menuAction()->setObjectName(QString::fromLatin1(name));
    return m;
  };
  auto item = [](QMenu* m, const char* name, int tag = -1) {
    QAction* a = m->addAction(QString());
    a->setObjectName(QString::fromLatin1(name));
    // A tag of -1 means none; a tag is stored both as the action's data and as its "tag" property.
    if (tag >= 0) {
      a->setData(tag);
      a->setProperty("tag", tag);
    }
    return a;
  };

  QMenu* file = sub_menu(men_main_, "menm_file");
  item(file, "menm_load");
  item(file, "menm_save");
  file->addSeparator();
  item(file, "menm_export");
  item(file, "menm_report");  // caption from the program (apply_main_menu_texts)
  file->addSeparator();
  item(file, "menm_restore");
  file->addSeparator();
  // Captions from the program (apply_main_menu_texts).
  item(file, "menm_cmp_file");
  item(file, "menm_cmp_device");
  item(file, "menm_cmp_restore");
  file->addSeparator();
  item(file, "menm_exit");
  men_main_->addMenu(file);

  QMenu* comm = sub_menu(men_main_, "menm_comm");
  item(comm, "menm_dev_read");
  item(comm, "menm_prog_param");
  comm->addSeparator();
  item(comm, "menm_prog_cal");
  comm->addSeparator();
  item(comm, "menm_connected");
  item(comm, "menm_trend");  // caption from the program (apply_main_menu_texts)
  comm->addSeparator();
  item(comm, "menm_net_ports");  // caption from the program (apply_main_menu_texts)
  item(comm, "menm_traffic");  // caption from the program (apply_main_menu_texts)
  men_main_->addMenu(comm);

  QMenu* access = sub_menu(men_main_, "menm_access");
  item(access, "menm_enter_pass");
  QMenu* set_pass = sub_menu(access, "menm_set_pass");
  // Tags 0 and 1 tell the two password items apart in the shared menm_set_pass_1Click handler.
  item(set_pass, "menm_set_pass_1", 0);
  item(set_pass, "menm_set_pass_2", 1);
  access->addMenu(set_pass);
  men_main_->addMenu(access);

  QMenu* info = sub_menu(men_main_, "menm_info");
  item(info, "menm_help");  // caption from the program (apply_main_menu_texts)
  item(info, "menm_about");
  men_main_->addMenu(info);

  // Keyboard shortcuts of the main menu (shown beside the captions). None of these keys is one
  // the edit fields' filters act on.
  const std::pair<const char*, QKeySequence> keys[] = {{"menm_load", QKeySequence(Qt::CTRL | Qt::Key_O)},
                                                       {"menm_save", QKeySequence(Qt::CTRL | Qt::Key_S)},
                                                       {"menm_export", QKeySequence(Qt::CTRL | Qt::Key_E)},
                                                       {"menm_dev_read", QKeySequence(Qt::Key_F5)},
                                                       {"menm_prog_param", QKeySequence(Qt::CTRL | Qt::Key_P)},
                                                       {"menm_exit", QKeySequence(Qt::CTRL | Qt::Key_Q)},
                                                       {"menm_help", QKeySequence(Qt::Key_F1)}};
  // findChildren searches below men_main_ only, so the pop-up menus, which belong to the window,
  // get no keys.
  for (const auto& [name, key] : keys) {
    for (QAction* a : men_main_->findChildren<QAction*>(QString::fromLatin1(name))) {
      a->setShortcut(key);
      addAction(a);  // the window knows its menu keys (is_menu_shortcut)
    }
  }

  // Pop-up menus: captions and tags of the model items are filled at start-up.
  menp_devices_ = new QMenu(this);
  menp_devices_->setObjectName(QStringLiteral("menp_devices"));
  // One untagged item per model, menp_dev_0 upward; until fill_popup_menus tags them,
  // menp_dev_0Click uses the item's position.
  for (int i = 0; i < kModelCount; ++i)
    item(menp_devices_, QStringLiteral("menp_dev_%1").arg(i).toLatin1().constData());
  menp_output_ = new QMenu(this);
  menp_output_->setObjectName(QStringLiteral("menp_output"));
  // Tag 0 is current output, tag 1 voltage output; menp_currClick passes the tag to
  // output_mode_changed.
  item(menp_output_, "menp_curr", 0);
  item(menp_output_, "menp_voltage", 1);
}

// ---------------------------------------------------------------------------------------------
// Pages

void TMain_Form::build_page_inp_qor(QWidget* page) {
  builder b{this};
  auto* v = page_layout(page);
  value_group(b, v, page, "grp_qor_meas_rng",
              {{row_type::value, "qor_meas_beg"},
               {row_type::value, "qor_meas_end"},
               {row_type::value, "qor_meas_filt"},
               {row_type::check, "qor_meas_sqr"}});
  value_group(b, v, page, "grp_qor_meas_chk", {{row_type::value, "qor_lim_min"}, {row_type::value, "qor_lim_max"}});
  value_group(b, v, page, "grp_qor_meas_phys",
              {{row_type::unit_text, "qor_phys_unit"},
               {row_type::decimals, "qor_phys_decp"},
               {row_type::value, "qor_phys_beg"},
               {row_type::value, "qor_phys_end"}});
  // Marks this edit as a unit field, by object name.
  unit_edits_.insert(QStringLiteral("txt_qor_phys_unit"));
  v->addStretch(1);
}

void TMain_Form::build_page_inp_vaq(QWidget* page) {
  builder b{this};
  auto* v = page_layout(page);
  // The sensor list comes first, above the range values it governs.
  value_group(b, v, page, "grp_vaq_meas_rng",
              {{row_type::sensor, "sens_type"},
               {row_type::value, "vaq_meas_beg"},
               {row_type::value, "vaq_meas_end"},
               {row_type::value, "vaq_meas_filt"},
               {row_type::value, "vaq_lead"}});
  value_group(b, v, page, "grp_vaq_meas_phy",
              {{row_type::unit_text, "vaq_phys_unit"},
               {row_type::decimals, "vaq_phys_decp"},
               {row_type::value, "vaq_phys_beg"},
               {row_type::value, "vaq_phys_end"},
               {row_type::value, "vaq_lim_min"},
               {row_type::value, "vaq_lim_max"}});
  unit_edits_.insert(QStringLiteral("txt_vaq_phys_unit"));
  v->addStretch(1);
}

void TMain_Form::build_page_outputs(QWidget* page) {
  builder b{this};
  auto* v = page_layout(page);
  value_group(b, v, page, "grp_aout_rng",
              {{row_type::value, "aout_rng_beg"},
               {row_type::value, "aout_rng_end"},
               {row_type::value, "aout_filt"},
               {row_type::check, "aout_sqr"}});
  value_group(b, v, page, "grp_aout_lim",
              {{row_type::value, "aout_lim_min"}, {row_type::value, "aout_lim_max"}, {row_type::value, "aout_err"}});
  v->addStretch(1);
}

void TMain_Form::build_page_alarms(QWidget* page) {
  builder b{this};
  auto* v = page_layout(page);
  v->setSpacing(6);

  // Four alarm groups grp_al_1 to grp_al_4; for k = 2 the stems are al2_val, al2_typ, al2_hyst,
  // al2_fun and al2_del.
  for (int k = 1; k <= 4; ++k) {
    QGroupBox* grp = b.group(page, QStringLiteral("grp_al_%1").arg(k));
    auto* g = new QGridLayout(grp);
    g->setHorizontalSpacing(10);
    g->setVerticalSpacing(4);
    g->setContentsMargins(10, 6, 10, 6);
    g->setColumnMinimumWidth(0, 120);
    g->setColumnMinimumWidth(2, 40);
    g->setColumnMinimumWidth(3, 24);
    g->setColumnMinimumWidth(4, 100);
    g->setColumnStretch(6, 1);
    const QString s = QStringLiteral("al%1_").arg(k);
    b.value_row(g, 0, grp, s + QStringLiteral("val"));
    // The combos sit in columns 4 and 5, right of the value rows' columns 0 to 2; column 6 takes
    // the spare width.
    b.combo_row(g, 0, grp, s + QStringLiteral("typ"), 230, 4);
    b.value_row(g, 1, grp, s + QStringLiteral("hyst"));
    b.combo_row(g, 1, grp, s + QStringLiteral("fun"), 230, 4);
    b.value_row(g, 2, grp, s + QStringLiteral("del"));
    v->addWidget(grp);
  }

  // The gradient window row sits right below the last visible alarm group.
  auto* grad = new QGridLayout();
  grad->setContentsMargins(11, 4, 11, 0);
  grad->setHorizontalSpacing(10);
  grad->setColumnStretch(3, 1);
  // An integer field: nothing can be pasted or dropped into it.
  b.value_row(grad, 0, page, QStringLiteral("grad_win"), true, key_field::integer);
  v->addLayout(grad);
  v->addStretch(1);
}

void TMain_Form::build_page_monitoring(QWidget* page) {
  builder b{this};
  auto* v = page_layout(page);

  QGroupBox* meas = b.group(page, QStringLiteral("grp_supv_meas"));
  auto* g = value_grid(meas, 270);
  // The heading spans the edit and unit columns of the rows below it.
  g->addWidget(b.label(meas, QStringLiteral("lbl_max_dev")), 0, 1, 1, 2);
  for (int i = 1; i <= 4; ++i) b.value_row(g, i, meas, QStringLiteral("supv_meas_%1").arg(i));
  v->addWidget(meas);

  QGroupBox* out = b.group(page, QStringLiteral("grp_supv_out"));
  auto* m = new QGridLayout(out);
  m->setHorizontalSpacing(8);
  m->setVerticalSpacing(4);
  m->setColumnMinimumWidth(0, 200);
  m->setColumnStretch(6, 1);
  m->addWidget(b.label(out, QStringLiteral("lbl_err_sources")), 0, 0);
  m->addWidget(b.label(out, QStringLiteral("lbl_aout_act")), 0, 1);
  for (int k = 1; k <= 4; ++k) m->addWidget(b.label(out, QStringLiteral("lbl_rel%1_act").arg(k)), 0, 1 + k);
  // Seven error-source rows, each with one output combo and four relay combos: 35 combos, named
  // for example cmb_rel2_act5 for relay 2, source 5.
  for (int r = 1; r <= 7; ++r) {
    m->addWidget(b.label(out, QStringLiteral("lbl_err_src%1").arg(r)), r, 0);
    m->addWidget(b.combo(out, QStringLiteral("cmb_aout_act%1").arg(r), 160), r, 1);
    for (int k = 1; k <= 4; ++k)
      m->addWidget(b.combo(out, QStringLiteral("cmb_rel%1_act%2").arg(k).arg(r), 90), r, 1 + k);
  }
  v->addWidget(out);

  v->addWidget(b.check(page, QStringLiteral("chk_blink_on_mem")));
  v->addStretch(1);
}

void TMain_Form::build_page_calib(QWidget* page) {
  builder b{this};
  auto* v = page_layout(page);
  // A second page control inside the calibration page, with four pages of its own.
  pg_calib_ = b.make<QTabWidget>(page, QStringLiteral("pg_calib"));
  v->addWidget(pg_calib_);

  // One calibration point: label | edit | unit | gauge | "Einlesen".
  auto point_row = [&b](QGridLayout* g, int row, QWidget* p, int n, const QString& x) {
    // For n = 1 and "pt100": lbl_cal1_pt100, txt_cal1_pt100, lbl_cal1_pt100_u, gag_cal1_pt100 and
    // cmd_cal1_pt100 in columns 0 to 4.
    const QString stem = QStringLiteral("cal%1_%2").arg(n).arg(x);
    b.value_row(g, row, p, stem);
    g->addWidget(b.gauge(p, QStringLiteral("gag_") + stem), row, 3);
    g->addWidget(b.button(p, QStringLiteral("cmd_") + stem), row, 4);
  };
  auto point_grid = [](QWidget* grp) {
    auto* g = new QGridLayout(grp);
    g->setHorizontalSpacing(10);
    g->setVerticalSpacing(6);
    g->setColumnMinimumWidth(0, 170);
    g->setColumnMinimumWidth(2, 36);
    g->setColumnStretch(3, 1);
    return g;
  };
  auto new_page = [this, &b](const char* name) {
    // Created without a parent; addTab makes pg_calib_ its owner.
    auto* p = b.make<QWidget>(nullptr, QString::fromLatin1(name));
    pg_calib_->addTab(p, QString());
    return p;
  };

  // Pt100 / thermocouple
  QWidget* pt = new_page("tab_cal_pt100");
  auto* pv = page_layout(pt);
  QGroupBox* gp = b.group(pt, QStringLiteral("grp_cal_pt100"));
  auto* g = point_grid(gp);
  b.combo_row(g, 0, gp, QStringLiteral("stype_pt100"), 260, 0, 3);
  point_row(g, 1, gp, 1, QStringLiteral("pt100"));
  point_row(g, 2, gp, 2, QStringLiteral("pt100"));
  pv->addWidget(gp);

  QGroupBox* tc = b.group(pt, QStringLiteral("grp_t_comp"));
  g = value_grid(tc, 170);
  b.value_row(g, 0, tc, QStringLiteral("cal_lead"));
  b.value_row(g, 1, tc, QStringLiteral("cal_filt"));
  pv->addWidget(tc);

  QGroupBox* th = b.group(pt, QStringLiteral("grp_cal_th"));
  g = point_grid(th);
  b.combo_row(g, 0, th, QStringLiteral("stype_th"), 260, 0, 3);
  point_row(g, 1, th, 1, QStringLiteral("th"));
  point_row(g, 2, th, 2, QStringLiteral("th"));
  g->addWidget(b.check(th, QStringLiteral("chk_cal_th_tvg")), 3, 0, 1, 5);
  pv->addWidget(th);
  pv->addStretch(1);

  // Resistance, voltage, current
  QWidget* rui = new_page("tab_cal_rui");
  auto* rv = page_layout(rui);
  // Four groups of two points each, grp_cal_r600 to grp_cal_volt.
  for (const char* x : {"r600", "r5000", "curr", "volt"}) {
    const QString xs = QString::fromLatin1(x);
    QGroupBox* grp = b.group(rui, QStringLiteral("grp_cal_") + xs);
    g = point_grid(grp);
    point_row(g, 0, grp, 1, xs);
    point_row(g, 1, grp, 2, xs);
    rv->addWidget(grp);
  }
  rv->addStretch(1);

  // qor / kyr input
  QWidget* qp = new_page("tab_cal_qor");
  auto* qv = page_layout(qp);
  QGroupBox* isupl = b.group(qp, QStringLiteral("grp_cal_isupl"));
  g = point_grid(isupl);
  // This group has a gauge and a button only, with no edit or unit.
  g->addWidget(b.gauge(isupl, QStringLiteral("gag_cal_isupl")), 0, 3);
  g->addWidget(b.button(isupl, QStringLiteral("cmd_cal_isupl")), 0, 4);
  qv->addWidget(isupl);
  QGroupBox* qg = b.group(qp, QStringLiteral("grp_cal_qor"));
  g = point_grid(qg);
  point_row(g, 0, qg, 1, QStringLiteral("qor"));
  point_row(g, 1, qg, 2, QStringLiteral("qor"));
  qv->addWidget(qg);
  qv->addStretch(1);

  // Output trim: the voltage bars share the cells of the current bars (one pair is visible).
  QWidget* op = new_page("tab_cal_out");
  auto* ov = page_layout(op);
  auto* og = new QGridLayout();
  og->setHorizontalSpacing(12);
  og->setVerticalSpacing(14);
  og->setColumnMinimumWidth(0, 80);
  og->setColumnStretch(1, 1);
  const char* rows[2][4] = {{"lbl_calout_4ma", "scr_cal_4ma", "scr_cal_2v", "cmd_calout_4"},
                            {"lbl_calout_20ma", "scr_cal_20ma", "scr_cal_10v", "cmd_calout_20"}};
  for (int r = 0; r < 2; ++r) {
    og->addWidget(b.label(op, QString::fromLatin1(rows[r][0])), r, 0);
    // j = 1 makes the current bar and j = 2 the voltage bar, both in the same cell; the voltage
    // one starts hidden.
    for (int j = 1; j <= 2; ++j) {
      auto* bar = b.make<QScrollBar>(op, QString::fromLatin1(rows[r][j]));
      bar->setOrientation(Qt::Horizontal);
      // A scroll bar runs its keys and wheel the scrolling way (Right and Up lower the value);
      // a trim bar runs them like a control knob: Right, Up and Page Up raise the output.
      bar->setInvertedControls(false);
      bar->setInvertedAppearance(false);
      // 0 to 32000 in steps of 2, 40 per page step.
      bar->setRange(0, 32000);
      bar->setSingleStep(2);
      bar->setPageStep(40);
      bar->setProperty("tag", r);  // 1 for the upper point (20 mA / 10 V)
      bar->setFocusPolicy(Qt::StrongFocus);
      bar->setMinimumHeight(22);
      og->addWidget(bar, r, 1);
      if (j == 2) bar->hide();
    }
    QPushButton* confirm = b.button(op, QString::fromLatin1(rows[r][3]));
    // The confirm buttons start disabled.
    confirm->setEnabled(false);
    og->addWidget(confirm, r, 2);
  }
  // While the program holds the output at a trim value (or may still do so), the page says so.
  QLabel* forced = b.label(op, QStringLiteral("xlbl_out_forced"));
  forced->setStyleSheet(QStringLiteral("color: #c00000; font-weight: bold;"));
  og->addWidget(forced, 2, 0, 1, 3);
  ov->addLayout(og);
  ov->addStretch(1);

  pg_calib_->setCurrentIndex(0);
}

void TMain_Form::build_page_kennung(QWidget* page) {
  builder b{this};
  auto* v = page_layout(page);

  QGroupBox* memo_grp = b.group(page, QStringLiteral("grp_dev_memo"));
  auto* mv = new QVBoxLayout(memo_grp);
  auto* memo = new memo_edit(memo_grp);
  memo->setObjectName(QStringLiteral("mem_dev_memo"));
  memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  // Registered as the memo kind, not through the builder, since it is no line edit.
  register_field(memo, key_field::memo);
  mv->addWidget(memo);
  v->addWidget(memo_grp, 1);

  QGroupBox* id = b.group(page, QStringLiteral("grp_dev_id"));
  auto* g = value_grid(id, 170);
  // Serial number and tag are text fields without a unit and never take "|".
  b.value_row(g, 0, id, QStringLiteral("dev_sernum"), false, key_field::text);
  b.value_row(g, 1, id, QStringLiteral("dev_tag"), false, key_field::text);
  QComboBox* addr = b.combo_row(g, 2, id, QStringLiteral("dev_addr"), kEditWidth);
  addr->setMaxVisibleItems(20);
  v->addWidget(id);
}

void TMain_Form::build_page_status(QWidget* page) {
  builder b{this};
  auto* v = page_layout(page);

  constexpr int kRowLabel = 330;
  constexpr int kCheckCol = 150;
  auto check_cols = [](QGridLayout* g, int label_width) {
    g->setHorizontalSpacing(10);
    g->setVerticalSpacing(4);
    g->setColumnMinimumWidth(0, label_width);
    g->setColumnMinimumWidth(1, kCheckCol);
    g->setColumnMinimumWidth(2, kCheckCol);
    g->setColumnStretch(3, 1);
  };
  auto check_row = [&b](QGridLayout* g, int row, QWidget* p, const QString& stem) {
    g->addWidget(b.label(p, QStringLiteral("lbl_") + stem), row, 0);
    // The check boxes chk_<stem>_a and chk_<stem>_m sit under the lbl_err_act and lbl_err_mem
    // headings.
    g->addWidget(b.check(p, QStringLiteral("chk_%1_a").arg(stem)), row, 1, Qt::AlignHCenter);
    g->addWidget(b.check(p, QStringLiteral("chk_%1_m").arg(stem)), row, 2, Qt::AlignHCenter);
  };

  QGroupBox* srvc = b.group(page, QStringLiteral("grp_srvc"));
  auto* g = new QGridLayout(srvc);
  check_cols(g, kRowLabel);
  g->addWidget(b.label(srvc, QStringLiteral("lbl_err_act")), 0, 1, Qt::AlignHCenter);
  g->addWidget(b.label(srvc, QStringLiteral("lbl_err_mem")), 0, 2, Qt::AlignHCenter);
  for (int i = 1; i <= 6; ++i) check_row(g, i, srvc, QStringLiteral("dev_err_%1").arg(i));

  QGroupBox* internal = b.group(srvc, QStringLiteral("grp_int_err"));
  auto* ig = new QGridLayout(internal);
  // The inner group is indented by its own margin; its check columns line up with the outer ones.
  ig->setContentsMargins(10, 6, 0, 6);
  // 330 - 13 = 317 pixels, so the inner check columns start where the outer ones do.
  check_cols(ig, kRowLabel - 13);
  for (int i = 1; i <= 5; ++i) check_row(ig, i - 1, internal, QStringLiteral("int_err_%1").arg(i));
  // The inner group sits in row 7, under the six device error rows, across all four columns.
  g->addWidget(internal, 7, 0, 1, 4);
  // The search also enters the inner group: all 22 check boxes (6 rows and 5 rows, two each)
  // become display-only.
  for (QCheckBox* c : srvc->findChildren<QCheckBox*>()) make_display_only(c);
  v->addWidget(srvc);
  v->addStretch(1);

  auto* bottom = new QHBoxLayout();
  bottom->addWidget(b.button(page, QStringLiteral("cmd_reset_errmem")));
  bottom->addStretch(1);
  v->addLayout(bottom);
}

void TMain_Form::build_page_online(QWidget* page) {
  builder b{this};
  auto* h = new QHBoxLayout(page);
  h->setContentsMargins(8, 8, 8, 8);
  h->setSpacing(10);

  // A bar group: unit on top, the vertical track bar with eleven scale labels (10 at the top).
  auto bar_group = [&b, h, page](const char* grp, const char* trk, const QString& scale, const char* unit) {
    QGroupBox* gb = b.group(page, QString::fromLatin1(grp));
    auto* g = new QGridLayout(gb);
    g->setHorizontalSpacing(6);
    g->setVerticalSpacing(0);
    QLabel* u = b.make<QLabel>(gb, QString::fromLatin1(unit));
    u->setTextFormat(Qt::PlainText);
    u->setAlignment(Qt::AlignCenter);
    g->addWidget(u, 0, 0, 1, 2);
    auto* slider = b.make<QSlider>(gb, QString::fromLatin1(trk));
    slider->setOrientation(Qt::Vertical);
    // 0 to 1000 with a tick every 100 gives 11 ticks, one for each scale label.
    slider->setRange(0, 1000);
    slider->setTickPosition(QSlider::TicksRight);
    slider->setTickInterval(100);
    make_display_only(slider);
    // Each scale label spans two half rows; the bar runs from the middle of the top label to
    // the middle of the bottom one, so the labels sit at their tick marks.
    g->addWidget(slider, 2, 0, 20, 1);
    for (int i = 10; i >= 0; --i) {
      // Named from the scale pattern, for example xlbl_scale_out_10 at the top down to
      // xlbl_scale_out_0.
      QLabel* s = b.make<QLabel>(gb, scale.arg(i));
      s->setTextFormat(Qt::PlainText);
      s->setMinimumWidth(60);
      s->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
      // Label i takes rows 1 + 2·(10 − i) and the next: i = 10 takes rows 1 and 2, i = 0 rows 21
      // and 22.
      g->addWidget(s, 1 + 2 * (10 - i), 1, 2, 1);
    }
    // Equal stretch on rows 1 to 22 keeps all the half rows the same height, so the ticks and
    // labels stay matched.
    for (int r = 1; r <= 22; ++r) g->setRowStretch(r, 1);
    gb->setMinimumWidth(140);
    h->addWidget(gb);
  };
  bar_group("grp_ol_bar_out", "trk_ol_out", QStringLiteral("xlbl_scale_out_%1"), "xlbl_ol_bar_out_u");
  bar_group("grp_ol_bar_meas", "trk_ol_meas", QStringLiteral("xlbl_scale_m_%1"), "xlbl_ol_bar_meas_u");

  auto* right = new QVBoxLayout();
  right->setSpacing(10);
  auto panel_rows = [&b](QGridLayout* g, QWidget* p, const QStringList& stems) {
    g->setHorizontalSpacing(10);
    g->setVerticalSpacing(8);
    g->setColumnMinimumWidth(0, 150);
    g->setColumnMinimumWidth(2, 50);
    g->setColumnStretch(3, 1);
    int r = 0;
    for (const QString& s : stems) {
      g->addWidget(b.label(p, QStringLiteral("lbl_") + s), r, 0);
      // A read-out pnl_<stem> between lbl_<stem> and the unit label xlbl_<stem>_u, with numbers
      // right-aligned.
      QLabel* val = b.value_panel(p, QStringLiteral("pnl_") + s, 150);
      val->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
      val->setMinimumHeight(28);
      g->addWidget(val, r, 1);
      QLabel* u = b.make<QLabel>(p, QStringLiteral("xlbl_%1_u").arg(s));
      u->setTextFormat(Qt::PlainText);
      g->addWidget(u, r, 2);
      ++r;
    }
  };
  QGroupBox* meas = b.group(page, QStringLiteral("grp_ol_meas"));
  panel_rows(new QGridLayout(meas), meas,
             {QStringLiteral("ol_meas"), QStringLiteral("ol_comp"), QStringLiteral("ol_out"), QStringLiteral("ol_rl")});
  right->addWidget(meas);
  QGroupBox* al = b.group(page, QStringLiteral("grp_ol_alarm"));
  panel_rows(new QGridLayout(al), al,
             {QStringLiteral("ol_al1"), QStringLiteral("ol_al2"), QStringLiteral("ol_al3"), QStringLiteral("ol_al4")});
  right->addWidget(al);
  right->addStretch(1);
  // The value panels get the spare width; the two bar groups keep their own size.
  h->addLayout(right, 1);
}

}  // namespace kvl
