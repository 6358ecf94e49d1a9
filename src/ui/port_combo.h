#pragma once
// The port box: a drop-down list that announces when its list is about to open, so the list of
// ports can be brought up to date (an adapter plugged in a moment ago shows up) before the user
// sees it. A port name longer than the box ("mbtcp:192.168.10.20:502") loses its beginning, not
// its end: the end of the address and the TCP port tell two gateways apart, the scheme rarely.
// A shortened name is shown in full as the box's tooltip.
#include <QComboBox>

namespace kvl {

class port_combo : public QComboBox {
  Q_OBJECT

 public:
  using QComboBox::QComboBox;

  void showPopup() override;
  // The selected item's text as the closed box shows it.
  QString shown_text() const;

 signals:
  // Sent before the list opens, whether by mouse or by keyboard.
  void opening();

 protected:
  bool event(QEvent* e) override;
  void paintEvent(QPaintEvent* e) override;
};

}  // namespace kvl
