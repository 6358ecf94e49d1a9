// Main window: Talking to the device: port and address, reading and programming.
#include "ui/main_form.h"

namespace kvl {

void TMain_Form::cmb_com_numClick() {}

void TMain_Form::cmb_com_numEnter() {}

void TMain_Form::cmb_mod_addrClick() {}

void TMain_Form::cmd_read_paramClick() {}

void TMain_Form::cmd_save_progClick() {}

void TMain_Form::menm_dev_readClick() {}

void TMain_Form::menm_prog_paramClick() {}

void TMain_Form::menm_prog_calClick() {}

}  // namespace kvl
