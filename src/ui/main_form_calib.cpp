// Main window: Input calibration buttons and output trimming.
#include "ui/main_form.h"

namespace kvl {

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

}  // namespace kvl
