#pragma once
// The port box: a drop-down list that announces when its list is about to open, so the list of
// ports can be brought up to date (an adapter plugged in a moment ago shows up) before the user
// sees it.
#include <QComboBox>

namespace kvl {

class port_combo : public QComboBox {
  Q_OBJECT

 public:
  using QComboBox::QComboBox;

  void showPopup() override;

 signals:
  // Sent before the list opens, whether by mouse or by keyboard.
  void opening();
};

}  // namespace kvl
