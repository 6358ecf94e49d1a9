#pragma once
// A parameter set as the main window shows it, without a window: for every control the export
// names, what the window's control shows after the set was loaded or read (found, visible,
// caption / edit text / list entry, checked). It is made from the same plain logic the window
// runs: the binding table (core/param_tab.h) for the values, the form state (core/form_state.h)
// for what is shown, the text table (texts/text_table.h) for captions and item lists.
//
// The export listing and the set comparison of programs without windows use it, so a listing
// made here is the one the window writes for the same set.
#include <QChar>
#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "core/common_data.h"
#include "storage/export_file.h"

namespace kvl {

// A parameter set as a configuration file or a device read holds it.
struct t_param_set {
  reg_image regs{};  // parameter registers 1000 .. and description registers 2000 .. (dev_regs)
  int dev_mode = 0x100;
  int aout_mode = 0;
  int fw = 0;  // firmware version x 100 (register 4 of the identification)
  QString comment;  // the description
};

// The set the program holds now: dev_regs, common_setup (model, output mode, description) and
// the firmware version in ol_regs[4].
std::unique_ptr<t_param_set> current_param_set();

// The set of a configuration file as loading it gives it, read without taking it over: the
// program's state is as before, whatever the file holds. nullptr when the file does not load
// (a message the load itself gives has been shown).
std::unique_ptr<t_param_set> file_param_set(const QString& path);

// Puts a set into the program's state (dev_regs, common_setup, ol_regs[4]) for the lifetime of
// the object; the state before comes back afterwards. The shared functions of the binding
// table and the text table read that state.
class param_set_scope {
 public:
  explicit param_set_scope(const t_param_set& s);
  ~param_set_scope();
  param_set_scope(const param_set_scope&) = delete;
  param_set_scope& operator=(const param_set_scope&) = delete;

 private:
  std::unique_ptr<t_param_set> saved_;
  bool cfg_loaded_;
  bool comment_chg_;
};

// What showing a set in the window writes back into dev_regs: a list entry of a flag group or
// relay reaction that the registers hold only partly is completed (combo_item_index). Runs on
// the program's state, as the window's refresh does after a read.
void normalise_shown_set();

// Every control the export names, as the window shows it for the set.
struct t_set_view {
  QHash<QString, t_exp_control> controls;
  // The control of that name; found is false for a name the window does not have.
  t_exp_control control(const QString& name) const;
};
// `more` names further controls of the window (the calibration pages, which the export does not
// list), described the same way.
t_set_view make_set_view(const t_param_set& s, const QStringList& more = {});

// The export's lookup over a view (the view is copied into it).
exp_lookup_t set_view_lookup(const t_set_view& v);

// The export listing of a set, as the window's export writes it (build_export_text).
QString set_export_text(const t_param_set& s, QChar list_sep);

// The listing as lines of cells, one per line of the export text.
struct t_view_line {
  int row = 0;  // exp_tab row
  QString section;  // the page and group captions above the line, " / " joined
  QString page;  // the caption of the page the line stands on (empty above the first page)
  QStringList cells;  // texts as listed (a check box: its caption, then text 59 or 60)
  QStringList names;  // the control each cell comes from (a check box names itself twice)
};
std::vector<t_view_line> set_view_lines(const t_param_set& s);
std::vector<t_view_line> view_lines(const exp_lookup_t& lookup);

// The lines joined as the export text: cells by export_cell and the separator, CR LF after each.
QString view_lines_text(const std::vector<t_view_line>& lines, QChar list_sep);

}  // namespace kvl
