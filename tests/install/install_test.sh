#!/usr/bin/env bash
# Installs the build into fresh temporary prefixes and runs the installed program from there:
# the layout, the install manifest (removing what it lists leaves no file), the icons, and the
# desktop entry, validated and started as a launcher starts it, for prefixes that need escaping.
#   install_test.sh BUILD_DIR SOURCE_DIR
# Exit status 77 (a skip) when desktop-file-validate or gio is not installed.
set -euo pipefail
build=$(realpath "$1")
source=$(realpath "$2")
here=$(dirname "$(realpath "$0")")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
for tool in desktop-file-validate gio; do
  if ! command -v $tool >/dev/null; then
    echo "SKIP: $tool is not installed (scripts/install-deps test)"
    exit 77
  fi
done
exec_argv() { python3 "$here/exec_argv.py" "$1"; }

# Everything but a backslash, which CMake takes for a directory separator.
prefix="$work/pre fix 100%f \$HOME \"q\" \`b\` 'a'"
cmake --install "$build" --prefix "$prefix" >"$work/install.log" || { cat "$work/install.log"; exit 1; }
cp "$build/install_manifest.txt" "$work/manifest"

# The manifest lists every installed file, and only those.
(cd "$prefix" && find . ! -type d | sed 's|^\.||' | sort) >"$work/installed"
while IFS= read -r f || [ -n "$f" ]; do printf '%s\n' "${f#"$prefix"}"; done <"$work/manifest" | sort >"$work/listed"
diff -u "$work/listed" "$work/installed" || fail "the install manifest and the installed files differ"

# The demo directory has exactly the layout of the build's.
demo=$prefix/share/fontpick/demo
(cd "$build/demo" && find . -type f | sort) >"$work/want"
(cd "$demo" && find . -type f | sort) >"$work/got"
diff -u "$work/want" "$work/got" || fail "the installed demo directory differs from build/demo"
while read -r f; do cmp -s "$build/demo/$f" "$demo/$f" || fail "$f differs"; done <"$work/want"
for f in bin/fontpick bin/fontpick-make share/man/man1/fontpick.1 share/man/man1/fontpick-make.1 share/doc/fontpick/LICENSE \
  share/doc/fontpick/fonts-copyright share/doc/fontpick/fonts-copyright.fonts.gz \
  share/applications/fontpick.desktop share/metainfo/org.example.fontpick.metainfo.xml \
  share/icons/hicolor/48x48/apps/fontpick.png \
  share/icons/hicolor/scalable/apps/fontpick.svg; do
  [ -s "$prefix/$f" ] || fail "$f is not installed"
done
grep -q "Terminus Font" <(zcat "$prefix/share/doc/fontpick/fonts-copyright.fonts.gz") ||
  fail "the fonts' notices do not name Terminus Font"

# The icon: a 48 x 48 PNG (width and height in its IHDR chunk), and the SVG draws the same
# pixels (its squares filled in by hand: the renderers ImageMagick has may smooth the edges).
icons=$prefix/share/icons/hicolor
size=$(od -An -tu1 -j16 -N8 "$icons/48x48/apps/fontpick.png" | tr -s ' ')
[ "$size" = " 0 0 0 48 0 0 0 48" ] || fail "the icon is not 48 x 48 ($size)"
convert "$icons/48x48/apps/fontpick.png" -depth 8 rgba:"$work/icon.rgba"
python3 - "$icons/scalable/apps/fontpick.svg" "$work/icon.rgba" <<'PY' || fail "the SVG icon"
import sys, xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
ns = "{http://www.w3.org/2000/svg}"
assert root.tag == ns + "svg" and root.get("viewBox") == "0 0 48 48", root.attrib
drawn = bytearray(48 * 48 * 4)
for r in root:
    assert r.tag == ns + "rect", r.tag
    x, y, w, h = (int(r.get(k)) for k in ("x", "y", "width", "height"))
    rgb = bytes.fromhex(r.get("fill")[1:]) + b"\xff"
    for yy in range(y, y + h):
        for xx in range(x, x + w):
            drawn[(yy * 48 + xx) * 4:(yy * 48 + xx + 1) * 4] = rgb
png = open(sys.argv[2], "rb").read()
# Transparent pixels compare by their alpha only.
for i in range(48 * 48):
    a, b = png[i * 4:i * 4 + 4], bytes(drawn[i * 4:i * 4 + 4])
    if a != b and not (a[3] == 0 and b[3] == 0):
        sys.exit("pixel %d,%d: PNG %s, SVG %s" % (i % 48, i // 48, a.hex(), b.hex()))
PY

# The entry: valid, the icon by its theme name, and the Exec line starting the installed program
# in the demo directory whatever the prefix holds.
entry=$prefix/share/applications/fontpick.desktop
desktop-file-validate "$entry" || fail "desktop-file-validate"
grep -qx 'Icon=fontpick' "$entry" || fail "Icon: $(grep '^Icon=' "$entry")"
grep -q '^Keywords=.' "$entry" || fail "no Keywords"
printf '%s\n' "$prefix/bin/fontpick" --scale auto "$demo" >"$work/argv.want"
exec_argv "$entry" >"$work/argv.got" || fail "the Exec line does not parse"
diff -u "$work/argv.want" "$work/argv.got" || fail "the Exec line starts something else"
[ "$("$prefix/bin/fontpick" --version)" = "fontpick 1.0.0" ] || fail "--version"
# The installed fontpick-make turns the console font into the sample the build made.
"$prefix/bin/fontpick-make" /usr/share/consolefonts/Uni2-VGA8.psf.gz -o "$work/vga8.fnt" ||
  fail "the installed fontpick-make: status $?"
cmp -s "$work/vga8.fnt" "$demo/fonts/glyphs-fe.fnt" || fail "fontpick-make's image differs"

# The installed program, started from elsewhere with the Exec line's arguments; the capture goes
# outside the installation.
cat >"$work/script.txt" <<SCRIPT
at 100 mouse 30 10 1
at 110 mouse 300 75
at 200 type glyphs8.bmp
at 300 capture $work/shot.png
at 400 key 1b
at 500 key 1b
SCRIPT
mkdir "$work/elsewhere"
mapfile -t argv <"$work/argv.got"
(cd "$work/elsewhere" && FONTPICK_VIDEO=headless FONTPICK_SCRIPT=$work/script.txt "${argv[@]}") \
  >"$work/out" 2>&1 || fail "the installed program: status $?: $(cat "$work/out")"
[ ! -s "$work/out" ] || fail "the installed program wrote: $(cat "$work/out")"
# The same frame as the build's own program shows inside build/demo.
cp -r "$build/demo" "$work/reference"
sed "s|capture .*|capture $work/reference.png|" "$work/script.txt" >"$work/reference.txt"
(cd "$work/reference" && FONTPICK_VIDEO=headless FONTPICK_SCRIPT=$work/reference.txt "$build/fontpick")
cmp -s "$work/shot.png" "$work/reference.png" || fail "the installed program's frame differs"

# Removed by its manifest, as the README says, the installation leaves no file behind.
xargs -d '\n' rm -f -- <"$work/manifest"
left=$(find "$prefix" ! -type d)
[ -z "$left" ] || fail "left after removing the manifest's files: $left"

# Installed at the configured prefix, the entry is the one written when configuring.
DESTDIR=$work/stage cmake --install "$build" >"$work/stage.log" || { cat "$work/stage.log"; exit 1; }
configured=$(sed -n 's/^CMAKE_INSTALL_PREFIX:PATH=//p' "$build/CMakeCache.txt")
cmp -s "$build/docs/fontpick.desktop" "$work/stage$configured/share/applications/fontpick.desktop" ||
  fail "the entry installed at the configured prefix is not the configured one"
grep -qxF "$configured/share/applications/fontpick.desktop" "$build/install_manifest.txt" ||
  fail "the manifest does not list the entry"

# The Exec escaping for each prefix, written as configuring writes it: validated, read by the
# rules, and started by gio's launcher (for the prefixes it can start: GLib looks the program
# up before it undoes %%) with a stand-in program that records its arguments.
cat >"$work/stand-in" <<'SH'
#!/bin/sh
printf '%s\n' "$0" "$@" >"$FONTPICK_ARGV_OUT.tmp" && mv "$FONTPICK_ARGV_OUT.tmp" "$FONTPICK_ARGV_OUT"
SH
chmod +x "$work/stand-in"
cat >"$work/write_entry.cmake" <<CMAKE
include([==[$source/docs/desktop_entry.cmake]==])
fontpick_write_desktop_entry("\${TEMPLATE}" "\${OUT}" "\${PREFIX}" bin share)
CMAKE
n=0
while IFS= read -r name; do
  n=$((n + 1))
  p="$work/table/$n/$name"
  cmake -DTEMPLATE="$source/docs/fontpick.desktop.in" -DOUT="$work/table/$n.desktop" \
    -DPREFIX="$p" -P "$work/write_entry.cmake" >"$work/table.log" 2>&1 ||
    { cat "$work/table.log"; fail "$name: cmake"; }
  desktop-file-validate "$work/table/$n.desktop" || fail "$name: desktop-file-validate"
  printf '%s\n' "$p/bin/fontpick" --scale auto "$p/share/fontpick/demo" >"$work/argv.want"
  exec_argv "$work/table/$n.desktop" >"$work/argv.got" || fail "$name: the Exec line does not parse"
  diff -u "$work/argv.want" "$work/argv.got" || fail "$name: the Exec line starts something else"
  case "$name" in *%*) continue ;; esac
  mkdir -p "$p/bin"
  cp "$work/stand-in" "$p/bin/fontpick"
  rm -f "$work/launched"
  FONTPICK_ARGV_OUT=$work/launched gio launch "$work/table/$n.desktop" || fail "$name: gio launch"
  for _ in $(seq 100); do [ -e "$work/launched" ] && break; sleep 0.1; done
  diff -u "$work/argv.want" "$work/launched" || fail "$name: gio started something else"
done <<'TABLE'
plain
with two  spaces
100%
%f %U %%
$HOME and ${HOME}
say "hi"
`id`
back\slash\\ and \$ and \"
all %$"`\ and 'single' (and) ;|&<>*?#~
TABLE
echo PASS
