// A model change as the device-type menu runs it: sensor lists, the window's texts, the form
// state, restore_form and the first pages selected, on the shown main window (offscreen).
// Also the parts on their own: restore_form, the texts, the form state.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QFont>
#include <memory>

#include "core/common_data.h"
#include "core/conversions.h"
#include "core/default_params.h"
#include "core/device_model.h"
#include "texts/text_table.h"
#include "ui/form_state_ui.h"
#include "ui/main_form.h"

namespace {

using namespace kvl;

TMain_Form* window() {
  static std::unique_ptr<TMain_Form> f;
  if (!f) {
    init_texts();
    set_dec_sep(QLatin1Char(','));
    common_setup.dev_mode = model_bit(m_vaq21);
    set_default_params();
    common_setup.cfg_loaded = true;
    f = std::make_unique<TMain_Form>();
    for (const char* n : {"cmb_dev_addr", "cmb_mod_addr"})
      for (int a = 1; a <= 247; ++a) f->ctl<QComboBox>(QString::fromLatin1(n))->addItem(QString::number(a));
    f->restore_lng_main();
    fill_popup_menus(*f);
    model_changed(*f);
    f->show();
    QCoreApplication::processEvents();
  }
  return f.get();
}

// Alternates between a vaq and a kyr model (or two models of one family): every page changes.
void BM_ModelChange(benchmark::State& state) {
  TMain_Form* f = window();
  const int a = static_cast<int>(state.range(0)), b = static_cast<int>(state.range(1));
  bool flip = false;
  for (auto _ : state) {
    model_changed(*f, model_bit(flip ? a : b));
    flip = !flip;
  }
}
BENCHMARK(BM_ModelChange)->Args({m_vaq21, m_kyr3_dp_hiv})->Args({m_qor20, m_qor21})->Unit(benchmark::kMillisecond);

void BM_OutputModeChange(benchmark::State& state) {
  TMain_Form* f = window();
  int mode = 0;
  for (auto _ : state) {
    mode ^= 1;
    output_mode_changed(*f, mode);
  }
}
BENCHMARK(BM_OutputModeChange)->Unit(benchmark::kMillisecond);

void BM_RestoreForm(benchmark::State& state) {
  TMain_Form* f = window();
  for (auto _ : state) f->restore_form();
}
BENCHMARK(BM_RestoreForm)->Unit(benchmark::kMillisecond);

void BM_ApplyTexts(benchmark::State& state) {
  TMain_Form* f = window();
  for (auto _ : state) f->restore_lng_main();
}
BENCHMARK(BM_ApplyTexts)->Unit(benchmark::kMillisecond);

void BM_SetFormState(benchmark::State& state) {
  TMain_Form* f = window();
  for (auto _ : state) set_form_state(*f);
}
BENCHMARK(BM_SetFormState)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QFont font(QStringLiteral("Liberation Sans"));
  font.setPixelSize(15);
  QApplication::setFont(font);
  apply_visual_style(QStringLiteral("Windows"));
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
