// The settings payload (apply_settings_payload), as read from "Korvalis_8.cfg". The input is the
// payload in UTF-8 (so characters above U+00FF occur as well).
#include "fuzz_common.h"
#include "storage/settings.h"

using namespace kvl;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::quiet_setup();
  const QString payload = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  t_common_setup setup;
  apply_settings_payload(payload, setup);

  // What was taken over is written and read back unchanged.
  t_common_setup again;
  apply_settings_payload(settings_payload(setup), again);
  if (again.com_num != setup.com_num || again.mod_addr != setup.mod_addr || again.dev_mode != setup.dev_mode ||
      again.aout_mode != setup.aout_mode || again.pass_1 != setup.pass_1 || again.pass_2 != setup.pass_2)
    fuzz::invariant_failed("settings round trip");
  return 0;
}
