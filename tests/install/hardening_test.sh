#!/usr/bin/env bash
# The program as built here has the protections Debian builds its packages with: PIE, the stack
# protector, fortified libc calls, read-only relocations and immediate binding. Not control
# flow marking, which Debian 12's own start files lack.   hardening_test.sh BINARY
set -euo pipefail
if ! command -v hardening-check >/dev/null; then
  echo "SKIP: hardening-check is not installed (apt-get install devscripts)"
  exit 77
fi
hardening-check --nocfprotection "$1"
