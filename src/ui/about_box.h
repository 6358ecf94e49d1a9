#pragma once
// The about box ("Info" -> "About..."): program picture, product name, version and product text.
#include <QDialog>
#include <QPixmap>

class QFrame;
class QLabel;
class QPushButton;

namespace kvl {

class TAboutBox : public QDialog {
  Q_OBJECT
 public:
  explicit TAboutBox(QWidget* parent = nullptr);

  QFrame* Panel1 = nullptr;  // lowered panel holding the four items
  QLabel* ProgramIcon = nullptr;  // 120 x 120
  QLabel* lbl_prod_name = nullptr;
  QLabel* lbl_version = nullptr;
  QLabel* lbl_copywrite = nullptr;  // centred, word-wrapped, 336 x 83
  QPushButton* xOKButton = nullptr;  // "OK" as designed (the texts leave "x..." names alone)

  // The picture drawn by the program, shown until "about_ico.png" loads.
  static QPixmap builtin_picture();

  // Loads a picture file into ProgramIcon. A missing or unreadable file changes nothing and
  // raises no message; a loaded picture stays for the rest of the run. True when it loaded.
  bool load_picture(const QString& file);

  // menm_aboutClick: "about_ico.png" from the current directory, the texts of window 4, then the
  // box modally.
  void show_about();

 public slots:
  void xOKButtonClick();

 protected:
  void showEvent(QShowEvent* e) override;
};

// The one about box; created on first use.
TAboutBox& about_box();

}  // namespace kvl
