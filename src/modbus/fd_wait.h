#pragma once
// Waiting on a file descriptor for the byte ports over one (the serial line, the TCP connection).
#include <time.h>

namespace kvl {

// The ppoll time-out from now_us to deadline_us (zero once the deadline has passed).
timespec poll_timeout(long long now_us, long long deadline_us);

// How a wait on a descriptor ended.
struct fd_wake {
  short revents = 0;  // what the descriptor reported; 0 when the deadline came first
  int err = 0;  // the system's error number when the wait itself failed
  long long at_us = 0;  // the clock as read once after the wake-up
};

// Waits until `fd` reports one of `events` (or a hang-up or error) or the clock reaches
// deadline_us, measured from now_us. A signal does not end the wait.
fd_wake wait_fd(int fd, short events, long long now_us, long long deadline_us);

}  // namespace kvl
