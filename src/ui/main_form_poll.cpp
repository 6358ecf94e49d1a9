// Main window: online polling, status display, the off-line switch and the bus scan.
#include "ui/main_form.h"

namespace kvl {

void TMain_Form::curr_request() {}

void TMain_Form::chk_off_lineClick() {}

void TMain_Form::cmd_reset_errmemClick() {}

void TMain_Form::Timer1Timer() {}

void TMain_Form::menm_connectedClick() {}

}  // namespace kvl
