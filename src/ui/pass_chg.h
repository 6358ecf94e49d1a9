#pragma once
// The password change dialog ("Zugriffsrechte" -> "Passwort ändern" -> level 1 or 2).
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QSpacerItem;

namespace kvl {

class Tpass_chg : public QDialog {
  Q_OBJECT
 public:
  explicit Tpass_chg(QWidget* parent = nullptr);

  QLabel* lbl_curr_pass = nullptr;
  QLabel* lbl_pass_1 = nullptr;
  QLabel* lbl_pass_2 = nullptr;
  QLineEdit* txt_curr_pass = nullptr;  // all three masked ("*")
  QLineEdit* txt_pass_1 = nullptr;
  QLineEdit* txt_pass_2 = nullptr;
  QPushButton* cmd_ok = nullptr;  // default button, result 1
  QPushButton* cmd_abort = nullptr;  // result 2

  // Texts 83 to 88 onto caption, labels and buttons.
  void set_texts();

 private:
  QSpacerItem* caption_strut_ = nullptr;  // as wide as the caption needs
};

// The one password change dialog; created on first use.
Tpass_chg& pass_chg();

// Changes the password of level 1 (tag 0: pass_1) or level 2 (tag 1: pass_2): shows the dialog;
// after "Passwort ändern" checks the entries (check_new_password), stores the new password,
// saves the settings and confirms with text 89. Returns true when the password was changed.
// current_pass is not touched; the caller refreshes the form state afterwards in every case.
bool change_password(int tag);

}  // namespace kvl
