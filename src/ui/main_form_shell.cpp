// Main window: Start-up, shutdown, passwords, about box, styles and the basic-language export.
#include <QApplication>
#include <QComboBox>

#include "ui/main_form.h"

namespace kvl {

void TMain_Form::FormCreate() {}

// The page control follows the window through the layout: its right edge stays 6 pixels left of
// the fixed-width identification panel.
void TMain_Form::FormResize() {}

bool TMain_Form::FormClose() { return true; }

void TMain_Form::menm_exitClick() {}

void TMain_Form::menm_enter_passClick() {}

void TMain_Form::menm_set_pass_1Click(QAction*) {}

void TMain_Form::menm_aboutClick() {}

void TMain_Form::cmd_basic_lngClick() {}

void TMain_Form::ComboBox1Click() {
  if (auto* styles = ctl<QComboBox>(QStringLiteral("ComboBox1"))) apply_visual_style(styles->currentText());
}

}  // namespace kvl
