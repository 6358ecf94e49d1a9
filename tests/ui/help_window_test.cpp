// The help window: the "Info" menu item and F1 (also from an edit field of the main window) open
// the manual shipped in the program, the index's links lead to its chapters, Escape closes it;
// the main menu items carry their keyboard shortcuts and the edit fields do not take them.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QSet>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>

#include "core/default_params.h"
#include "core/message_ids.h"
#include "shell_fixture.h"
#include "texts/text_table.h"
#include "ui/form_state_ui.h"
#include "ui/help_window.h"

namespace kvl {
namespace {

// Link targets ("#x") and anchor names of a document.
struct doc_links {
  QSet<QString> hrefs;
  QSet<QString> names;
};
doc_links links_of(const QTextDocument& doc) {
  doc_links out;
  for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
    for (auto it = b.begin(); !it.atEnd(); ++it) {
      const QTextCharFormat f = it.fragment().charFormat();
      const QString href = f.anchorHref();
      if (href.startsWith(QLatin1Char('#'))) out.hrefs.insert(href.mid(1));
      for (const QString& n : f.anchorNames()) out.names.insert(n);
    }
  }
  return out;
}

class HelpWindowUi : public shell_test::ShellTest {
 protected:
  Thelp_window* help() const {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* h = qobject_cast<Thelp_window*>(w)) return h;
    return nullptr;
  }
  // The main window shown and active, the keyboard in an edit field of its first page.
  QLineEdit* focus_edit_field() {
    // A parameter set is present, so the fields take input.
    set_default_params();
    common_setup.cfg_loaded = true;
    set_form_state(form());
    form().show();
    form().activateWindow();
    QApplication::setActiveWindow(&form());
    if (!QTest::qWaitForWindowActive(&form())) return nullptr;
    for (QLineEdit* e : form().findChildren<QLineEdit*>()) {
      if (!e->isVisible() || !e->isEnabled() || e->isReadOnly()) continue;
      e->setFocus(Qt::TabFocusReason);
      if (QApplication::focusWidget() == e) return e;
    }
    return nullptr;
  }
};

// Catches: the manual missing from the program, a chapter the index points to that is not there,
// the English manual lacking a chapter of the German one, the German manual under a language pack
// that changed the menus (the English one).
TEST_F(HelpWindowUi, ManualsAreShippedWithAWorkingIndex) {
  EXPECT_EQ(manual_path_for(true), QString::fromLatin1(kManualDe));
  EXPECT_EQ(manual_path_for(false), QString::fromLatin1(kManualEn));
  EXPECT_TRUE(german_texts_in_use()) << "no pack loaded";
  for (int r = 0; r < kTextRows; ++r)
    if (QLatin1StringView(lbl_tab[r].key) == QLatin1StringView("menm_file")) lbl_txt[r] = QStringLiteral("File");
  EXPECT_FALSE(german_texts_in_use()) << "an English pack's menu captions";
  init_texts();
  EXPECT_TRUE(german_texts_in_use());

  Thelp_window de(QString::fromLatin1(kManualDe));
  EXPECT_EQ(de.txt_help->documentTitle(), QString::fromUtf8("Korvalis 8 – Handbuch"));
  const QString text = de.txt_help->toPlainText();
  for (const char* heading :
       {"Inhalt", "Erste Schritte mit dem Demo-Bus", "Anschlüsse und Berechtigungen", "Zugriffsstufen und Passwörter",
        "Dateien und wo sie liegen", "Kalibrierung", "Werkzeuge", "korvalis8-cli", "Fehlersuche", "9387", "dialout",
        "~/.config/Halvorn/Korvalis8", "9600", "mbtcp:HOST:PORT"})
    EXPECT_TRUE(text.contains(QString::fromUtf8(heading))) << heading;
  const doc_links l_de = links_of(*de.txt_help->document());
  EXPECT_GE(l_de.hrefs.size(), 10);
  for (const QString& h : l_de.hrefs) EXPECT_TRUE(l_de.names.contains(h)) << "no anchor " << h.toStdString();

  Thelp_window en(QString::fromLatin1(kManualEn));
  EXPECT_EQ(en.txt_help->documentTitle(), QString::fromUtf8("Korvalis 8 – Manual"));
  const doc_links l_en = links_of(*en.txt_help->document());
  EXPECT_EQ(l_en.hrefs, l_de.hrefs);
  EXPECT_EQ(l_en.names, l_de.names);
}

// Catches: a link of the index going nowhere (the view stays at the top), "Zurück" or "Inhalt" not
// leading back, Escape or "Schließen" leaving the window open.
TEST_F(HelpWindowUi, IndexLinksScrollAndEscapeCloses) {
  start();
  form().ctl<QAction>("menm_help")->trigger();
  Thelp_window* h = help();
  ASSERT_TRUE(h);
  ASSERT_TRUE(h->isVisible());
  EXPECT_FALSE(h->isModal());
  EXPECT_EQ(h->windowTitle(), msg_text(kMsgHelpCaption));
  EXPECT_EQ(h->cmd_help_close->text(), QString::fromUtf8("Schließen"));
  QScrollBar* bar = h->txt_help->verticalScrollBar();
  ASSERT_EQ(bar->value(), 0);
  EXPECT_FALSE(h->cmd_help_back->isEnabled());

  // Following the index entry of the last chapter, as the browser does on a click.
  h->txt_help->setSource(QUrl(QStringLiteral("#fehlersuche")));
  EXPECT_GT(bar->value(), 0) << "the link did not move the view";
  EXPECT_TRUE(h->cmd_help_back->isEnabled());
  QTest::mouseClick(h->cmd_help_contents, Qt::LeftButton);
  EXPECT_LT(bar->value(), bar->maximum());
  const int at_contents = bar->value();
  h->txt_help->setSource(QUrl(QStringLiteral("#cli")));
  EXPECT_GT(bar->value(), at_contents);
  QTest::mouseClick(h->cmd_help_back, Qt::LeftButton);
  EXPECT_EQ(bar->value(), at_contents);

  QTest::keyClick(h->txt_help, Qt::Key_Escape);
  EXPECT_FALSE(h->isVisible()) << "Escape left the help window open";

  form().ctl<QAction>("menm_help")->trigger();
  ASSERT_TRUE(h->isVisible()) << "the window does not come back";
  QTest::mouseClick(h->cmd_help_close, Qt::LeftButton);
  EXPECT_FALSE(h->isVisible());
}

// Catches: the menu item missing, misplaced or captioned from a language pack row; a missing or
// wrong shortcut; F1 swallowed by an edit field; an edit field taking a menu key for itself.
TEST_F(HelpWindowUi, F1FromAnEditFieldOpensTheManualAndMenuItemsHaveKeys) {
  start();
  auto* info = form().findChild<QMenu*>(QStringLiteral("menm_info"));
  ASSERT_TRUE(info);
  QStringList items;
  for (QAction* a : info->actions()) items << (a->isSeparator() ? QStringLiteral("-") : a->objectName());
  EXPECT_EQ(items, (QStringList{"menm_help", "menm_about"}));
  EXPECT_EQ(form().ctl<QAction>("menm_help")->text(), QStringLiteral("Hilfe"));

  const std::pair<const char*, QKeySequence> keys[] = {{"menm_load", QKeySequence(QStringLiteral("Ctrl+O"))},
                                                       {"menm_save", QKeySequence(QStringLiteral("Ctrl+S"))},
                                                       {"menm_export", QKeySequence(QStringLiteral("Ctrl+E"))},
                                                       {"menm_dev_read", QKeySequence(QStringLiteral("F5"))},
                                                       {"menm_prog_param", QKeySequence(QStringLiteral("Ctrl+P"))},
                                                       {"menm_exit", QKeySequence(QStringLiteral("Ctrl+Q"))},
                                                       {"menm_help", QKeySequence(QStringLiteral("F1"))}};
  for (const auto& [name, key] : keys) EXPECT_EQ(form().ctl<QAction>(name)->shortcut(), key) << name;

  QLineEdit* edit = focus_edit_field();
  ASSERT_TRUE(edit) << "no edit field takes the keyboard";
  const QString before = edit->text();

  // The field does not claim the menu keys for editing.
  for (const auto& [name, key] : keys) {
    QKeyEvent e(QEvent::ShortcutOverride, key[0].key(), key[0].keyboardModifiers());
    e.ignore();
    QApplication::sendEvent(edit, &e);
    EXPECT_FALSE(e.isAccepted()) << name << ": the edit field takes its key";
  }

  ASSERT_FALSE(help());
  QTest::keyClick(edit, Qt::Key_F1);
  Thelp_window* h = help();
  ASSERT_TRUE(h) << "F1 in an edit field opened no help window";
  EXPECT_TRUE(h->isVisible());
  EXPECT_EQ(h->txt_help->source().path(), QUrl(QStringLiteral("qrc") + QString::fromLatin1(kManualDe)).path());
  EXPECT_FALSE(h->txt_help->toPlainText().isEmpty());
  EXPECT_EQ(edit->text(), before) << "F1 typed into the field";
  h->close();
}

}  // namespace
}  // namespace kvl
