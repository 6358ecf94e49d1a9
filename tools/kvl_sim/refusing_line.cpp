// A serial line that keeps its first settings and refuses every later one, as some network
// serial bridges and pseudo-terminals do. Loaded into a program with
//
//   LD_PRELOAD=<build>/tools/kvl_sim/libkvl_refusing_line.so korvalis8
//
// the first tcsetattr (or ioctl TCSETS, TCSETSW, TCSETSF) on each terminal device is applied
// without parity (PARENB, PARODD, CMSPAR and INPCK cleared) and with 8 data bits; every later
// one fails with EINVAL and changes nothing. Reading the settings is left alone.
// kvl_refusing_line_refusals() tells how many settings were refused so far.
#include <asm/ioctls.h>
#include <dlfcn.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <mutex>

namespace {

constexpr tcflag_t kDroppedCflag = PARENB | PARODD | CMSPAR | CSIZE;
constexpr tcflag_t kDroppedIflag = INPCK;
// The kernel's own termios (asm/termbits.h): four flag words, the line discipline, 19 control
// characters. ioctl TCSETS* takes this, not the C library's larger struct.
constexpr std::size_t kKernelTermiosSize = 4 * sizeof(tcflag_t) + 1 + 19;

std::mutex mu;
dev_t devices_set[64];
std::size_t devices_count = 0;
std::atomic<int> refusals{0};

// True the first time a terminal device is set; later calls for it are refused.
bool first_setting(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode)) return true;
  std::lock_guard<std::mutex> l(mu);
  for (std::size_t i = 0; i < devices_count; ++i)
    if (devices_set[i] == st.st_rdev) return false;
  if (devices_count < sizeof devices_set / sizeof devices_set[0]) devices_set[devices_count++] = st.st_rdev;
  return true;
}

int refuse() {
  refusals.fetch_add(1);
  errno = EINVAL;
  return -1;
}

template <typename F>
F next_symbol(const char* name) {
  return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" {

int kvl_refusing_line_refusals() { return refusals.load(); }

int tcsetattr(int fd, int optional_actions, const struct termios* t) noexcept {
  using real_t = int (*)(int, int, const struct termios*);
  static const real_t real = next_symbol<real_t>("tcsetattr");
  if (t == nullptr || !::isatty(fd)) return real(fd, optional_actions, t);
  if (!first_setting(fd)) return refuse();
  struct termios kept = *t;
  kept.c_cflag = (kept.c_cflag & ~kDroppedCflag) | CS8;
  kept.c_iflag &= ~kDroppedIflag;
  return real(fd, optional_actions, &kept);
}

int ioctl(int fd, unsigned long request, ...) {
  va_list ap;
  va_start(ap, request);
  void* arg = va_arg(ap, void*);
  va_end(ap);
  using real_t = int (*)(int, unsigned long, ...);
  static const real_t real = next_symbol<real_t>("ioctl");
  if ((request != TCSETS && request != TCSETSW && request != TCSETSF) || arg == nullptr || !::isatty(fd))
    return real(fd, request, arg);
  if (!first_setting(fd)) return refuse();
  unsigned char kept[kKernelTermiosSize];
  std::memcpy(kept, arg, sizeof kept);
  tcflag_t flags[4];
  std::memcpy(flags, kept, sizeof flags);
  flags[0] &= ~kDroppedIflag;
  flags[2] = (flags[2] & ~kDroppedCflag) | CS8;
  std::memcpy(kept, flags, sizeof flags);
  return real(fd, request, kept);
}

}  // extern "C"
