/*
 * Turns logged on-line cycles into chart data: a point parsed from the panel texts, a rolling
 * deque trimmed to a time window, the ranges of both axes and the alarm limits read from the
 * parameter registers. The window calls trend_point and then trend_append once per cycle, and asks
 * for the ranges when it draws. No state is held between calls; the deque belongs to the caller.
 */
#include "device/trend_data.h"

#include <algorithm>
#include <cmath>

#include "core/conversions.h"
#include "core/device_model.h"
#include "core/form_state.h"

namespace kvl {

namespace {

// Offsets from kParamBase, one register per alarm, so alarm k reads register 83 + k - 1 for its
// type and 109 + k - 1 for its value.
constexpr int kRegAlarmType = 83;  // 83 .. 86: bits 0-1 type, bits 2-3 function
constexpr int kRegAlarmValue = 109;  // 109 .. 112
constexpr int kAlarmTypeMask = 0x3;
constexpr int kAlarmTypeMin = 0;
constexpr int kAlarmTypeMax = 1;

}  // namespace

std::optional<double> shown_number(const QString& text) {
  QString t = text.trimmed();
  if (t.isEmpty() || t == kNoValueText) return std::nullopt;
  t.replace(dec_sep, QLatin1Char('.'));
  bool ok = false;
  const double v = t.toDouble(&ok);
  if (!ok || !std::isfinite(v)) return std::nullopt;
  return v;
}

t_trend_point trend_point(const t_online_record& r) {
  t_trend_point p;
  p.ms = r.time.toMSecsSinceEpoch();
  // A disconnected cycle keeps its time with empty values, so the chart shows a gap there.
  if (!r.connected) return p;
  p.measured = shown_number(r.measured);
  p.output = shown_number(r.output);
  return p;
}

void trend_append(std::deque<t_trend_point>& pts, const t_trend_point& p, std::int64_t window_ms) {
  if (!pts.empty() && p.ms < pts.back().ms) pts.clear();
  // The cutoff is measured from the new point; with a window of 600000 and a point at 1000000,
  // every point before 400000 is dropped.
  pts.push_back(p);
  while (!pts.empty() && pts.front().ms < p.ms - window_ms) pts.pop_front();
}

t_time_range trend_time_range(const std::deque<t_trend_point>& pts, std::int64_t now_ms, std::int64_t window_ms,
                              std::int64_t min_span_ms) {
  // The right edge is the later of the newest point and now, so the axis keeps moving while no
  // points arrive.
  const std::int64_t last = pts.empty() ? now_ms : std::max(pts.back().ms, now_ms);
  std::int64_t lo = pts.empty() ? last : pts.front().ms;
  lo = std::max(lo, last - window_ms);
  // A single point at 1000 with now 1000 gives 1000 .. 61000 under the default minimum span.
  return {lo, std::max(last, lo + min_span_ms)};
}

t_range trend_value_range(const std::vector<double>& values, const std::vector<double>& levels) {
  bool any = false;
  double lo = 0, hi = 0;
  for (const std::vector<double>* list : {&values, &levels}) {
    for (double v : *list) {
      if (!std::isfinite(v)) continue;
      lo = any ? std::min(lo, v) : v;
      hi = any ? std::max(hi, v) : v;
      any = true;
    }
  }
  if (!any) return {0, 1};
  // A flat curve at 200 gives d = max(0.5, 2) = 2, so 198 .. 202; a flat curve at 0 gives -0.5 ..
  // 0.5.
  if (hi - lo <= 0) {
    const double d = std::max(0.5, std::abs(lo) * 0.01);
    return {lo - d, hi + d};
  }
  // Values from 10 to 30 give a margin of 1, so 9 .. 31.
  const double m = (hi - lo) * 0.05;
  return {lo - m, hi + m};
}

std::vector<t_alarm_line> trend_alarm_lines(const reg_image& regs, const t_ol_status& st, int model) {
  std::vector<t_alarm_line> out;
  if (model < 0 || model >= kModelCount) return out;
  // Register values are divided by ten to the clamped decimal count, so with one decimal the
  // register 250 becomes 25.0.
  const double scale = std::pow(10.0, clamp_decp(st.decp_alarm));
  for (int k = 1; k <= dev_tab[model].alarms && k <= 4; ++k) {
    if (!relay_in_use(model, regs, k)) continue;
    // Only the low two bits hold the type; any other type is skipped.
    const int type = regs[kParamBase + kRegAlarmType + k - 1] & kAlarmTypeMask;
    if (type != kAlarmTypeMin && type != kAlarmTypeMax) continue;
    out.push_back({k, type == kAlarmTypeMax, regs[kParamBase + kRegAlarmValue + k - 1] / scale});
  }
  return out;
}

}  // namespace kvl
