// Main window: Edits of bound controls and the model and output-mode choices.
#include "ui/main_form.h"

namespace kvl {

void TMain_Form::exit_edit(QLineEdit*) {}

void TMain_Form::txt_qor_phys_unitExit(QLineEdit*) {}

void TMain_Form::chk_qor_meas_sqrMouseUp(QCheckBox*) {}

void TMain_Form::chk_blink_on_memMouseUp(QCheckBox*) {}

void TMain_Form::cmb_qor_phys_decpChange(QComboBox*) {}

void TMain_Form::cmb_sens_typeChange(QComboBox*) {}

void TMain_Form::cmb_al1_typChange(QComboBox*) {}

void TMain_Form::cmb_al1_funChange(QComboBox*) {}

void TMain_Form::cmb_stype_thChange(QComboBox*) {}

void TMain_Form::pnl_dev_typeClick() {}

void TMain_Form::pnl_output_modeClick() {}

void TMain_Form::menp_dev_0Click(QAction*) {}

void TMain_Form::menp_currClick(QAction*) {}

}  // namespace kvl
