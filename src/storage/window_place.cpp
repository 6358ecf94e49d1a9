/*
 * Turns a t_window_place into the five-field "|" payload of its work-directory container file and
 * back, and loads or saves it through the work-directory file functions.
 */
#include "storage/window_place.h"

#include "core/conversions.h"
#include "storage/sum_file.h"
#include "storage/work_dir.h"

namespace kvl {

namespace {
constexpr int kMaxExtent = 100000;  // pixels: anything beyond is not a real window
}  // namespace

QString window_place_payload(const t_window_place& p) {
  return QStringLiteral("%1|%2|%3|%4|%5|").arg(p.x).arg(p.y).arg(p.width).arg(p.height).arg(p.maximized ? 1 : 0);
}

std::optional<t_window_place> parse_window_place(QString payload) {
  int v[5] = {};
  for (int& n : v) {
    const QString f = next_field(payload, u"|");
    const t_fixed_parse r = parse_int32(f);
    // Each of the five fields must be a 32-bit integer within ±kMaxExtent; text after the fifth
    // field is not looked at, so "10|20|800|600|1|" gives a maximized window of 800 by 600 at 10,
    // 20.
    if (!r.ok || r.value < -kMaxExtent || r.value > kMaxExtent) return std::nullopt;
    n = r.value;
  }
  if (v[2] <= 0 || v[3] <= 0 || (v[4] != 0 && v[4] != 1)) return std::nullopt;
  return t_window_place{v[0], v[1], v[2], v[3], v[4] == 1};
}

std::optional<t_window_place> load_window_place() {
  if (!work_file_exists(kWindowPlaceFile)) return std::nullopt;
  return parse_window_place(read_work_file(kWindowPlaceFile));
}

bool save_window_place(const t_window_place& p) { return write_work_file(kWindowPlaceFile, window_place_payload(p)); }

}  // namespace kvl
