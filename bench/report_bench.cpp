// The report of a parameter set: its content made from the set (the listing of the pages and
// the calibration pages), and the content drawn as a PDF, for a model of each family.
#include <benchmark/benchmark.h>

#include <QDateTime>
#include <QGuiApplication>
#include <memory>

#include "core/common_data.h"
#include "core/conversions.h"
#include "core/default_params.h"
#include "core/device_model.h"
#include "report/report_render.h"
#include "storage/report_data.h"
#include "texts/text_table.h"

namespace {

using namespace kvl;

// Builds a set for `model` from its default parameters, with fixed firmware number, text and
// comment, so every run reports the same content.
std::unique_ptr<t_param_set> default_set(int model) {
  auto s = std::make_unique<t_param_set>();
  s->dev_mode = static_cast<int>(model_bit(model));
  s->fw = 412;
  const auto d = default_param_set(model);
  // Default i lands in register kParamBase + i: d[0] at kParamBase, d[1] one above.
  for (std::size_t i = 0; i < d.size(); ++i) s->regs[kParamBase + static_cast<int>(i)] = d[i];
  // Written after the defaults, so this text replaces whatever default stood from kParamBase + 123
  // on.
  pack_text(s->regs, kParamBase + 123, 8, QStringLiteral("12345678"));
  s->comment = QStringLiteral("Kessel Nord");
  return s;
}

void BM_ReportData(benchmark::State& state) {
  const auto s = default_set(static_cast<int>(state.range(0)));
  // Read once, outside the loop, so each iteration builds from identical input and no clock read
  // is timed.
  const QDateTime when = QDateTime::currentDateTime();
  for (auto _ : state) benchmark::DoNotOptimize(make_report(*s, when));
}
BENCHMARK(BM_ReportData)->Arg(m_vaq21)->Arg(m_qor21)->Arg(m_kyr4_dp)->Unit(benchmark::kMillisecond);

void BM_ReportPdf(benchmark::State& state) {
  const auto s = default_set(static_cast<int>(state.range(0)));
  // Made once before the loop, so only the PDF drawing is timed; pdf_bytes is the size of the last
  // PDF drawn.
  const t_report r = make_report(*s, QDateTime::currentDateTime());
  std::int64_t bytes = 0;
  for (auto _ : state) bytes = report_pdf(r).size();
  state.counters["pdf_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_ReportPdf)->Arg(m_vaq21)->Arg(m_qor21)->Arg(m_kyr4_dp)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Offscreen unless the caller chose a platform, so the benchmarks run without a display.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  init_texts();
  init_dec_sep();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
