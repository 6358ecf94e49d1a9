/*
 * Wraps ppoll so a wait ends at an absolute monotonic deadline, continues after signals, and
 * reports the clock as read once after waking.
 */
#include "modbus/fd_wait.h"

#include <poll.h>

#include <cerrno>

#include "modbus/byte_port.h"

namespace kvl {

timespec poll_timeout(long long now_us, long long deadline_us) {
  // A passed deadline gives a zero time-out. For example, 2500000 µs remaining becomes 2 s and
  // 500000000 ns.
  const long long rem = deadline_us > now_us ? deadline_us - now_us : 0;
  return timespec{static_cast<time_t>(rem / 1000000), static_cast<long>(rem % 1000000) * 1000};
}

fd_wake wait_fd(int fd, short events, long long now_us, long long deadline_us) {
  for (;;) {
    if (deadline_us <= now_us) return {0, 0, now_us};
    pollfd p{fd, events, 0};
    const timespec ts = poll_timeout(now_us, deadline_us);
    const int r = ::ppoll(&p, 1, &ts, nullptr);
    // errno is saved first because the clock read that follows could overwrite it.
    const int err = errno;
    now_us = monotonic_us();
    if (r < 0) {
      // After a signal the wait resumes with a time-out shortened by the fresh clock reading.
      if (err == EINTR) continue;
      return {0, err, now_us};
    }
    if (r > 0) return {p.revents, 0, now_us};
    // r == 0: the loop checks the deadline against the clock just read
  }
}

}  // namespace kvl
