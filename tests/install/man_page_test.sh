#!/usr/bin/env bash
# The man page formats without a warning, names every option and variable the usage text names,
# gives under EXIT STATUS the statuses the program really ends with (a usage error, --help and,
# without a display, a plain run) and under SEE ALSO the other program's page.
#   man_page_test.sh BINARY MAN_PAGE
set -euo pipefail
binary=$(realpath "$1")
page=$2
if ! command -v groff >/dev/null; then
  echo "SKIP: groff is not installed"
  exit 77
fi
warnings=$(groff -man -ww -z "$page" 2>&1)
[ -z "$warnings" ] || { echo "FAIL: groff: $warnings"; exit 1; }
text=$(groff -man -Tutf8 -P-cbou "$page" 2>/dev/null | sed 's/‐/-/g')
status=0
for word in $("$binary" --help | grep -oE -- '--[a-z]+|FONTPICK_[A-Z]+' | sort -u); do
  grep -qF -- "$word" <<<"$text" || { echo "FAIL: the man page lacks $word"; status=1; }
done
# The section's text up to the next heading, and the status of each run in a scratch directory
# with no display, no back-end chosen and no script.
section() { awk -v h="$1" '/^[^ ]/ { on = ($0 == h) ; next } on' <<<"$text"; }
exit_status=$(section "EXIT STATUS")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
ran() {
  (cd "$work" && env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER -u FONTPICK_VIDEO \
    -u FONTPICK_SCRIPT -u FONTPICK_SCALE timeout 20 "$binary" "$@" >/dev/null 2>&1) && echo 0 || echo $?
}
for run in "--help" "--no-such-option" ""; do
  # shellcheck disable=SC2086 # the empty run has no argument at all
  got=$(ran $run)
  grep -qE "^ +$got( |$)" <<<"$exit_status" ||
    { echo "FAIL: EXIT STATUS lacks $got, the status of: $(basename "$binary") $run"; status=1; }
done
case $(basename "$page") in
  fontpick.1) other="fontpick-make(1)" ;;
  *) other="fontpick(1)" ;;
esac
section "SEE ALSO" | grep -qF "$other" || { echo "FAIL: SEE ALSO lacks $other"; status=1; }
[ $status -eq 0 ] && echo PASS
exit $status
