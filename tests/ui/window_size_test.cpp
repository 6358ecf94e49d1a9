// The main window's size: never smaller than its pages need (fields keep their size on every
// page of every family), and the size and place of the last run come back, unless the place is
// on no screen any more. The password dialogs are wide enough for their captions.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QScreen>
#include <QTabWidget>
#include <QTimer>

#include "shell_fixture.h"
#include "storage/window_place.h"
#include "ui/form_state_ui.h"
#include "ui/pass_chg.h"
#include "ui/pass_enter.h"

namespace kvl::shell_test {
namespace {

class WindowSize : public ShellTest {};

// Controls of the current page squeezed below the size they need, or pushed out of the page.
QStringList squashed(QTabWidget* pages) {
  QStringList out;
  QWidget* page = pages->currentWidget();
  for (QWidget* w : page->findChildren<QWidget*>()) {
    if (!w->isVisibleTo(page)) continue;
    if (!qobject_cast<QLineEdit*>(w) && !qobject_cast<QComboBox*>(w) && !qobject_cast<QCheckBox*>(w)) continue;
    const QSize need = w->minimumSizeHint();
    const QRect in_page(w->mapTo(page, QPoint(0, 0)), w->size());
    if (w->width() < need.width() || w->height() < need.height() || !page->rect().contains(in_page))
      out << w->objectName();
  }
  return out;
}

TEST_F(WindowSize, PagesOfEveryFamilyFitAtTheSmallestSize) {
  TMain_Form& f = start();
  f.show();
  for (int model : {m_vaq21, m_qor21, m_kyr_dx}) {
    model_changed(f, model_bit(model));
    f.resize(200, 150);  // the user drags the corner as far as it goes
    QCoreApplication::processEvents();
    EXPECT_GT(f.width(), 200);
    for (QTabWidget* pc : {f.pg_main(), f.pg_calib()}) {
      if (pc == f.pg_calib()) f.select_page(QStringLiteral("tab_calib"));
      for (int i = 0; i < pc->count(); ++i) {
        if (!pc->isTabVisible(i)) continue;
        pc->setCurrentIndex(i);
        QCoreApplication::processEvents();
        EXPECT_EQ(squashed(pc), QStringList()) << model << " " << pc->widget(i)->objectName().toStdString();
      }
    }
  }
}

TEST_F(WindowSize, LastSizeAndPlaceComeBack) {
  TMain_Form& f = start();
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  const QSize min = f.minimumSizeHint();
  const t_window_place kept{screen.x() + 20, screen.y() + 30, min.width() + 40, min.height() + 25, false};
  ASSERT_TRUE(save_window_place(kept));
  f.restore_place();
  EXPECT_EQ(f.pos(), QPoint(kept.x, kept.y));
  EXPECT_EQ(f.size(), QSize(kept.width, kept.height));

  // Written at the end of a run, read by the next one.
  f.resize(min.width() + 7, min.height() + 9);
  f.move(screen.x() + 3, screen.y() + 4);
  f.remember_place();
  const auto again = load_window_place();
  ASSERT_TRUE(again.has_value());
  EXPECT_EQ(*again, (t_window_place{screen.x() + 3, screen.y() + 4, min.width() + 7, min.height() + 9, false}));

  // A place on a screen that is gone opens centred; a size below the pages' needs is enlarged.
  ASSERT_TRUE(save_window_place({screen.right() + 5000, 10, 50, 40, false}));
  f.restore_place();
  EXPECT_GE(f.width(), min.width());
  EXPECT_GE(f.height(), min.height());
  EXPECT_TRUE(screen.contains(f.frameGeometry().center())) << f.x() << "," << f.y();
}

TEST_F(WindowSize, PasswordDialogsAreWideEnoughForTheirCaptions) {
  start();
  const QString long_caption = QStringLiteral("Bitte das Passwort der gewünschten Zugriffsebene eingeben");
  lbl_txt[static_cast<std::size_t>(find_text_row(QStringLiteral("mesage_text_01")))] = long_caption;
  lbl_txt[static_cast<std::size_t>(find_text_row(QStringLiteral("mesage_text_83")))] = long_caption;
  Tpass_chg& chg = pass_chg();
  chg.set_texts();
  chg.adjustSize();
  EXPECT_GE(chg.width(), caption_min_width(&chg));
  Tpass_enter& enter = pass_enter();
  enter.setWindowTitle(long_caption);
  QTimer::singleShot(0, &enter, [&] {
    EXPECT_EQ(enter.windowTitle(), long_caption);
    EXPECT_GE(enter.width(), caption_min_width(&enter));
    EXPECT_GT(caption_min_width(&enter), 400);  // the long caption needs more than the usual 280
    enter.reject();
  });
  enter_password();
}

}  // namespace
}  // namespace kvl::shell_test
