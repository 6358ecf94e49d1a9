// Configuration files: parse_param_block and load_config_file (current and legacy format).
// Byte 0: model selected before the load (low 5 bits, as the program has one selected);
// bit 5: the rest is the parameter block text (parse_param_block);
// bit 6: the rest is the raw file (checksum included), else the rest is the payload and the
// driver writes the container around it, so the format readers get to see it.
#include <QFile>

#include "core/common_data.h"
#include "core/device_model.h"
#include "fuzz_common.h"
#include "storage/config_file.h"

using namespace kvl;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  fuzz::quiet_setup();
  dev_regs.fill(0);
  ol_regs.fill(0);
  common_setup = t_common_setup{};
  common_setup.dev_mode = model_bit((data[0] & 0x1F) % kModelCount);
  const QByteArray rest = fuzz::bytes_of(data + 1, size - 1);

  if (data[0] & 0x20) {
    const reg_image before = dev_regs;
    const bool ok = parse_param_block(QString::fromLatin1(rest));
    if (!ok && dev_regs != before) fuzz::invariant_failed("parse_param_block stored on failure");
    if (ok && !parse_param_block(param_block_text())) fuzz::invariant_failed("param_block_text does not parse");
    return 0;
  }

  const QString path = fuzz::scratch_dir() + QStringLiteral("/set.vaq");
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
  f.write((data[0] & 0x40) ? rest : encode_sum_file(QString::fromLatin1(rest)));
  f.close();
  const reg_image before = dev_regs;
  const int mode_before = common_setup.dev_mode;
  if (load_config_file(path)) {
    // A loaded set has one model and is written and read back the same.
    if (model_index_of(common_setup.dev_mode) < 0) fuzz::invariant_failed("loaded model has no single bit");
    const QString block = param_block_text();
    if (!save_config_file(path) || !load_config_file(path) || param_block_text() != block)
      fuzz::invariant_failed("configuration round trip");
  } else if (dev_regs != before || common_setup.dev_mode != mode_before) {
    fuzz::invariant_failed("failed load changed the set");
  }
  return 0;
}
