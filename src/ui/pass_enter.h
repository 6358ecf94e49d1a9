#pragma once
// The password entry dialog ("Zugriffsrechte" -> "Passwort eingeben").
#include <QDialog>

class QLineEdit;
class QPushButton;

namespace kvl {

class Tpass_enter : public QDialog {
  Q_OBJECT
 public:
  explicit Tpass_enter(QWidget* parent = nullptr);

  QLineEdit* txt_pass = nullptr;  // masked, shows "*"
  QPushButton* cmd_ok = nullptr;  // "OK", default button, result 1

 public slots:
  // Enter in the field: result 1, the dialog hides.
  void txt_passKeyPress();
};

// The one password entry dialog; created on first use.
Tpass_enter& pass_enter();

// Clears the field, sets the caption (text 1), shows the dialog modally and, however it ended,
// makes its text common_setup.current_pass, which is returned. The caller then refreshes the
// form state (which derives the access level) and the bound controls.
QString enter_password();

// A masked edit that shows "*" for every character.
void make_password_edit(QLineEdit* e);

}  // namespace kvl
