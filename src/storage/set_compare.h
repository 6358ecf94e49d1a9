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
};

// The parameters that differ between a and b, in the order of a, then those of b alone in the
// order of b. Empty when the sets read the same.
std::vector<t_param_diff> compare_params(const std::vector<t_set_param>& a, const std::vector<t_set_param>& b);

// Both steps for two sets.
std::vector<t_param_diff> compare_sets(const t_param_set& a, const t_param_set& b);

}  // namespace kvl
