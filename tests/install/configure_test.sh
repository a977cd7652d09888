#!/usr/bin/env bash
# What a configure needs: without GoogleTest and Google Benchmark it configures the program
# alone; without the console fonts it stops, naming the package.
#   configure_test.sh SOURCE_DIR
set -euo pipefail
source=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake -S "$source" -B "$work/plain" -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON \
  -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON >"$work/plain.log" 2>&1 ||
  { cat "$work/plain.log"; fail "a configure without the test libraries failed"; }
grep -q '^FONTPICK_TESTS:BOOL=OFF$' "$work/plain/CMakeCache.txt" || fail "tests are on"
grep -q '^FONTPICK_BENCH:BOOL=OFF$' "$work/plain/CMakeCache.txt" || fail "benchmarks are on"

if cmake -S "$source" -B "$work/nofonts" -DFONTPICK_CONSOLEFONTS="$work/none" \
  >"$work/nofonts.log" 2>&1; then
  fail "a configure without the console fonts succeeded"
fi
grep -q "console-setup-linux" "$work/nofonts.log" || { cat "$work/nofonts.log"; fail "no package named"; }
echo PASS
