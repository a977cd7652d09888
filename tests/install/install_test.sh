#!/usr/bin/env bash
# Installs the build into a fresh temporary prefix and runs the installed program from there.
#   install_test.sh BUILD_DIR
# Exit status 77 (a skip) when desktop-file-validate is not installed.
set -euo pipefail
build=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >"$work/install.log" || { cat "$work/install.log"; exit 1; }

# The demo directory has exactly the layout of the build's.
demo=$prefix/share/fontpick/demo
(cd "$build/demo" && find . -type f | sort) >"$work/want"
(cd "$demo" && find . -type f | sort) >"$work/got"
diff -u "$work/want" "$work/got" || fail "the installed demo directory differs from build/demo"
while read -r f; do cmp -s "$build/demo/$f" "$demo/$f" || fail "$f differs"; done <"$work/want"
for f in bin/fontpick bin/fontpick-make share/man/man1/fontpick.1 share/man/man1/fontpick-make.1 \
  share/fontpick/LICENSE \
  share/fontpick/fonts-copyright share/fontpick/fonts-copyright.fonts.gz \
  share/applications/fontpick.desktop share/icons/hicolor/48x48/apps/fontpick.png; do
  [ -s "$prefix/$f" ] || fail "$f is not installed"
done
grep -q "Terminus Font" <(zcat "$prefix/share/fontpick/fonts-copyright.fonts.gz") ||
  fail "the fonts' notices do not name Terminus Font"
# The icon: a 48 x 48 PNG (width and height in its IHDR chunk).
size=$(od -An -tu1 -j16 -N8 "$prefix/share/icons/hicolor/48x48/apps/fontpick.png" | tr -s ' ')
[ "$size" = " 0 0 0 48 0 0 0 48" ] || fail "the icon is not 48 x 48 ($size)"

# The installed program, started from elsewhere the way the desktop entry starts it.
entry=$prefix/share/applications/fontpick.desktop
exec_line=$(sed -n 's/^Exec=//p' "$entry")
[ "$exec_line" = "\"$prefix/bin/fontpick\" --scale auto \"$demo\"" ] ||
  fail "Exec line: $exec_line"
[ "$("$prefix/bin/fontpick" --version)" = "fontpick 1.0.0" ] || fail "--version"
# The installed fontpick-make turns the console font into the sample the build made.
"$prefix/bin/fontpick-make" /usr/share/consolefonts/Uni2-VGA8.psf.gz -o "$work/vga8.fnt" ||
  fail "the installed fontpick-make: status $?"
cmp -s "$work/vga8.fnt" "$demo/fonts/glyphs-fe.fnt" || fail "fontpick-make's image differs"
cat >"$work/script.txt" <<'SCRIPT'
at 100 mouse 30 10 1
at 110 mouse 300 75
at 200 type glyphs8.bmp
at 300 capture shot.png
at 400 key 1b
at 500 key 1b
SCRIPT
mkdir "$work/elsewhere"
(cd "$work/elsewhere" && eval "FONTPICK_VIDEO=headless FONTPICK_SCRIPT=$work/script.txt $exec_line") \
  >"$work/out" 2>&1 || fail "the installed program: status $?: $(cat "$work/out")"
[ ! -s "$work/out" ] || fail "the installed program wrote: $(cat "$work/out")"
# The same frame as the build's own program shows inside build/demo.
cp -r "$build/demo" "$work/reference"
(cd "$work/reference" && FONTPICK_VIDEO=headless FONTPICK_SCRIPT=$work/script.txt "$build/fontpick")
cmp -s "$demo/shot.png" "$work/reference/shot.png" || fail "the installed program's frame differs"

if ! command -v desktop-file-validate >/dev/null; then
  echo "SKIP: desktop-file-validate is not installed (apt-get install desktop-file-utils)"
  exit 77
fi
desktop-file-validate "$entry" || fail "desktop-file-validate"
echo PASS
