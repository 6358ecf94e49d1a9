#pragma once
// The model-dependent state of the main window applied to its widgets: which pages, groups and
// fields are shown, the sensor lists, the error-reaction grid, the output trim bars, the pop-up
// menus, and the refresh sequences that follow a change of model, output mode or sensor type.
// The decisions themselves are plain functions in core/form_state.h.

class QCheckBox;
class QComboBox;
class QLineEdit;
class QTabWidget;

namespace kvl {

class TMain_Form;

// --- Commits of bound controls ----------------------------------------------------------------
// Each validates the control's value through its row of the binding table, stores it in dev_regs,
// tells the user about refused or cut input (dlg_error) and ends with the parameter checksum,
// also when the control has no applicable row.

// The edit field's text: numbers (kinds 0, 1) and texts (kind 4); the field then shows the
// stored value.
void commit_edit(QLineEdit* e);
// The check box's state (kind 7).
void commit_check(QCheckBox* c);
// The combo box's item (kinds 0, 2, 3, 5, 6).
void commit_combo(QComboBox* c);

// --- Form state -------------------------------------------------------------------------------

// Selects the first page of a page control that is shown for the current model.
void select_first_visible_tab(QTabWidget* pc);

// Applies every model-, mode- and register-dependent visibility and caption; ends with the
// access-state refresh and the parameter checksum. Reads the register image, never writes it.
void set_form_state(TMain_Form& f);

// Fills cmb_sens_type, cmb_stype_pt100 and cmb_stype_th with the sensor names of the current
// model (form_busy is set meanwhile).
void fill_sensor_lists(TMain_Form& f);

// Visibility of the error-reaction grid on the monitoring page.
void set_relay_grid(TMain_Form& f);
// Output trim bars and their labels for current or voltage output.
void set_outcal_mode(TMain_Form& f);
// Keeps the gradient-window row right below the last visible alarm group.
void place_grad_win(TMain_Form& f);
// Captions and tags of the device-type and output pop-up menus (once at start-up).
void fill_popup_menus(TMain_Form& f);

// Model change: common_setup.dev_mode and aout_mode already hold the new model and output mode
// (identification, configuration, menu). Normalises the model, refills the sensor lists, applies
// the window's texts, the form state and the values, and selects the first page of pg_main and
// pg_calib.
void model_changed(TMain_Form& f);
// The same after setting common_setup.dev_mode to `dev_mode` (device-type menu).
void model_changed(TMain_Form& f, int dev_mode);

// Output-mode change: aout_mode := mode; texts, form state, values.
void output_mode_changed(TMain_Form& f, int aout_mode);

// The pop-up menus of the status panel (device type at pnl_dev_type, output mode at
// pnl_output_mode), opened at the panel's top-left corner; only while off-line (chk_off_line).
void open_device_popup(TMain_Form& f);
void open_output_popup(TMain_Form& f);

// Texts, form state and values, without refilling the sensor lists (configuration load, restore,
// sensor change).
void refresh_form(TMain_Form& f);

}  // namespace kvl
