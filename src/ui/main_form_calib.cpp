// Main window: Input calibration buttons and output trimming.
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>

#include "calibration/input_cal.h"
#include "calibration/output_cal.h"
#include "core/common_data.h"
#include "core/device_model.h"
#include "core/user_messages.h"
#include "texts/text_table.h"
#include "ui/calib_in.h"
#include "ui/dlg_box.h"
#include "ui/main_form.h"

namespace kvl {

namespace {

// The sensor list a button takes its calibration input type from ("" when it has none).
const char* sensor_list_of(cal_button b) {
  switch (b) {
    case cal_button::pt100_1:
    case cal_button::pt100_2:
      return "cmb_stype_pt100";
    case cal_button::th_1:
    case cal_button::th_2:
      return "cmb_stype_th";
    default:
      return "";
  }
}

}  // namespace

void TMain_Form::run_cal_button(int button) {
  const auto b = static_cast<cal_button>(button);
  int item = -1;
  if (cal_needs_sensor(b))
    if (auto* list = ctl<QComboBox>(QString::fromLatin1(sensor_list_of(b)))) item = list->currentIndex();
  const auto* tvg = ctl<QCheckBox>(QStringLiteral("chk_cal_th_tvg"));
  center_dialog(&Calib_in());
  if (calibrate_input(b, item, tvg && tvg->isChecked())) restore_form();
}

void TMain_Form::cmd_cal1_pt100Click() { run_cal_button(int(cal_button::pt100_1)); }

void TMain_Form::cmd_cal2_pt100Click() { run_cal_button(int(cal_button::pt100_2)); }

void TMain_Form::cmd_cal1_thClick() { run_cal_button(int(cal_button::th_1)); }

void TMain_Form::cmd_cal2_thClick() { run_cal_button(int(cal_button::th_2)); }

void TMain_Form::cmd_cal1_r600Click() { run_cal_button(int(cal_button::r600_1)); }

void TMain_Form::cmd_cal2_r600Click() { run_cal_button(int(cal_button::r600_2)); }

void TMain_Form::cmd_cal1_r5000Click() { run_cal_button(int(cal_button::r5000_1)); }

void TMain_Form::cmd_cal2_r5000Click() { run_cal_button(int(cal_button::r5000_2)); }

void TMain_Form::cmd_cal1_currClick() { run_cal_button(int(cal_button::curr_1)); }

void TMain_Form::cmd_cal2_currClick() { run_cal_button(int(cal_button::curr_2)); }

void TMain_Form::cmd_cal1_voltClick() { run_cal_button(int(cal_button::volt_1)); }

void TMain_Form::cmd_cal2_voltClick() { run_cal_button(int(cal_button::volt_2)); }

void TMain_Form::cmd_cal1_qorClick() { run_cal_button(int(cal_button::qor_1)); }

void TMain_Form::cmd_cal2_qorClick() { run_cal_button(int(cal_button::qor_2)); }

void TMain_Form::cmd_cal_isuplClick() { run_cal_button(int(cal_button::isupl)); }

// --- Output trimming ----------------------------------------------------------------------

namespace {

// The enabled state of scr_cal_4ma stands for all four trim bars.
bool trim_bars_enabled(const TMain_Form& f) {
  const auto* bar = f.ctl<QScrollBar>(QStringLiteral("scr_cal_4ma"));
  return bar && bar->isEnabled();
}

QPushButton* confirm_button(const TMain_Form& f, int point) {
  return f.ctl<QPushButton>(point == trim_upper ? QStringLiteral("cmd_calout_20") : QStringLiteral("cmd_calout_4"));
}

// The trim bar of a point in the current output mode.
QScrollBar* trim_bar(const TMain_Form& f, int point) {
  static const char* const names[2][2] = {{"scr_cal_4ma", "scr_cal_20ma"}, {"scr_cal_2v", "scr_cal_10v"}};
  const int mode = common_setup.aout_mode == 1 ? 1 : 0;
  return f.ctl<QScrollBar>(QString::fromLatin1(names[mode][point == trim_upper ? 1 : 0]));
}

// Ends what the user's press on a trim bar started (the repeat of an arrow or a page step held
// down, a drag) and puts the bar back to `value`, without a write. The bar gets the release the
// press would have ended with: once a message has opened, the real release goes to the message.
void stop_trim_bar(QScrollBar& bar, int value) {
  const QPointF at = QRectF(bar.rect()).center();
  QMouseEvent release(QEvent::MouseButtonRelease, at, bar.mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QCoreApplication::sendEvent(&bar, &release);  // stops the repeat, ends a drag
  const bool was_busy = form_busy;
  form_busy = true;
  bar.setValue(value);
  form_busy = was_busy;
}

}  // namespace

void TMain_Form::trim_write_failed(QScrollBar* bar, int keep_value) {
  cal_out_failed = true;
  for (int p : {trim_lower, trim_upper})
    if (QPushButton* b = confirm_button(*this, p)) b->setEnabled(false);
  // The write ran inside the event that moved the bar: a mouse press on an arrow (the bar starts
  // its repeat only after the press has been handled), a repeat step, a drag, a key. A message
  // opened in there would keep the bar from ever seeing the release, and it would go on
  // stepping. So the message waits until that event is over, and the bar is stopped first.
  QPointer<QScrollBar> b(bar);
  QTimer::singleShot(0, this, [b, keep_value] {
    if (b) stop_trim_bar(*b, keep_value);
    dlg_error(msg_text(kMsgTrimNoConnection));
  });
}

void TMain_Form::scr_cal_4maEnter(QScrollBar* bar) {
  if (!bar || trim_entered_ == bar) return;  // the focus came back from a dialog or window
  trim_entered_ = bar;
  cal_out_failed = false;
  const int value = bar->value();
  if (trim_bars_enabled(*this) && !set_output_override(true, value)) trim_write_failed(bar, value);
}

void TMain_Form::scr_cal_4maChange(QScrollBar* bar) {
  if (!bar || !trim_bars_enabled(*this) || cal_out_failed || form_busy) return;
  trim_entered_ = bar;  // a moved bar has forced the output: leaving it releases it
  const int from = trim_step_from_;
  if (set_output_override(true, bar->value())) {
    if (QPushButton* b = confirm_button(*this, control_tag(bar))) b->setEnabled(true);
  } else {
    trim_write_failed(bar, from);  // every step before this one was forced
  }
}

void TMain_Form::scr_cal_4maExit(QScrollBar* bar) {
  // Only a bar the user entered or moved has forced the output; a bar that merely had the focus
  // (the page was opened) has nothing to release.
  if (!bar || trim_entered_ != bar) return;
  trim_entered_ = nullptr;
  // A release that gets no good answer is tried once more and then told.
  if (trim_bars_enabled(*this) || forced_output.may_be_forced) release_output(release_reason::leave_bar);
}

void TMain_Form::leave_trim_page() {
  trim_entered_ = nullptr;
  // The window closing hides its pages too; the end of the program has released by then.
  if (!window()->isVisible()) return;
  release_output(release_reason::leave_page);
}

void TMain_Form::show_forced_output() {
  auto* note = ctl<QLabel>(QStringLiteral("xlbl_out_forced"));
  if (!note) return;
  note->setText(forced_output.may_be_forced ? msg_text(kMsgOutputForced).arg(forced_output.value) : QString());
}

void TMain_Form::confirm_trim(int point) {
  if (read_output_state()) {
    if (QScrollBar* bar = trim_bar(*this, point)) {
      record_output_point(point, common_setup.aout_mode, bar->value(), dev_regs);
      calc_param_crc();  // the trim registers belong to the parameter block
    }
  } else {
    dlg_error(msg_text(kMsgTrimNoConnection));
  }
  if (QPushButton* b = confirm_button(*this, point)) {
    // A disabled focus widget hands the focus on to the next control, which may be a trim bar:
    // entering it would force the output again right after its release.
    if (b->hasFocus()) b->clearFocus();
    b->setEnabled(false);
  }
  restore_form();
}

void TMain_Form::cmd_calout_4Click() { confirm_trim(trim_lower); }

void TMain_Form::cmd_calout_20Click() { confirm_trim(trim_upper); }

}  // namespace kvl
