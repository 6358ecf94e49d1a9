#!/bin/sh
# Runs clang-tidy (checks in .clang-tidy) over the sources of src/ and tools/, with the compile
# commands of a configured build folder (configured here when it has none yet; nothing is built).
# Fails when clang-tidy reports anything.
# Usage: scripts/lint.sh [build-folder]
set -eu
cd "$(dirname "$0")/.."
BUILD="${1:-build}"
TIDY="$(command -v clang-tidy-14 || command -v clang-tidy || true)"
if [ -z "$TIDY" ]; then
  echo "clang-tidy not found (Debian package clang-tidy; scripts/setup.sh installs it)" >&2
  exit 2
fi
if [ ! -f "$BUILD/compile_commands.json" ]; then
  cmake -S . -B "$BUILD" >/dev/null
fi
SRC="$(pwd)"
# The translation units of src/ and tools/ in the compile commands (moc output excluded).
FILES="$(sed -n 's/^ *"file": "\(.*\)",\{0,1\}$/\1/p' "$BUILD/compile_commands.json" |
  grep -E "^$SRC/(src|tools)/.*\.cpp$" | sort -u)"
echo "clang-tidy: $(echo "$FILES" | wc -l) files, $(nproc) at a time"
OUT="$(mktemp)"
trap 'rm -f "$OUT"' EXIT
STATUS=0
echo "$FILES" | xargs -P "$(nproc)" -n 1 "$TIDY" -p "$BUILD" --quiet >"$OUT" 2>&1 || STATUS=$?
# Counts of the warnings hidden in system headers are no findings.
grep -v -E '^[0-9]+ warnings? (and [0-9]+ errors? )?generated\.$' "$OUT" || true
if [ "$STATUS" != 0 ]; then
  echo "clang-tidy: findings above" >&2
  exit 1
fi
echo "clang-tidy: no findings"
