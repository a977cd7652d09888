#!/usr/bin/env bash
# What a configure needs: without GoogleTest and Google Benchmark it configures the program
# alone; without the console fonts it stops, naming the package. Configured as Debian's
# package build configures (CMAKE_BUILD_TYPE=None, no tests), it builds only the shipped
# programs and the tools that make their data, every source compiled with the stack protector
# and stack clash protection; a Debug build is hardened the same way.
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
for type in None Debug; do
  cmake -S "$source" -B "$work/$type" -DCMAKE_BUILD_TYPE=$type -DFONTPICK_TESTS=OFF \
    -DFONTPICK_BENCH=OFF >"$work/$type.log" 2>&1 || { cat "$work/$type.log"; fail "configure $type"; }
  python3 - "$work/$type" <<'PY' || fail "the $type build"
import json, os, re, sys
build = sys.argv[1]
commands = json.load(open(os.path.join(build, "compile_commands.json")))
unhardened = [c["file"] for c in commands
              if not {"-fstack-protector-strong", "-fstack-clash-protection"} <= set(c["command"].split())]
assert commands and not unhardened, "%d of %d compile commands unhardened: %s" % (
    len(unhardened), len(commands), unhardened[:3])
# The executables the build makes: the two shipped programs and the build-time tools.
made = set()
for root, _, files in os.walk(build):
    for f in files:
        if f == "link.txt":
            m = re.search(r" -o (\S+)", open(os.path.join(root, f)).read())
            if m and not m.group(1).endswith(".a"):
                made.add(os.path.basename(m.group(1)))
want = {"fontpick", "fontpick-make", "make_builtin_glyphs", "make_font16", "make_font_samples",
        "make_icon"}
assert made == want, "builds %s, wanted %s" % (sorted(made), sorted(want))
PY
done
echo PASS
