#!/bin/sh
# scripts/run.sh as a user starts it, in a private home folder, with the build step skipped and a
# stand-in for the program: a script that, while it runs, looks at the ports folder of the work
# folder and scans the bus through the demo link with korvalis8-cli.
# Usage: run_script_test.sh CASE SOURCE_DIR BUILD_DIR CLI
#   demo        the demo bus answers with its three devices on a free port; afterwards the
#               simulator is gone, its link removed, and a link of the user's left alone
#   terminated  run.sh ended by TERM while the program runs: program and simulator end, link gone
#   no-demo     --no-demo: no simulator, no link
#   no-display  neither DISPLAY nor WAYLAND_DISPLAY: a message naming KVL_HEADLESS, status 2,
#               the program is not started
set -eu
CASE="$1"
SRC="$2"
BUILD="$3"
CLI="$4"

T="$(mktemp -d)"
# A simulator left by a failing run.sh does not outlive the test.
cleanup() {
  if [ -f "$T/simulators.txt" ]; then
    while read -r p; do kill "$p" 2>/dev/null || true; done <"$T/simulators.txt"
  fi
  rm -rf "$T"
}
trap cleanup EXIT
WORK="$T/config/Halvorn/Korvalis8"
fail() {
  echo "FAIL: $*"
  for f in "$T"/*.txt; do
    if [ -f "$f" ]; then
      echo "---- $(basename "$f")"
      cat "$f"
    fi
  done
  exit 1
}

# The stand-in program. It writes what it saw to $T/ports.txt, the simulators serving the linked
# line to $T/simulators.txt, the simulators started by run.sh (its parent) to $T/children.txt
# and the scan to $T/scan.txt. With KVL_TEST_WAIT=1 it stays until it is ended.
cat >"$T/program.sh" <<EOF
#!/bin/sh
ls "$WORK/ports" >"$T/ports.txt" 2>/dev/null || true
pgrep -P "\$PPID" kvl_simulator >"$T/children.txt" || true
if [ -L "$WORK/ports/COM10" ]; then
  pty="\$(readlink "$WORK/ports/COM10")"
  for fd in /proc/[0-9]*/fd/*; do
    if [ "\$(readlink "\$fd" 2>/dev/null)" = "\$pty" ]; then echo "\$fd" | cut -d/ -f3; fi
  done | sort -u >"$T/simulators.txt"
  "$CLI" scan --port COM10 --to 12 --pause 0 >"$T/scan.txt" 2>&1
fi
if [ "\${KVL_TEST_WAIT:-}" = 1 ]; then
  touch "$T/waiting"
  sleep 600
fi
EOF
chmod +x "$T/program.sh"

# A serial adapter on this machine would turn the demo off by itself.
DEMO_ARG=""
for dev in /dev/ttyUSB* /dev/ttyACM* /dev/serial/by-id/*; do
  if [ -e "$dev" ]; then DEMO_ARG="--demo"; fi
done

run() {
  env HOME="$T/home" XDG_CONFIG_HOME="$T/config" KVL_RUN_SKIP_BUILD=1 KVL_BUILD_DIR="$BUILD" \
    KVL_PROGRAM="$T/program.sh" "$@" >"$T/out.txt" 2>"$T/err.txt"
}

case "$CASE" in
  demo)
    # COM9 is a link of the user's (an adapter that is not plugged in): the demo takes COM10.
    mkdir -p "$T/home" "$WORK/ports"
    ln -s /dev/serial/by-id/usb-not-plugged-in "$WORK/ports/COM9"
    status=0
    run DISPLAY=:99 "$SRC/scripts/run.sh" ${DEMO_ARG:+"$DEMO_ARG"} || status=$?
    [ "$status" = 0 ] || fail "run.sh ended with status $status"
    grep -q "^Demo bus on COM10: VAQ21 at address 1, QOR20 at 5, KYR-DX at 12 " "$T/out.txt" ||
      fail "no line naming the demo port and addresses"
    [ "$(cat "$T/ports.txt")" = "$(printf 'COM10\nCOM9')" ] || fail "ports while the program ran"
    grep -Eq '^1 +VAQ21 +24031517 +TT-101$' "$T/scan.txt" || fail "VAQ21 at address 1 did not answer"
    grep -Eq '^5 +QOR20 +24052203 +PT-205$' "$T/scan.txt" || fail "QOR20 at address 5 did not answer"
    grep -Eq '^12 +KYR-DX +24110412 +ET-312$' "$T/scan.txt" || fail "KYR-DX at address 12 did not answer"
    [ -s "$T/simulators.txt" ] || fail "no process served the demo line"
    while read -r pid; do
      if kill -0 "$pid" 2>/dev/null; then fail "process $pid of the demo line still runs"; fi
    done <"$T/simulators.txt"
    if [ -e "$WORK/ports/COM10" ] || [ -L "$WORK/ports/COM10" ]; then fail "the demo link is still there"; fi
    [ "$(readlink "$WORK/ports/COM9")" = /dev/serial/by-id/usb-not-plugged-in ] || fail "the user's link changed"
    ;;
  terminated)
    mkdir -p "$T/home" "$WORK/ports"
    ln -s /dev/serial/by-id/usb-not-plugged-in "$WORK/ports/COM9"
    env HOME="$T/home" XDG_CONFIG_HOME="$T/config" KVL_RUN_SKIP_BUILD=1 KVL_BUILD_DIR="$BUILD" \
      KVL_PROGRAM="$T/program.sh" KVL_TEST_WAIT=1 DISPLAY=:99 "$SRC/scripts/run.sh" ${DEMO_ARG:+"$DEMO_ARG"} >"$T/out.txt" 2>"$T/err.txt" &
    pid=$!
    waited=0
    until [ -e "$T/waiting" ]; do
      kill -0 "$pid" 2>/dev/null || fail "run.sh ended before the program was up"
      [ "$waited" -lt 600 ] || fail "the program did not come up"
      sleep 0.1
      waited=$((waited + 1))
    done
    grep -Eq '^12 +KYR-DX ' "$T/scan.txt" || fail "the demo bus did not answer"
    stand_in="$(pgrep -P "$pid" -f "$T/program.sh")" || fail "no program under run.sh"
    kill -TERM "$pid"
    status=0
    wait "$pid" || status=$?
    [ "$status" = 143 ] || fail "run.sh ended with status $status after TERM"
    ! kill -0 "$stand_in" 2>/dev/null || fail "the program still runs"
    while read -r p; do
      if kill -0 "$p" 2>/dev/null; then fail "process $p of the demo line still runs"; fi
    done <"$T/simulators.txt"
    [ ! -L "$WORK/ports/COM10" ] || fail "the demo link is still there"
    ;;
  no-demo)
    mkdir -p "$T/home"
    status=0
    run DISPLAY=:99 "$SRC/scripts/run.sh" --no-demo || status=$?
    [ "$status" = 0 ] || fail "run.sh ended with status $status"
    [ -f "$T/children.txt" ] || fail "the program was not started"
    [ ! -s "$T/children.txt" ] || fail "a simulator ran beside the program"
    [ ! -s "$T/ports.txt" ] || fail "a port was linked"
    ! grep -q "Demo bus" "$T/out.txt" || fail "a demo bus was announced"
    ;;
  no-display)
    mkdir -p "$T/home"
    status=0
    run env -u DISPLAY -u WAYLAND_DISPLAY -u KVL_HEADLESS "$SRC/scripts/run.sh" || status=$?
    [ "$status" = 2 ] || fail "run.sh ended with status $status, not 2"
    grep -q "No display" "$T/err.txt" || fail "no message about the display"
    grep -q "KVL_HEADLESS=1 scripts/run.sh" "$T/err.txt" || fail "the message does not say how to run it headless"
    [ ! -e "$T/children.txt" ] || fail "the program was started"
    [ ! -d "$WORK/ports" ] || fail "a port folder was made"
    ;;
  *)
    fail "unknown case $CASE"
    ;;
esac
echo "ok: $CASE"
