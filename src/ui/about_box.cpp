/*
 * Builds the about dialog with a fixed layout, a program-drawn picture and the texts of window
 * kWinAbout. about_box creates it on first use and keeps it behind a guarded pointer. Each
 * show_about tries to replace the picture with about_ico.png and applies the window texts again,
 * so a language loaded since the last showing appears. It then centres the box and runs it
 * modally; OK ends it with result 1.
 */
#include "ui/about_box.h"

#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>

#include "texts/text_table.h"
#include "ui/dlg_box.h"
#include "ui/text_walkers.h"

namespace kvl {

namespace {

// QPointer turns null when the dialog is destroyed, so about_box builds a new one instead of
// handing out a dangling reference.
QPointer<TAboutBox> g_about;  // null again if the window is ever deleted

constexpr int kIconSize = 120;

// Creates a label with the given object name through make_named and places it at a fixed position
// inside parent.
QLabel* named_label(QWidget* parent, const char* name, const QRect& geo) {
  auto* l = make_named<QLabel>(parent, name);
  l->setGeometry(geo);
  return l;
}

}  // namespace

TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent, kFixedDialogFlags) {
  init_program_dialog(this, "AboutBox");
  // Window and text colours are forced to black, whatever the style's palette holds.
  QPalette pal = palette();
  pal.setColor(QPalette::WindowText, Qt::black);
  pal.setColor(QPalette::Text, Qt::black);
  setPalette(pal);
  setFixedSize(380, 301);

  Panel1 = new QFrame(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  Panel1->setGeometry(8, 8, 364, 240);

  // The label is kIconSize square, the size of the drawn picture and the limit a loaded picture is
  // shrunk to.
  ProgramIcon = named_label(Panel1, "ProgramIcon", QRect(10, 10, kIconSize, kIconSize));
  ProgramIcon->setAlignment(Qt::AlignCenter);
  ProgramIcon->setPixmap(builtin_picture());

  QFont big = font();
  big.setPixelSize(22);
  big.setBold(true);
  lbl_prod_name = named_label(Panel1, "lbl_prod_name", QRect(146, 34, 208, 30));
  lbl_prod_name->setFont(big);
  lbl_version = named_label(Panel1, "lbl_version", QRect(146, 74, 208, 22));
  lbl_copywrite = named_label(Panel1, "lbl_copywrite", QRect(14, 144, 336, 83));
  lbl_copywrite->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  lbl_copywrite->setWordWrap(true);

  xOKButton = new QPushButton(QStringLiteral("OK"), this);
  xOKButton->setObjectName(QStringLiteral("xOKButton"));
  xOKButton->setGeometry(127, 259, kDlgButtonWidth, kDlgButtonHeight);
  xOKButton->setDefault(true);
  connect(xOKButton, &QPushButton::clicked, this, &TAboutBox::xOKButtonClick);

  // Runs last, once every named child exists.
  apply_window_texts(this, kWinAbout);
}

// Paints on a transparent 120 x 120 pixmap: a rounded housing with a vertical gradient, a light
// screen, a red curve and the letters K8 below it.
QPixmap TAboutBox::builtin_picture() {
  const int s = kIconSize;
  QPixmap pm(s, s);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  // A transmitter housing with a display showing a measuring curve.
  QLinearGradient body(0, 0, 0, s);
  body.setColorAt(0, QColor(0x4A, 0x6F, 0x9E));
  body.setColorAt(1, QColor(0x23, 0x3D, 0x63));
  p.setPen(QPen(QColor(0x18, 0x2A, 0x45), 2));
  p.setBrush(body);
  // The housing is inset 8 px on each side, covering 8 .. 112.
  p.drawRoundedRect(QRectF(8, 8, s - 16, s - 16), 14, 14);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0xE8, 0xF1, 0xE4));
  // With s = 120 the screen spans x 20 .. 100 and y 22 .. 70.
  const QRectF screen(20, 22, s - 40, 48);
  p.drawRoundedRect(screen, 4, 4);
  QPainterPath wave;
  // The curve starts at (26, 60), rises to the screen centre (60, 32) and ends at (94, 46).
  wave.moveTo(screen.left() + 6, screen.bottom() - 10);
  wave.cubicTo(screen.left() + 26, screen.bottom() - 10, screen.left() + 30, screen.top() + 8, screen.center().x(),
               screen.top() + 10);
  wave.cubicTo(screen.right() - 28, screen.top() + 12, screen.right() - 22, screen.bottom() - 22, screen.right() - 6,
               screen.bottom() - 24);
  p.setPen(QPen(QColor(0xC6, 0x28, 0x28), 3, Qt::SolidLine, Qt::RoundCap));
  p.setBrush(Qt::NoBrush);
  p.drawPath(wave);
  QFont f(QStringLiteral("Liberation Sans"));
  f.setPixelSize(26);
  f.setBold(true);
  p.setFont(f);
  p.setPen(Qt::white);
  p.drawText(QRectF(8, 74, s - 16, 34), Qt::AlignCenter, QStringLiteral("K8"));
  p.end();
  return pm;
}

// Larger pictures only shrink, keeping the aspect ratio; 240 x 160 becomes 120 x 80. Smaller ones
// are shown unscaled, centred by the label.
bool TAboutBox::load_picture(const QString& file) {
  if (!QFile::exists(file)) return false;
  QPixmap pm;
  if (!pm.load(file) || pm.isNull()) return false;  // damaged: keep the picture shown before
  if (pm.width() > kIconSize || pm.height() > kIconSize)
    pm = pm.scaled(kIconSize, kIconSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  ProgramIcon->setPixmap(pm);
  return true;
}

void TAboutBox::show_about() {
  // The result is ignored: without the file the previous picture stays.
  load_picture(QStringLiteral("about_ico.png"));
  apply_window_texts(this, kWinAbout);
  center_dialog(this, false);  // the about box opens in the middle of the screen
  exec();
}

// Result 1 is QDialog::Accepted.
void TAboutBox::xOKButtonClick() { done(1); }

void TAboutBox::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Puts keyboard focus on OK each time the box opens.
  xOKButton->setFocus(Qt::OtherFocusReason);
}

TAboutBox& about_box() {
  // Created without a parent on the first call; later calls reuse it.
  if (!g_about) g_about = new TAboutBox();
  return *g_about;
}

}  // namespace kvl
