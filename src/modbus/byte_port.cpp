/*
 * Supplies the monotonic microsecond clock used for every port deadline, and readable names for
 * the port_fault values.
 */
#include "modbus/byte_port.h"

#include <time.h>

namespace kvl {

// CLOCK_MONOTONIC does not jump when the wall clock is set; nanoseconds are truncated to whole
// microseconds.
long long monotonic_us() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<long long>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

const char* port_fault_name(port_fault f) {
  switch (f) {
    case port_fault::none:
      return "none";
    case port_fault::no_device:
      return "no_device";
    case port_fault::permission:
      return "permission";
    case port_fault::busy:
      return "busy";
    case port_fault::not_a_terminal:
      return "not_a_terminal";
    case port_fault::settings:
      return "settings";
    case port_fault::other:
      return "other";
    case port_fault::unknown_host:
      return "unknown_host";
    case port_fault::refused:
      return "refused";
    case port_fault::unreachable:
      return "unreachable";
  }
  // A value outside the enum is named "other".
  return "other";
}

}  // namespace kvl
