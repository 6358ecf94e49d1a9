/*
 * Defines the shared calibration state and the modal progress dialog of an input calibration,
 * reached through Calib_in(). The dialog's timer runs only while it is visible: showEvent starts
 * it through FormActivate, and hideEvent stops it through FormHide. The abort button, Escape and
 * the close box all set cal_state to cal_aborted and end the dialog with result 1.
 */
#include "calibration/calib_in.h"

#include <QPointer>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "texts/text_table.h"

namespace kvl {

// A run that ends without setting cal_state reads as a communication failure.
int cal_state = cal_comm_failed;
int cal_cmd = -1;
int saved_sens_type = 0;

namespace {
QPointer<TCalib_in> g_calib_in;  // null again if the window is ever deleted
}  // namespace

TCalib_in::TCalib_in(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("Calib_in"));
  QFont f(QStringLiteral("Liberation Sans"));
  f.setPixelSize(15);
  setFont(f);
  setModal(true);
  setFixedSize(334, 102);

  lbl_meas_inprog = new QLabel(this);
  lbl_meas_inprog->setObjectName(QStringLiteral("lbl_meas_inprog"));
  lbl_meas_inprog->setAlignment(Qt::AlignCenter);

  cmd_abort = new QPushButton(this);
  cmd_abort->setObjectName(QStringLiteral("cmd_abort"));
  cmd_abort->setFixedSize(125, 31);

  auto* row = new QHBoxLayout;
  row->addStretch();
  row->addWidget(cmd_abort);
  row->addStretch();
  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(12, 14, 12, 14);
  lay->setSpacing(10);
  lay->addWidget(lbl_meas_inprog);
  lay->addLayout(row);

  Timer1 = new QTimer(this);
  Timer1->setObjectName(QStringLiteral("Timer1"));
  // Only the interval is set here; showEvent starts the timer, so it never ticks while the dialog
  // is hidden.
  Timer1->setInterval(kCalTickMs);

  connect(cmd_abort, &QPushButton::clicked, this, &TCalib_in::cmd_abortClick);
  connect(Timer1, &QTimer::timeout, this, &TCalib_in::Timer1Timer);
  set_texts();
}

void TCalib_in::set_texts() {
  setWindowTitle(msg_text(96));
  cmd_abort->setText(msg_text(97));
  lbl_meas_inprog->setText(msg_text(95));
}

void TCalib_in::reset_run() {
  init_cnt = 2;
  com_err_cnt = 0;
  meas_ok.fill(false);
}

void TCalib_in::FormActivate() { Timer1->start(); }

void TCalib_in::FormHide() { Timer1->stop(); }

void TCalib_in::cmd_abortClick() {
  cal_state = cal_aborted;
  // cal_state is set before done(), so the caller sees cal_aborted as soon as exec returns. The
  // hide that follows stops Timer1.
  done(1);
}

// The result is 1 through done(), not the 0 that QDialog::reject would give.
void TCalib_in::reject() { cmd_abortClick(); }

void TCalib_in::Timer1Timer() {
  // A tick that arrives after the dialog was hidden only stops the timer.
  if (!isVisible()) {
    Timer1->stop();
    return;
  }
  // The measurement tick (reading the live registers and the settling check) belongs to the
  // calibration run and is attached here; it ends the dialog with done(), since reject() means
  // the user stopped the measurement.
}

void TCalib_in::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  FormActivate();
}

void TCalib_in::hideEvent(QHideEvent* e) {
  FormHide();
  QDialog::hideEvent(e);
}

TCalib_in& Calib_in() {
  // The dialog is created without a parent whenever the pointer is null, including after a
  // deletion.
  if (!g_calib_in) g_calib_in = new TCalib_in();
  return *g_calib_in;
}

}  // namespace kvl
