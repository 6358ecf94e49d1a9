#!/bin/sh
# Installs what the build and the tests need (Debian 12), then configures and builds.
# Usage: scripts/setup.sh [build-folder [target...]]   install what is missing, configure, build
#                                                    (every target, or only the ones named)
#        scripts/setup.sh --packages                   only install what is missing
set -eu
cd "$(dirname "$0")/.."
BUILD="${1:-build}"
if [ $# -gt 0 ]; then shift; fi

# Build and tests: compiler, Qt, GoogleTest, Google Benchmark (and libmodbus, a foreign peer of
# the command-line tests and of a benchmark), fonts, the X server, window manager and tools of the desktop tests.
# The checks of scripts/test.sh: clang with its sanitizer and libFuzzer runtimes (fuzz drivers),
# llvm-symbolizer (their reports), clang-tidy (scripts/lint.sh).
PKGS="build-essential cmake pkg-config qt6-base-dev qt6-base-dev-tools libgl-dev libx11-dev \
libgtest-dev libgmock-dev libbenchmark-dev libmodbus-dev fonts-liberation xvfb xauth imagemagick \
openbox xdotool x11-utils clang libclang-rt-14-dev llvm clang-tidy qt6-charts-dev libqt6opengl6-dev poppler-utils"
MISSING=""
for p in $PKGS; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    MISSING="$MISSING $p"
  fi
done
if [ -n "$MISSING" ]; then
  echo "Installing:$MISSING"
  SUDO=""
  if [ "$(id -u)" != 0 ]; then SUDO="sudo"; fi
  $SUDO env DEBIAN_FRONTEND=noninteractive apt-get update -q
  # shellcheck disable=SC2086  # one word per package
  $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends $MISSING
fi
if [ "$BUILD" = "--packages" ]; then exit 0; fi

cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
if [ $# -gt 0 ]; then
  cmake --build "$BUILD" -j"$(nproc)" --target "$@"
else
  cmake --build "$BUILD" -j"$(nproc)"
fi
