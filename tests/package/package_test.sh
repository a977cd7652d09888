#!/usr/bin/env bash
# The Debian package as a user gets it: built by scripts/package, lintian reporting no error and
# no warning, the program hardened, installed onto this machine with apt-get, /usr/bin/fontpick
# run headless on the installed demo directory with known pixels in its capture, and purged,
# leaving none of the paths the package listed.
#   tests/package/package_test.sh
# Installs onto the running system, so it needs root and refuses (exit status 77, a skip) when
# a fontpick package is installed already: that one is not ours to replace or remove.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root"
fail() { echo "FAIL: $*" >&2; exit 1; }
skip() { echo "SKIP: $*"; exit 77; }

[ "$(id -u)" -eq 0 ] || skip "installing the package needs root"
status=$(dpkg-query -W -f='${db:Status-Abbrev}' fontpick 2>/dev/null || true)
case "$status" in
  "" | un*) ;;
  *) skip "a fontpick package is installed already ($(dpkg-query -W -f='${Version}' fontpick)); remove it first: apt-get purge fontpick" ;;
esac

scripts/package
version=$(dpkg-parsechangelog -l debian/changelog -S Version)
arch=$(dpkg-architecture -qDEB_HOST_ARCH)
deb=dist/fontpick_${version}_${arch}.deb
dbgsym=dist/fontpick-dbgsym_${version}_${arch}.deb

# Every tag fails, info and pedantic ones too: each is fixed or overridden with its reason.
lintian -I -E --pedantic --fail-on error,warning,info,pedantic "$deb" "$dbgsym" || fail "lintian"

work=$(mktemp -d)
installed=0
cleanup() {
  if [ "$installed" -eq 1 ]; then
    apt-get -o DPkg::Lock::Timeout=280 purge -y -q fontpick >/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

dpkg-deb -x "$deb" "$work/unpacked"
# Every program the package carries (control flow marking aside, see tests/install).
hardening-check --nocfprotection "$work"/unpacked/usr/bin/* || fail "hardening-check"

export DEBIAN_FRONTEND=noninteractive
installed=1
apt-get -o DPkg::Lock::Timeout=280 install -y -q --no-install-recommends "./$deb" \
  >"$work/apt.log" 2>&1 || { cat "$work/apt.log"; fail "apt-get install"; }
dpkg-query -W -f='${db:Status-Abbrev}' fontpick | grep -q '^ii' || fail "not installed"
[ "$(dpkg-query -W -f='${Version}' fontpick)" = "$version" ] || fail "another version installed"
dpkg -L fontpick >"$work/listed"
for f in /usr/bin/fontpick /usr/share/man/man1/fontpick.1.gz /usr/share/applications/fontpick.desktop \
  /usr/share/doc/fontpick/copyright /usr/share/fontpick/demo/font16; do
  grep -qxF "$f" "$work/listed" || fail "the package does not list $f"
done
python3 tests/install/exec_argv.py /usr/share/applications/fontpick.desktop >"$work/argv"
printf '%s\n' /usr/bin/fontpick --scale auto /usr/share/fontpick/demo | diff -u - "$work/argv" ||
  fail "the desktop entry starts something else"

# The dialog with the block sample previewed; the capture goes to the scratch directory.
cat >"$work/script.txt" <<SCRIPT
at 100 mouse 30 10 1
at 110 mouse 300 75
at 200 type glyphs-fe.fnt
at 300 capture $work/shot.png
at 400 key 1b
at 500 key 1b
SCRIPT
touch "$work/before"
(cd "$work" && FONTPICK_VIDEO=headless FONTPICK_SCRIPT=$work/script.txt /usr/bin/fontpick \
  /usr/share/fontpick/demo) >"$work/out" 2>&1 || fail "/usr/bin/fontpick: status $?: $(cat "$work/out")"
[ ! -s "$work/out" ] || fail "/usr/bin/fontpick wrote: $(cat "$work/out")"
written=$(find /usr/share/fontpick -newer "$work/before")
[ -z "$written" ] || fail "the run wrote into the installation: $written"
convert "$work/shot.png" -depth 8 rgb:"$work/shot.rgb"
python3 - "$work/shot.rgb" /usr/share/fontpick/demo/glyphs-fe.fnt <<'PY' || fail "the capture"
import sys
shot = open(sys.argv[1], "rb").read()
assert len(shot) == 640 * 480 * 3, "the capture is not 640 x 480"
def at(x, y):
    return shot[(y * 640 + x) * 3:(y * 640 + x) * 3 + 3].hex()
black, cyan, grey, light_red = "000000", "00aaaa", "aaaaaa", "ff5555"
known = [((1, 1), cyan), ((70, 18), cyan),  # "Открыть", lit when it was clicked
         ((75, 1), black), ((300, 5), black),  # "Сохранить" and the rest of the toolbar
         ((19, 59), grey), ((620, 59), grey), ((19, 460), grey), ((620, 460), grey),  # frame
         ((615, 62), light_red), ((560, 80), light_red), ((540, 62), black)]  # the disc
bad = ["%d,%d is %s, not %s" % (x, y, at(x, y), want) for (x, y), want in known if at(x, y) != want]
# The preview pane (440, 90), 170 x 300: the sample's glyph rows 1-8, columns 0-383, as three
# strips of 128 from (442, 92) in the first sixteen palette colours; black elsewhere.
vga = ["000000", "0000aa", "00aa00", "00aaaa", "aa0000", "aa00aa", "aa5500", "aaaaaa",
       "555555", "5555ff", "55ff55", "55ffff", "ff5555", "ff55ff", "ffff55", "ffffff"]
sample = open(sys.argv[2], "rb").read()
assert sample[0] == 0xFE and len(sample) == 5 + 32 + 512 * 9, "not the 512 x 9 block sample"
pixels = sample[37:]
ink = 0
for y in range(90, 390):
    for x in range(440, 610):
        u, v = x - 442, y - 92
        index = pixels[(1 + v % 8) * 512 + u + 128 * (v // 8)] if 0 <= u < 128 and 0 <= v < 24 else 0
        assert index < 16, "the sample uses colour %d" % index
        ink += index != 0
        if at(x, y) != vga[index]:
            bad.append("preview %d,%d is %s, not %s" % (x, y, at(x, y), vga[index]))
assert ink > 100, "the sample shows almost nothing"
if bad:
    sys.exit("%d pixels differ: %s" % (len(bad), "; ".join(bad[:10])))
PY

# Purged, every path it listed is gone, but for directories other packages own as well.
# dpkg -L begins with "/.", the root every package has.
grep -vxF /. "$work/listed" | while IFS= read -r p; do
  if [ -d "$p" ] && [ ! -L "$p" ]; then echo "d $p"; else echo "f $p"; fi
done >"$work/kinds"
apt-get -o DPkg::Lock::Timeout=280 purge -y -q fontpick >"$work/purge.log" 2>&1 ||
  { cat "$work/purge.log"; fail "apt-get purge"; }
installed=0
status=$(dpkg-query -W -f='${db:Status-Abbrev}' fontpick 2>/dev/null || true)
case "$status" in "" | un*) ;; *) fail "fontpick is still known to dpkg: $status" ;; esac
left=()
while read -r kind p; do
  [ -e "$p" ] || [ -L "$p" ] || continue
  if [ "$kind" = d ] && dpkg-query -S "$p" >/dev/null 2>&1; then continue; fi
  left+=("$p")
done <"$work/kinds"
[ ${#left[@]} -eq 0 ] || fail "left after the purge: ${left[*]}"
echo PASS
