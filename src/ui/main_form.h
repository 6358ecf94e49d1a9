#pragma once
// The main window: identification and connection panel on the right, the parameter pages on the
// left, the three-panel status bar, the main menu, the two pop-up menus and the polling timer.
// Every control carries its component name as objectName, so the name-driven walkers (binding
// table, text table, access levels, export) find it.
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>

#include "device/online_log.h"
#include "ui/key_filters.h"

class QAction;
class QKeyEvent;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPlainTextEdit;
class QScrollBar;
class QStatusBar;
class QTabWidget;
class QTimer;

namespace kvl {

class Ttrend_window;
struct t_param_set;

// The visual style names of the hidden style list, in list order.
QStringList visual_style_names();
// Applies Qt's Fusion style with the palette of the named visual style ("Windows" = Fusion's own
// palette). Returns false for an unknown name (the look is then left as it was).
bool apply_visual_style(const QString& name);

// Set while program code fills the controls (restore_form, filling lists): change, exit and
// click handlers of bound controls return at once while it is set.
extern bool form_busy;

// Shows dev_regs in one control of the main window and, for group boxes, page controls and tab
// sheets, in everything inside (through the binding table). Panels are not entered; labels are
// left alone; the description memo gets common_setup.comment_str.
void restore_control(QWidget* c);

// True for the focus reasons that mean the user entered a control: Tab, Backtab, a mouse click
// or a shortcut. Focus moved by a closing drop-down, window activation or program code is not.
bool user_focus_reason(Qt::FocusReason reason);

// The tag of a control or menu item (dynamic property "tag"; 0 when none was set).
int control_tag(const QObject* o);

class TMain_Form : public QWidget {
  Q_OBJECT

 public:
  explicit TMain_Form(QWidget* parent = nullptr);
  ~TMain_Form() override;

  // Fields of the window.
  bool cal_out_failed = false;  // an output trim write failed since the trim bar was entered
  bool init_complete = false;  // the initialisation has finished

  // The control (widget or menu item) of this window with the given name, or nullptr.
  template <class T>
  T* ctl(const QString& name) const {
    return findChild<T*>(name);
  }

  QTabWidget* pg_main() const { return pg_main_; }
  QTabWidget* pg_calib() const { return pg_calib_; }
  QFrame* pnl_stat() const { return pnl_stat_; }
  QStatusBar* stb_stat() const { return stb_stat_; }
  QMenuBar* men_main() const { return men_main_; }
  QMenu* menp_devices() const { return menp_devices_; }
  QMenu* menp_output() const { return menp_output_; }
  QTimer* Timer1() const { return timer1_; }

  // Status bar panel 0 (connection), 1 (port and device messages), 2 (access level).
  QLabel* status_panel(int i) const;
  void set_status_panel(int i, const QString& text);

  // Selects a page of pg_main / pg_calib by its page name (tab_...); false when there is none.
  bool select_page(const QString& name);

  // The filter kind of an edit field or of the description text, when it has one.
  bool field_kind(const QObject* o, key_field& kind) const;

  // --- Texts on windows -------------------------------------------------------------------
  // Window caption and the texts of window 0 on every control of this window.
  void restore_lng_main();
  // Texts of the main menu (window 0).
  void apply_main_menu_texts();
  // Texts of window 4 on the about box and of window 1 on the bus scan dialog. Without an
  // argument the top-level windows named "AboutBox" / "scan_devices" are used.
  void restore_lang_about(QWidget* about = nullptr);
  void restore_lang_scan(QWidget* scan = nullptr);

  // --- Refresh ----------------------------------------------------------------------------
  // Puts the stored values into every bound control: form_busy is set, every child of the window
  // is restored (restore_control), pending events are processed, form_busy is cleared.
  void restore_form();

 public slots:
  // Window
  void FormCreate();
  void FormResize();
  // Returns true when the window may close.
  bool FormClose();

  // Identification and connection panel
  void chk_off_lineClick();
  void cmb_com_numClick();
  void cmb_com_numEnter();
  void cmb_mod_addrClick();
  void pnl_dev_typeClick();
  void pnl_output_modeClick();
  void cmd_read_paramClick();
  void cmd_save_progClick();
  void ComboBox1Click();
  void cmd_basic_lngClick();

  // Edits and value controls
  void exit_edit(QLineEdit* edit);
  void txt_qor_phys_unitExit(QLineEdit* edit);
  void chk_qor_meas_sqrMouseUp(QCheckBox* box);
  void chk_blink_on_memMouseUp(QCheckBox* box);
  void cmb_qor_phys_decpChange(QComboBox* box);
  void cmb_sens_typeChange(QComboBox* box);
  void cmb_al1_typChange(QComboBox* box);
  void cmb_al1_funChange(QComboBox* box);
  void cmb_stype_thChange(QComboBox* box);

  // Input calibration
  void cmd_cal1_pt100Click();
  void cmd_cal2_pt100Click();
  void cmd_cal1_thClick();
  void cmd_cal2_thClick();
  void cmd_cal1_r600Click();
  void cmd_cal2_r600Click();
  void cmd_cal1_r5000Click();
  void cmd_cal2_r5000Click();
  void cmd_cal1_currClick();
  void cmd_cal2_currClick();
  void cmd_cal1_voltClick();
  void cmd_cal2_voltClick();
  void cmd_cal1_qorClick();
  void cmd_cal2_qorClick();
  void cmd_cal_isuplClick();

  // Output calibration
  void scr_cal_4maEnter(QScrollBar* bar);
  void scr_cal_4maChange(QScrollBar* bar);
  void scr_cal_4maExit(QScrollBar* bar);
  void cmd_calout_4Click();
  void cmd_calout_20Click();

  // Status and polling
  void cmd_reset_errmemClick();
  void Timer1Timer();

  // Main menu
  void menm_loadClick();
  void menm_saveClick();
  void menm_exportClick();
  void menm_reportClick();  // print preview of the report, print, save as PDF (main_form_report.cpp)
  void menm_restoreClick();
  void menm_cmp_fileClick();
  void menm_cmp_deviceClick();
  void menm_cmp_restoreClick();
  void menm_exitClick();
  void menm_dev_readClick();
  void menm_prog_paramClick();
  void menm_prog_calClick();
  void menm_connectedClick();
  void menm_net_portsClick();
  void menm_trendClick();
  void menm_trafficClick();
  void menm_enter_passClick();
  void menm_set_pass_1Click(QAction* item);
  void menm_helpClick();
  // Whether the key press is the shortcut of a main menu item.
  bool is_menu_shortcut(const QKeyEvent* e) const;
  void menm_aboutClick();

  // Pop-up menus
  void menp_dev_0Click(QAction* item);
  void menp_currClick(QAction* item);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  // Construction (main_form_pages.cpp)
  void build_window();
  void build_status_panel();
  void build_menus();
  void build_page_inp_qor(QWidget* page);
  void build_page_inp_vaq(QWidget* page);
  void build_page_outputs(QWidget* page);
  void build_page_alarms(QWidget* page);
  void build_page_monitoring(QWidget* page);
  void build_page_calib(QWidget* page);
  void build_page_kennung(QWidget* page);
  void build_page_status(QWidget* page);
  void build_page_online(QWidget* page);
  void connect_handlers();

 public:
  // Used by the page construction: an edit or the description with a key filter.
  void register_field(QWidget* field, key_field kind);

  // Members added by each area of the window; each area keeps to its own block.
  // --- area: start-up and shutdown (main_form_shell.cpp) ---
  // The start-up stopped because the work directory could not be created: the program must end
  // at once, without writing settings.
  bool startup_failed = false;
  // "Exit" was confirmed and the program is ending: the close that follows asks nothing more.
  bool exit_confirmed = false;
  // The serial number field is editable for this run (service switch "sn_chg.cfg").
  bool sn_editable = false;

 private:
  void refresh_form_state();  // model-dependent form state (which derives the access level)
  void install_shell_hooks();  // file errors, parameter CRC, dialogs, access status
  void fit_logo();  // the custom logo scaled proportionally into Image1

 public:
  // Size and place of the window: the last ones of this user (kept in the work directory) when
  // they still fit a screen, else the window centred on the screen. Never smaller than the
  // size at which the pages fit.
  void restore_place();
  // Writes the current size and place (the normal ones of a maximised window).
  void remember_place();
  // --- end: start-up and shutdown ---
  // --- area: edits and form state (main_form_edit.cpp, main_form_restore.cpp) ---
  // --- end: edits and form state ---
  // --- area: reading and programming (main_form_device.cpp) ---
  // Rebuilds the port list from the ports that can be opened now (closes an open port first) and
  // the network ports, and selects the configured port (no selection when it is not in the list).
  void fill_com_list();
  // Shows `text` under the port box (why the list is empty or short); hides it when "".
  void show_port_hint(const QString& text);
  // Selects the item of port n in a port list ("COM" + n, or the name of a network port);
  // clears the selection when there is none; leaves an empty list as it is.
  static void select_com_item(QComboBox* combo, int n);
  // The port number shown in cmb_com_num (0 when none).
  int com_num_from_list() const;
  // Installs the window side of the device operations (timer, cursor, status and identity
  // panels, model change, refresh after a read, the memo, the serial-number switch).
  void install_device_hooks();
  // The window after a parameter set was read from the device into dev_regs: texts, values,
  // identity panels and form state.
  void refresh_after_read();
  // --- end: reading and programming ---
  // --- area: polling and bus scan (main_form_poll.cpp) ---
  // Status bar panel `panel` (0..2) := four blanks followed by the text.
  void set_status_text(const QString& text, int panel);
  // Read command enabled and the status/online pages shown by port selection and off-line
  // state; then the access state.
  void update_comm_commands();
  // What the on-line pages show, kept over the polling cycles (the rows of the trend window).
  t_online_state online_state;
  // The trend window while it is open; each polling tick hands it the cycle.
  QPointer<Ttrend_window> trend_window;
  // Closes the trend window (ending a recording) when the program ends.
  void close_trend_window();
  // --- end: polling and bus scan ---
  // --- area: calibration (main_form_calib.cpp) ---
  // One "Einlesen" button (a kvl::cal_button value): sensor entry check, run, store, refresh.
  void run_cal_button(int button);
  // A forced-output write of `bar` failed: both confirm buttons off, later moves write nothing,
  // and, once the event that moved the bar has been handled, the bar stops where the user left
  // it (`keep_value`: no repeat of an arrow held down, no drag going on) and text 71 shows.
  void trim_write_failed(QScrollBar* bar, int keep_value);
  // Records the trim point 0 (4 mA / 2 V) or 1 (20 mA / 10 V) of the current output mode.
  void confirm_trim(int point);
  // The trim page went away (another page, model or output mode): the trim ends, and an output
  // that may still be forced is released. Not while the window itself closes: the end of the
  // program releases it.
  void leave_trim_page();
  // The forced-output note of the trim page (xlbl_out_forced) from forced_output.
  void show_forced_output();
  // The trim bar that has been entered and not yet left (focus coming back to it from a dialog
  // or another window is not a new entry).
  QScrollBar* trim_entered_ = nullptr;
  // The value of a trim bar before the user's last action on it.
  int trim_step_from_ = 0;
  // --- end: calibration ---
  // --- area: files (main_form_files.cpp) ---
  // The control (widget or menu item) of this window with that name: depth first through the
  // children, entering page controls, tab sheets, group boxes and panels; nullptr when none.
  QObject* find_main_control(const QString& name) const;
  // Body of the restore command: the restore itself, then texts, form state and values.
  void restore_parameters();
  // --- end: files ---
  // --- area: comparison (main_form_compare.cpp) ---
  // Shows the compare window with the differences between the window's set and `other`, named
  // `other_name` in the window ("Datei x.vaq", "Gerät", ...).
  void show_comparison(const t_param_set& other, const QString& other_name);
  // Brings this window forward and shows the field of a control: the pages that hold it are
  // selected and it gets the keyboard when it takes it. False when the window has no such
  // control or it is not shown for the current model.
  bool show_control(const QString& name);
  // --- end: comparison ---

 private:
  bool handle_field_key(QWidget* field, key_field kind, QKeyEvent* e);
  // A change of the description text: marks it for the next programming and cuts a text
  // longer than a device can hold.
  void description_edited(QPlainTextEdit* memo);
  void commit_field(QLineEdit* edit);

  QTabWidget* pg_main_ = nullptr;
  QTabWidget* pg_calib_ = nullptr;
  QFrame* pnl_stat_ = nullptr;
  QStatusBar* stb_stat_ = nullptr;
  QLabel* stb_panels_[3] = {nullptr, nullptr, nullptr};
  QMenuBar* men_main_ = nullptr;
  QMenu* menp_devices_ = nullptr;
  QMenu* menp_output_ = nullptr;
  QTimer* timer1_ = nullptr;

  QHash<const QObject*, key_field> fields_;
  QSet<QString> unit_edits_;
  QScrollBar* trim_action_pending_ = nullptr;  // a user action on this trim bar is under way
};

// The one main window of the program (nullptr before it is created).
extern TMain_Form* Main_Form;

}  // namespace kvl
