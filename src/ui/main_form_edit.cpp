// Main window: edits of bound controls and the model and output-mode choices. The handlers stay
// thin: the commits and the form state live in core/commit.h, core/form_state.h and
// ui/form_state_ui.h.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <algorithm>

#include "core/common_data.h"
#include "core/device_model.h"
#include "core/form_state.h"
#include "core/user_messages.h"
#include "texts/text_table.h"
#include "ui/form_state_ui.h"
#include "ui/main_form.h"

namespace kvl {

void TMain_Form::exit_edit(QLineEdit* edit) {
  if (form_busy || !edit) return;
  commit_edit(edit);
}

void TMain_Form::txt_qor_phys_unitExit(QLineEdit* edit) {
  if (form_busy || !edit) return;
  commit_edit(edit);
  restore_lng_main();  // every label in the physical unit shows the new unit
  // The texts blank the labels the program writes itself (they have no row): the output trim
  // points are labelled by the output mode again.
  set_outcal_mode(*this);
  restore_form();
}

void TMain_Form::chk_qor_meas_sqrMouseUp(QCheckBox* box) {
  if (form_busy || !box) return;
  commit_check(box);
  set_form_state(*this);  // input and output square root exclude each other
}

void TMain_Form::chk_blink_on_memMouseUp(QCheckBox* box) {
  if (form_busy || !box) return;
  commit_check(box);
}

void TMain_Form::cmb_qor_phys_decpChange(QComboBox* box) {
  if (form_busy || !box) return;
  commit_combo(box);
  restore_form();
  dlg_info(msg_text(kMsgDecimalsMoved));
}

void TMain_Form::cmb_sens_typeChange(QComboBox* box) {
  if (form_busy || !box) return;
  commit_combo(box);
  dlg_info(sensor_info_text(box->currentIndex()));
  refresh_form(*this);
}

void TMain_Form::cmb_al1_typChange(QComboBox* box) {
  if (form_busy || !box) return;
  commit_combo(box);
}

void TMain_Form::cmb_al1_funChange(QComboBox* box) {
  if (form_busy || !box) return;
  commit_combo(box);
  set_relay_grid(*this);
}

void TMain_Form::cmb_stype_thChange(QComboBox* box) {
  if (form_busy || !box) return;
  commit_combo(box);
  const QString unit = th_cal_unit(dev_regs);
  for (const QString& name : th_cal_unit_labels())
    if (auto* l = ctl<QLabel>(name)) l->setText(unit);
  restore_form();
}

void TMain_Form::pnl_dev_typeClick() { open_device_popup(*this); }

void TMain_Form::pnl_output_modeClick() { open_output_popup(*this); }

void TMain_Form::menp_dev_0Click(QAction* item) {
  if (!item) return;
  // The tag is the model bit (fill_popup_menus); before the menu is filled, the item's place.
  int bit = control_tag(item);
  if (bit == 0) bit = model_bit(std::max<int>(0, static_cast<int>(menp_devices()->actions().indexOf(item))));
  model_changed(*this, bit);
}

void TMain_Form::menp_currClick(QAction* item) {
  if (item) output_mode_changed(*this, control_tag(item));
}

}  // namespace kvl
