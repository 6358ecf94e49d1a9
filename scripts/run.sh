#!/bin/sh
# Installs what is missing, builds the program and the simulator (nothing else: the tests are built
# by scripts/test.sh, in the same folder), and starts the program.
#
# Unless a serial adapter is plugged in (/dev/ttyUSB*, /dev/ttyACM*, /dev/serial/by-id/*), a
# simulated bus of three transmitters runs beside the program, linked as a port of the program's
# work folder (COM9, or the next number no link uses); one line says which port and addresses to
# pick. The simulator ends with the program (also on Ctrl+C or TERM) and removes its link.
#
# Usage: scripts/run.sh [--no-demo | --demo]
#   --no-demo   start without the simulated bus
#   --demo      start it even though a serial adapter is plugged in
#
# Without a display (neither DISPLAY nor WAYLAND_DISPLAY set) the window could not be seen: the
# script says so and ends with status 2 before building anything. KVL_HEADLESS=1 runs the program
# on a virtual screen (xvfb-run) instead, as for a check over ssh.
#
# For the tests of this script:
#   KVL_RUN_SKIP_BUILD=1   no package check, configure or build
#   KVL_BUILD_DIR=DIR      the build folder (default: build, below the source folder)
#   KVL_PROGRAM=PATH       started instead of DIR/src/ui/korvalis8
# The exit status is the program's.
set -eu
cd "$(dirname "$0")/.."
BUILD="${KVL_BUILD_DIR:-build}"
PROGRAM="${KVL_PROGRAM:-$BUILD/src/ui/korvalis8}"
SIMULATOR="$BUILD/tools/kvl_sim/kvl_simulator"

DEMO=auto
for arg in "$@"; do
  case "$arg" in
    --no-demo) DEMO=no ;;
    --demo) DEMO=yes ;;
    *)
      echo "usage: scripts/run.sh [--no-demo | --demo]" >&2
      exit 2
      ;;
  esac
done

HEADLESS=""
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  if [ "${KVL_HEADLESS:-}" != 1 ]; then
    echo "No display (neither DISPLAY nor WAYLAND_DISPLAY is set), so the window could not be seen." >&2
    echo "Start scripts/run.sh from a desktop session (or over ssh -X), or run the program on a" >&2
    echo "virtual screen with: KVL_HEADLESS=1 scripts/run.sh" >&2
    exit 2
  fi
  HEADLESS=1
fi

if [ "${KVL_RUN_SKIP_BUILD:-}" != 1 ]; then
  scripts/setup.sh "$BUILD" korvalis8 kvl_simulator
fi

# The first serial adapter plugged in, if any.
adapter() {
  for dev in /dev/ttyUSB* /dev/ttyACM* /dev/serial/by-id/*; do
    if [ -e "$dev" ]; then
      echo "$dev"
      return
    fi
  done
}

# The program's work folder: its per-user configuration folder.
WORKDIR="${XDG_CONFIG_HOME:-$HOME/.config}/Halvorn/Korvalis8"

# A port number from 9 up whose link in the work folder is free: no entry, or a stale link to a
# pseudo-terminal that is gone (left by a simulator that was killed).
free_port() {
  n=9
  while [ "$n" -le 256 ]; do
    link="$WORKDIR/ports/COM$n"
    if [ ! -e "$link" ] && [ ! -L "$link" ]; then break; fi
    if [ -L "$link" ] && [ ! -e "$link" ]; then
      case "$(readlink "$link")" in /dev/pts/*) break ;; esac
    fi
    n=$((n + 1))
  done
  echo "$n"
}

SIM_PID=""
PROGRAM_PID=""
SCRATCH=""
# Called by the traps below only.
# shellcheck disable=SC2317
cleanup() {
  if [ -n "$PROGRAM_PID" ]; then
    # Under xvfb-run: the program and the X server first, so xvfb-run ends by itself.
    pkill -TERM -P "$PROGRAM_PID" 2>/dev/null || true
    kill "$PROGRAM_PID" 2>/dev/null || true
    wait "$PROGRAM_PID" 2>/dev/null || true
  fi
  if [ -n "$SIM_PID" ]; then
    kill "$SIM_PID" 2>/dev/null || true
    wait "$SIM_PID" 2>/dev/null || true
  fi
  if [ -n "$SCRATCH" ]; then rm -rf "$SCRATCH"; fi
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

if [ "$DEMO" = auto ]; then
  found="$(adapter)"
  if [ -n "$found" ]; then
    echo "Serial adapter found ($found): no demo bus (scripts/run.sh --demo to add one)."
    DEMO=no
  else
    DEMO=yes
  fi
fi

if [ "$DEMO" = yes ]; then
  if [ ! -x "$SIMULATOR" ]; then
    echo "No simulator at $SIMULATOR: build it, or start with scripts/run.sh --no-demo" >&2
    exit 1
  fi
  COM="$(free_port)"
  if [ "$COM" -gt 256 ]; then
    echo "Every port link in $WORKDIR/ports is taken: start with scripts/run.sh --no-demo" >&2
    exit 1
  fi
  SCRATCH="$(mktemp -d)"
  # A temperature (Pt100 3-wire, 0 .. 150 degC, alarms at 5 and 120 degC), a pressure
  # (4 .. 20 mA shown as 0.00 .. 10.00 bar) and a DC voltage (0 .. 1000 V, voltage output).
  # Parameter register 1000 + n holds parameter n: 97/98 temperature range, 99 sensor, 80/81
  # display range, 82 decimals, 109..112 alarm limits, 115..118 unit text.
  "$SIMULATOR" --workdir "$WORKDIR" --com "$COM" \
    --device "addr=1,model=VAQ21,serial=24031517,tag=TT-101,text=Kesselvorlauf,output=current,input=480" \
    --exec "set 1 1097 0 150 10" --exec "set 1 1109 5 120 0 140" \
    --device "addr=5,model=QOR20,serial=24052203,tag=PT-205,text=Druck%20Heizkreis%202,input=250" \
    --exec "set 5 1080 0 1000 2" --exec "set 5 1109 50 600 30 800" \
    --exec "set 5 1115 24930 8306 8224 8224" \
    --device "addr=12,model=KYR-DX,serial=24110412,tag=ET-312,text=DC-Zwischenkreis%20Umrichter%203,output=voltage,input=690" \
    --exec "set 12 1080 0 1000 0" --exec "set 12 1109 600 750 500 800" \
    --exec "set 12 1115 8278 8224 8224 8224" \
    >"$SCRATCH/simulator.out" &
  SIM_PID=$!
  waited=0
  until grep -q '^READY' "$SCRATCH/simulator.out" 2>/dev/null; do
    if ! kill -0 "$SIM_PID" 2>/dev/null || [ "$waited" -ge 300 ]; then
      echo "The simulator did not start: start with scripts/run.sh --no-demo" >&2
      exit 1
    fi
    sleep 0.1
    waited=$((waited + 1))
  done
  if [ -L "$WORKDIR/ports/COM$COM" ]; then
    echo "Demo bus on COM$COM: VAQ21 at address 1, QOR20 at 5, KYR-DX at 12 (scripts/run.sh --no-demo to start without it)"
  else
    echo "The demo bus could not be linked as $WORKDIR/ports/COM$COM: starting without it." >&2
    kill "$SIM_PID" 2>/dev/null || true
    wait "$SIM_PID" 2>/dev/null || true
    SIM_PID=""
  fi
fi

if [ -n "$HEADLESS" ]; then
  echo "No display: running the program on a virtual screen (xvfb-run), where it cannot be seen."
  xvfb-run -a -s "-screen 0 1280x900x24" "$PROGRAM" &
else
  "$PROGRAM" &
fi
PROGRAM_PID=$!
status=0
wait "$PROGRAM_PID" || status=$?
PROGRAM_PID=""
exit "$status"
