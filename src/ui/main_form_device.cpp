// Main window: Talking to the device: port and address, reading, programming, online polling.
#include "ui/main_form.h"

namespace kvl {

void TMain_Form::curr_request() {}

void TMain_Form::chk_off_lineClick() {}

void TMain_Form::cmb_com_numClick() {}

void TMain_Form::cmb_com_numEnter() {}

void TMain_Form::cmb_mod_addrClick() {}

void TMain_Form::cmd_read_paramClick() {}

void TMain_Form::cmd_save_progClick() {}

void TMain_Form::cmd_reset_errmemClick() {}

void TMain_Form::Timer1Timer() {}

void TMain_Form::menm_dev_readClick() {}

void TMain_Form::menm_prog_paramClick() {}

void TMain_Form::menm_prog_calClick() {}

void TMain_Form::menm_connectedClick() {}

}  // namespace kvl
