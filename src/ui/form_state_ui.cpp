// The model-dependent state of the main window applied to its widgets.
#include "ui/form_state_ui.h"

#include "ui/main_form.h"

namespace kvl {

void set_form_state(TMain_Form&) {}
void fill_sensor_lists(TMain_Form&) {}
void set_relay_grid(TMain_Form&) {}
void set_outcal_mode(TMain_Form&) {}
void place_grad_win(TMain_Form&) {}
void fill_popup_menus(TMain_Form&) {}
void model_changed(TMain_Form&) {}
void model_changed(TMain_Form& f, int) { model_changed(f); }
void output_mode_changed(TMain_Form&, int) {}
void refresh_form(TMain_Form&) {}

}  // namespace kvl
