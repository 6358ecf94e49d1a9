#pragma once
// Comparing two parameter sets the way a user reads them: the parameters of the export listing
// (caption, value as the window shows it, unit), paired by the page, group and caption they
// stand under. Plain data in, plain data out; the program without windows prints the result,
// and a compare window can show the same.
#include <QString>
#include <optional>
#include <vector>

#include "storage/set_view.h"

namespace kvl {

// One parameter of a listing.
struct t_set_param {
  QString section;  // page and group captions, " / " joined (empty above the first page)
  QString caption;  // the caption of the line; for the error-reaction grid "<source> / <column>"
  QString value;  // as the window shows it
  QString unit;  // the unit label after the value (empty when the line has none)
  QString control;  // the main window's control that shows the value (check box, edit, list)
  QString page;  // the caption of the page the line stands on (empty above the first page)
  // The value with its unit as a person reads it: the blanks that pad a text or a unit label
  // of the device are not seen.
  QString shown() const;
  bool operator==(const t_set_param&) const = default;
};

// The parameters of listing lines: a caption with a value and maybe a unit, a check box with its
// state, and each cell of the error-reaction grid under its column caption. Headings, messages
// and empty lines are no parameters. A caption met again in the same section gets " (2)", ...
std::vector<t_set_param> set_params(const std::vector<t_view_line>& lines);

// A parameter that differs: present on both sides with other shown values, or on one side only.
struct t_param_diff {
  QString section;
  QString caption;
  std::optional<t_set_param> a;  // empty: not in the first set
  std::optional<t_set_param> b;  // empty: not in the second set
  QString control;  // the control showing it (of the first set when it has the parameter)
  QString page;  // the page it stands on (likewise)
};

// The parameters that differ between a and b, in the order of a, then those of b alone in the
// order of b. Empty when the sets read the same.
std::vector<t_param_diff> compare_params(const std::vector<t_set_param>& a, const std::vector<t_set_param>& b);

// Both steps for two sets.
std::vector<t_param_diff> compare_sets(const t_param_set& a, const t_param_set& b);

// A parameter nobody sets, which differs whenever any other parameter does: the parameter
// checksum. A list of differences to work through leaves it out.
bool follows_others(const t_param_diff& d);
std::vector<t_param_diff> without_followers(std::vector<t_param_diff> diffs);

// The caption of a difference under its page: the group and the line's caption ("Alarm 1 /
// Alarmwert" on the page "Alarme"); the whole section and caption when it stands on no page.
QString caption_on_page(const t_param_diff& d);

// Differences by the page they stand on; pages in the order they first come, the differences
// of a page in their order.
struct t_diff_group {
  QString page;  // empty: the lines above the first page
  std::vector<t_param_diff> diffs;
};
std::vector<t_diff_group> group_by_page(const std::vector<t_param_diff>& diffs);

// The texts of a table of differences.
struct t_diff_texts {
  QString page_title;  // column titles
  QString param_title;
  QString a_title;
  QString b_title;
  QString top_page;  // the page of the lines above the first page
  QString missing;  // the value of a parameter a side does not have
};
// The value of one side as the table shows it: value and unit, or the text for a missing one.
QString side_value(const std::optional<t_set_param>& p, const t_diff_texts& t);

// The table as separated values: the title line, then page, caption, both values of each
// difference in the order of group_by_page. Cells as the export writes them (export_cell), CR LF
// after each line.
QString diff_table_text(const std::vector<t_param_diff>& diffs, const t_diff_texts& t, QChar list_sep);

}  // namespace kvl
