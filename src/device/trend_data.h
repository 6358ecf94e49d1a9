#pragma once
// What the trend chart of the on-line values shows, as plain data: the points of the last
// minutes, the ranges of its axes and the alarm limits drawn across it. The window only draws
// what these functions return.
#include <QString>
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

#include "core/common_data.h"
#include "device/online_log.h"

namespace kvl {

// The chart keeps this much of the past and shows at least kTrendMinSpanMs, so the first
// points do not fill the whole width.
constexpr std::int64_t kTrendWindowMs = 10 * 60 * 1000;
constexpr std::int64_t kTrendMinSpanMs = 60 * 1000;

// One polling cycle on the chart: milliseconds since the epoch and the values, if it had any.
struct t_trend_point {
  std::int64_t ms = 0;
  std::optional<double> measured;
  std::optional<double> output;
};

// A number as the on-line page shows it (decimal separator dec_sep or "."); nothing for the
// no-value text or an empty panel.
std::optional<double> shown_number(const QString& text);

// The chart point of a logged cycle (no values unless the cycle was connected).
t_trend_point trend_point(const t_online_record& r);

// Appends a point and drops those older than window_ms before it. A point earlier than the last
// one (the clock was set back) starts the curve over, so time never runs backwards on the chart.
void trend_append(std::deque<t_trend_point>& pts, const t_trend_point& p, std::int64_t window_ms = kTrendWindowMs);

struct t_range {
  double lo = 0;
  double hi = 0;
  bool operator==(const t_range&) const = default;
};

// The time axis: from the first point kept, at least min_span wide, the last point at the right
// end once the span is full. Milliseconds since the epoch.
struct t_time_range {
  std::int64_t lo = 0;
  std::int64_t hi = 0;
  bool operator==(const t_time_range&) const = default;
};
t_time_range trend_time_range(const std::deque<t_trend_point>& pts, std::int64_t now_ms,
                              std::int64_t window_ms = kTrendWindowMs, std::int64_t min_span_ms = kTrendMinSpanMs);

// A value axis that holds every value and every extra level (the alarm limits) with a margin of
// 5 % of the span on each side; a flat curve gets +-1 % of its value (at least +-0.5) around
// it. Nothing to show: 0 .. 1.
t_range trend_value_range(const std::vector<double>& values, const std::vector<double>& levels = {});

// An alarm limit drawn as a horizontal line over the measured value.
struct t_alarm_line {
  int alarm = 0;  // 1 .. 4
  bool max = false;  // MAX alarm (else MIN alarm)
  double value = 0;  // in the unit of the measured value
  bool operator==(const t_alarm_line&) const = default;
};

// The level alarms of a parameter block (ol_regs as polling reads it): alarms the model has,
// with a function (not "no function"), of type MIN or MAX; gradient alarms watch a rate, not a
// level, and get no line. The values are scaled by st.decp_alarm.
std::vector<t_alarm_line> trend_alarm_lines(const reg_image& regs, const t_ol_status& st, int model);

}  // namespace kvl
