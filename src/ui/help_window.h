#pragma once
// The help window ("Info" -> "Hilfe", F1): the user manual shipped inside the program (a Qt
// resource, German and English), shown in a browser beside the main window. The window is not
// modal; "Inhalt" goes back to the index at the top, "Zurück" one link back, "Schließen" and
// Escape hide it.
//
// Language: the manual follows the texts in use. While the main menu's captions are the German
// ones (no language pack, or a German one) the German manual is shown; a language pack that
// changes them (the English pack, or any other: a pack does not say its language) gets the
// English manual.
#include <QDialog>
#include <QString>

class QPushButton;
class QTextBrowser;

namespace kvl {

// Resource paths of the two manuals.
inline constexpr const char* kManualDe = ":/manual/manual_de.html";
inline constexpr const char* kManualEn = ":/manual/manual_en.html";

// Whether the main menu's captions in use are the German default texts.
bool german_texts_in_use();
// The manual for the texts in use: German for German texts, English otherwise.
QString manual_path_for(bool german_texts);

class Thelp_window final : public QDialog {
  Q_OBJECT
 public:
  // The window showing the manual at `manual_path` (a resource path).
  explicit Thelp_window(const QString& manual_path, QWidget* parent = nullptr);

  QTextBrowser* txt_help = nullptr;
  QPushButton* cmd_help_contents = nullptr;  // "Inhalt"
  QPushButton* cmd_help_back = nullptr;  // "Zurück"
  QPushButton* cmd_help_close = nullptr;  // "Schließen"

  // Shows the manual from its index (the top).
  void show_contents();
};

// The program's help window (created on first use, with the manual of the texts in use).
Thelp_window& help_window(QWidget* parent);

}  // namespace kvl
