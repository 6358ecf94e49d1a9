/*
 * Provides the help dialog and the single instance of it that the program shows.
 * german_texts_in_use compares the current captions of three main-menu entries with their default
 * texts, and manual_path_for turns that result into one of the two resource paths. The constructor
 * loads that manual into a browser, or a notice when the resource is absent, and wires the three
 * buttons to the browser's history. help_window creates the dialog on first call, picking the
 * manual only at that moment, and afterwards returns the same dialog until it is destroyed.
 */
#include "ui/help_window.h"

#include <QFile>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include "core/message_ids.h"
#include "texts/text_table.h"

namespace kvl {

// Every text row keyed by one of the three menu names is checked; a single row whose current text
// differs from its default gives false. If no such row exists, the result is true.
bool german_texts_in_use() {
  const QLatin1StringView menus[] = {QLatin1StringView("menm_file"), QLatin1StringView("menm_comm"),
                                     QLatin1StringView("menm_access")};
  for (int r = 0; r < kTextRows; ++r)
    for (QLatin1StringView key : menus)
      if (key == QLatin1StringView(lbl_tab[r].key) && row_text(r) != default_text(r)) return false;
  return true;
}

QString manual_path_for(bool german_texts) { return QString::fromLatin1(german_texts ? kManualDe : kManualEn); }

Thelp_window::Thelp_window(const QString& manual_path, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("help_window"));
  setModal(false);
  setWindowTitle(msg_text(kMsgHelpCaption));
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  setWindowFlag(Qt::WindowMinMaxButtonsHint, true);
  resize(820, 640);

  txt_help = new QTextBrowser(this);
  txt_help->setObjectName(QStringLiteral("txt_help"));
  // Links inside the manual are followed in this browser; external links are not handed to the
  // system.
  txt_help->setOpenExternalLinks(false);
  txt_help->setOpenLinks(true);
  // The resource path ":/manual/manual_de.html" becomes the URL "qrc:/manual/manual_de.html". When
  // the resource is missing, the browser gets plain text and no source, which makes show_contents
  // do nothing.
  if (QFile::exists(manual_path))
    txt_help->setSource(QUrl(QStringLiteral("qrc") + manual_path));
  else
    txt_help->setPlainText(msg_text(kMsgHelpMissing));

  cmd_help_contents = new QPushButton(msg_text(kMsgHelpContents), this);
  cmd_help_contents->setObjectName(QStringLiteral("cmd_help_contents"));
  cmd_help_back = new QPushButton(msg_text(kMsgHelpBack), this);
  cmd_help_back->setObjectName(QStringLiteral("cmd_help_back"));
  // The button is switched on and off through backwardAvailable once the reader follows a link.
  cmd_help_back->setEnabled(false);
  cmd_help_close = new QPushButton(msg_text(kMsgHelpClose), this);
  cmd_help_close->setObjectName(QStringLiteral("cmd_help_close"));
  // With autoDefault off, none of the buttons becomes the default button that Enter would press.
  for (QPushButton* b : {cmd_help_contents, cmd_help_back, cmd_help_close}) b->setAutoDefault(false);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(cmd_help_contents);
  buttons->addWidget(cmd_help_back);
  buttons->addStretch(1);
  buttons->addWidget(cmd_help_close);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(txt_help, 1);
  layout->addLayout(buttons);

  connect(cmd_help_contents, &QPushButton::clicked, this, &Thelp_window::show_contents);
  connect(cmd_help_back, &QPushButton::clicked, txt_help, &QTextBrowser::backward);
  connect(txt_help, &QTextBrowser::backwardAvailable, cmd_help_back, &QPushButton::setEnabled);
  // QDialog hides on Escape (reject); so does "Schließen".
  connect(cmd_help_close, &QPushButton::clicked, this, &QDialog::reject);
}

void Thelp_window::show_contents() {
  const QUrl url = txt_help->source();
  if (url.isEmpty()) return;
  // The fragment is removed so the same document reloads from its top, and the view then scrolls
  // to the "inhalt" anchor.
  txt_help->setSource(url.adjusted(QUrl::RemoveFragment));
  txt_help->scrollToAnchor(QStringLiteral("inhalt"));
}

namespace {
QPointer<Thelp_window> g_help;
}  // namespace

Thelp_window& help_window(QWidget* parent) {
  // QPointer turns null when the dialog is destroyed, and the next call then builds a new one. The
  // manual's language is chosen only here, at creation.
  if (!g_help) g_help = new Thelp_window(manual_path_for(german_texts_in_use()), parent);
  return *g_help;
}

}  // namespace kvl
