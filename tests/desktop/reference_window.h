#pragma once
// Where the controls of the real program are on the screen.
//
// The program under test is a separate process; all X tells about it is its top-level windows.
// The main window lays its controls out with Qt layouts, so a control's place inside the client
// area follows from the window's size, the font, the style and which pages, groups and fields the
// current device model shows. A reference copy of the same main window (the program's own
// TMain_Form, built and started in the test process on Qt's offscreen platform, with the
// program's style and font and its own private configuration folder) is brought into the same
// state - same client size, same device model and parameter set, copied from the simulator - and
// asked for the widget rectangles. Adding the client area's screen position (xwininfo) gives the
// point to click.
//
// The reference also renders what a control looks like with a given text, so a picture of the
// real screen can be compared with it: that is how a test sees which port a box shows, which
// model a panel names, and that the reference and the program agree on the layout at all.
//
// The reference never touches the program under test or its files; its only contact with the
// outside is the port list, which it probes like the program (the simulators' lines are linked
// into its own ports folder too).
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QWidget;

namespace kvl {
class TMain_Form;
class dlg_auto_answer;
namespace test {
class SimProcess;
class config_home_scope;
}  // namespace test
}  // namespace kvl

namespace kvl::desktop {

class reference_window {
 public:
  reference_window();
  ~reference_window();
  reference_window(const reference_window&) = delete;
  reference_window& operator=(const reference_window&) = delete;

  // Builds and starts the reference in `dir` with a copy of the program's configuration folder
  // (settings file and port links, as they are before the program starts). False with the
  // reason on failure.
  bool build(const QString& dir, const QString& program_config, std::string* why);

  // Gives the reference this client size; false (with the reason) when it cannot take it.
  bool match_client_size(QSize size, std::string* why);

  // The device state after the program has read the device at `addr` of `sim`: model and output
  // mode from its identification block, the parameter set from its registers.
  bool mirror_device(test::SimProcess& sim, int addr, std::string* why);

  // The access level after the user entered this password (as the program derives it).
  void mirror_password(const QString& password);

  // The named widget (nullptr when there is none).
  QWidget* widget(const QString& name) const;
  // The widget's rectangle in client coordinates; the pages that hold it are selected first
  // (in the reference only). Empty when the widget is missing or hidden.
  QRect rect_of(const QString& name);
  // The tab of a page (tab_...) in its page control, in client coordinates; empty when the tab
  // is hidden.
  QRect tab_rect(const QString& page);
  // Names of the edit fields (line edits, the description) shown on a page, in creation order.
  QStringList fields_on(const QString& page);
  // A point of a page (client coordinates) where a click hits no control: the page itself or a
  // group box. Empty when there is none.
  std::optional<QPoint> empty_spot(const QString& page);
  // Names of the pages of a page control whose tabs are shown, in tab order.
  QStringList visible_pages(const QString& page_control);
  // The title of a menu of the main menu (menm_...), in client coordinates.
  QRect menu_title_rect(const QString& menu);

  // The drop-down list of a combo box as the reference opens it: the size of the pop-up window
  // and the rectangle of the item with this text inside it. Empty item rect when the list has no
  // such item.
  struct popup_layout {
    QSize size;
    QRect item;
    QStringList items;
  };
  popup_layout combo_popup(const QString& combo, const QString& item_text);
  // The items of a combo box as the reference has them.
  QStringList combo_items(const QString& combo) const;

  // A menu of the main menu (menm_...) as the reference opens it: the size of its pop-up window
  // and the rectangle of the item `item` (an action's name) inside it.
  popup_layout menu_popup(const QString& menu, const QString& item);

  // The network port dialog as the reference lays it out, showing these ports (the last one
  // selected, as just added): its client size, and the rectangle of one of its controls (by
  // objectName) inside it and its picture.
  struct control_layout {
    QSize size;
    QRect control;
    QImage look;
  };
  control_layout net_port_dialog(const QString& control, const std::vector<std::string>& ports = {});

  // The network port table after the user set it up in the program, and the port selected.
  void mirror_network_ports(const std::vector<std::string>& ports, int com_num);

  // The picture of a combo box or label showing `text` (for a combo box: its item with that text,
  // or no selection for ""), at its current size; the reference's own state is restored.
  QImage render_text(const QString& name, const QString& text);
  // The picture of a whole page control (tab bar and current page) with this page selected.
  QImage render(const QString& name);

  // The message dialog laid out for this caption and message: its client size and the picture
  // of its message label (in dialog coordinates: label_rect).
  struct dialog_look {
    QSize size;
    QRect label_rect;
    QImage label;
  };
  dialog_look message_dialog(int form_mode, const QString& caption, const QString& message);

  TMain_Form& form() { return *form_; }

 private:
  void settle();
  void reveal(QWidget* w);

  std::unique_ptr<test::config_home_scope> home_;
  std::unique_ptr<dlg_auto_answer> answers_;
  std::unique_ptr<TMain_Form> form_;
  QString old_cwd_;
};

// Mean absolute difference of two pictures per colour channel (0 = equal, 255 = opposite);
// pictures of different sizes differ by 255.
double picture_distance(const QImage& a, const QImage& b);
// Share of pixels (percent) that are text ("ink": dark) in one picture and background in the
// other. Blind to shading (hover, focus, gradients), sharp on what is written.
double ink_distance(const QImage& a, const QImage& b);

}  // namespace kvl::desktop
