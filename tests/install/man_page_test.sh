#!/usr/bin/env bash
# The man page formats without a warning and names every option and variable the usage text
# names.   man_page_test.sh BINARY MAN_PAGE
set -euo pipefail
binary=$1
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
[ $status -eq 0 ] && echo PASS
exit $status
