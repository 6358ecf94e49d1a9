#pragma once
// The help window ("Info" -> "Hilfe", F1): the user manual shipped inside the program (a Qt
// resource, German and English), shown in a browser beside the main window. The window is not
// modal; "Inhalt" goes back to the index at the top, "Zurück" one link back, "Schließen" and
// Escape hide it.
//
// Language: a language pack does not say which language it carries, so the manual follows the
// system language: German on a German system, English on any other.
#include <QDialog>
#include <QLocale>
#include <QString>

class QPushButton;
class QTextBrowser;

namespace kvl {

// Resource paths of the two manuals.
inline constexpr const char* kManualDe = ":/manual/manual_de.html";
inline constexpr const char* kManualEn = ":/manual/manual_en.html";

// The manual for a system language: German for German, English otherwise.
QString manual_path_for(QLocale::Language system_language);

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

// The program's help window (created on first use, with the manual of the system language).
Thelp_window& help_window(QWidget* parent);

}  // namespace kvl
