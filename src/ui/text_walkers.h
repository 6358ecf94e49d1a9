#pragma once
// Putting the texts of the text table onto windows: captions, hints and item lists by control
// name, and the captions of menu items. Controls whose name begins with "x" (and everything
// inside them) are left to the program code that sets their texts.
#include <QString>
#include <QStringList>

#include "texts/text_table.h"

class QWidget;
class QMenuBar;
class QMenu;
class QAction;

namespace kvl {

// What the walkers make of a widget, decided by its class (and, for labels, by what it shows).
enum class text_target {
  exempt,  // name begins with "x": not touched, not entered
  label,  // caption and hint
  check_box,  // caption and hint
  edit,  // nothing (the value belongs to the binding table)
  radio,  // caption and hint
  tool_button,  // hint only
  button,  // caption and hint
  combo_box,  // hint, then the item list when the table has one
  group_box,  // caption, then its children
  panel,  // its children; its own caption stays (containers and value panels)
  page_control,  // each page: its tab caption, then the page's children
  other,  // nothing (memo, grid, picture, gauge, scroll bar, track bar, status bar, menus)
};

text_target classify_for_texts(const QWidget* w);

// True for a name that the text and access walkers leave alone.
bool is_exempt_name(const QString& name);

// display_caption and split_item_list (texts/text_table.h) turn table texts into what the
// controls hold.

// Applies the texts of window w to one control and, for containers, to everything inside.
void apply_control_texts(QWidget* c, int w);

// Applies the texts of window w to every item of a menu bar (or of a menu), sub-items included.
// Separators (and items captioned "-") keep their caption and their sub-items are not visited.
void apply_menu_texts(QMenuBar* m, int w);
void apply_menu_texts(QMenu* m, int w);

// The window's caption := form_caption_text(w); then apply_control_texts on each direct child
// widget in child order.
void apply_window_texts(QWidget* window, int w);

// Name under which a menu item is looked up: the action's own name, else its menu's name.
QString menu_item_name(const QAction* a);

}  // namespace kvl
