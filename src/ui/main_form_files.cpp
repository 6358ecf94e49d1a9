// Main window: Configuration files, export and restore.
#include "ui/main_form.h"

namespace kvl {

void TMain_Form::menm_loadClick() {}

void TMain_Form::menm_saveClick() {}

void TMain_Form::menm_exportClick() {}

void TMain_Form::menm_restoreClick() {}

}  // namespace kvl
