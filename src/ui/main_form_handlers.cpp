// Handlers of the main window that the device, storage, calibration and access code fill in.
// Each one is connected to its control's user-driven signal already (see connect_handlers).
#include <QApplication>
#include <QComboBox>

#include "ui/main_form.h"

namespace kvl {

// Connected to the window's own creation step; it changes nothing.
void TMain_Form::FormCreate() {}

// The page control follows the window through the layout: its right edge stays 6 pixels left of
// the fixed-width identification panel.
void TMain_Form::FormResize() {}

// Returning true lets the window close without a question.
bool TMain_Form::FormClose() { return true; }

void TMain_Form::curr_request() {}

void TMain_Form::chk_off_lineClick() {}
void TMain_Form::cmb_com_numClick() {}
void TMain_Form::cmb_com_numEnter() {}
void TMain_Form::cmb_mod_addrClick() {}
void TMain_Form::pnl_dev_typeClick() {}
void TMain_Form::pnl_output_modeClick() {}
void TMain_Form::cmd_read_paramClick() {}
void TMain_Form::cmd_save_progClick() {}

void TMain_Form::ComboBox1Click() {
  // The hidden style box lists visual_style_names() (build_status_panel), so the current text is a
  // name that apply_visual_style was given to choose from.
  if (auto* styles = ctl<QComboBox>(QStringLiteral("ComboBox1"))) apply_visual_style(styles->currentText());
}

void TMain_Form::cmd_basic_lngClick() {}

// The edit that lost the focus arrives as the argument.
void TMain_Form::exit_edit(QLineEdit*) {}
void TMain_Form::txt_qor_phys_unitExit(QLineEdit*) {}
void TMain_Form::chk_qor_meas_sqrMouseUp(QCheckBox*) {}
void TMain_Form::chk_blink_on_memMouseUp(QCheckBox*) {}
void TMain_Form::cmb_qor_phys_decpChange(QComboBox*) {}
void TMain_Form::cmb_sens_typeChange(QComboBox*) {}
void TMain_Form::cmb_al1_typChange(QComboBox*) {}
void TMain_Form::cmb_al1_funChange(QComboBox*) {}
void TMain_Form::cmb_stype_thChange(QComboBox*) {}

void TMain_Form::cmd_cal1_pt100Click() {}
void TMain_Form::cmd_cal2_pt100Click() {}
void TMain_Form::cmd_cal1_thClick() {}
void TMain_Form::cmd_cal2_thClick() {}
void TMain_Form::cmd_cal1_r600Click() {}
void TMain_Form::cmd_cal2_r600Click() {}
void TMain_Form::cmd_cal1_r5000Click() {}
void TMain_Form::cmd_cal2_r5000Click() {}
void TMain_Form::cmd_cal1_currClick() {}
void TMain_Form::cmd_cal2_currClick() {}
void TMain_Form::cmd_cal1_voltClick() {}
void TMain_Form::cmd_cal2_voltClick() {}
void TMain_Form::cmd_cal1_qorClick() {}
void TMain_Form::cmd_cal2_qorClick() {}
void TMain_Form::cmd_cal_isuplClick() {}

void TMain_Form::scr_cal_4maEnter(QScrollBar*) {}
void TMain_Form::scr_cal_4maChange(QScrollBar*) {}
void TMain_Form::scr_cal_4maExit(QScrollBar*) {}
void TMain_Form::cmd_calout_4Click() {}
void TMain_Form::cmd_calout_20Click() {}

void TMain_Form::cmd_reset_errmemClick() {}
// Fires once a second while the poll_timer_hook keeps Timer1 running.
void TMain_Form::Timer1Timer() {}

// File, device and access menu items are each linked to their own handler here by name.
void TMain_Form::menm_loadClick() {}
void TMain_Form::menm_saveClick() {}
void TMain_Form::menm_exportClick() {}
void TMain_Form::menm_restoreClick() {}
void TMain_Form::menm_exitClick() {}
void TMain_Form::menm_dev_readClick() {}
void TMain_Form::menm_prog_paramClick() {}
void TMain_Form::menm_prog_calClick() {}
void TMain_Form::menm_connectedClick() {}
void TMain_Form::menm_enter_passClick() {}
void TMain_Form::menm_set_pass_1Click(QAction*) {}
void TMain_Form::menm_aboutClick() {}

// The model and output-mode pop-up items pass the chosen action, whose tag carries the choice.
void TMain_Form::menp_dev_0Click(QAction*) {}
void TMain_Form::menp_currClick(QAction*) {}

}  // namespace kvl
