#!/usr/bin/env bash
# The Debian package as the archive would take it, tested in throwaway Debian 12 chroots that
# debootstrap makes from the archive apt uses here, so that nothing is installed onto this
# machine. One minimal base is made per run and copied for each use:
#  - the build: the source package (dpkg-source) and the binaries built from the Build-Depends
#    alone, as a user other than root, the tests running at build time (what needs a display
#    skips itself there); the previous version (the tree of the newest commit that gave
#    debian/changelog an older version, or else the release as first packaged, labelled below
#    the current version) built the same way without its tests;
#  - lintian on the source package and the binaries (no tag at all, info and pedantic included,
#    but for the overrides, each with its reason), the files the package must have, hardening-
#    check on the programs, the metainfo validated by appstreamcli, the desktop entry by
#    desktop-file-validate and the program it starts;
#  - piuparts: installed, removed and purged in a clean chroot, and upgraded from the previous
#    version, which it installs first from a local repository;
#  - autopkgtest: debian/tests run against the installed package in a clean chroot.
#   tests/package/package_test.sh
# Needs root (debootstrap, chroot) and the tools scripts/install-deps test installs; without
# them, or without a Debian 12 archive in apt's sources, exit status 77 (a skip).
# FONTPICK_PACKAGE_KEEP=1 keeps the scratch directory and says where it is.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root"
fail() { echo "FAIL: $*" >&2; exit 1; }
skip() { echo "SKIP: $*"; exit 77; }
step() { printf '%s  %s\n' "$(date -u +%T)" "$*"; }

[ "$(id -u)" -eq 0 ] || skip "debootstrap and chroot need root"
for tool in debootstrap piuparts autopkgtest lintian hardening-check appstreamcli \
  desktop-file-validate dpkg-scanpackages; do
  command -v $tool >/dev/null || skip "$tool is not installed (scripts/install-deps test)"
done
suite=bookworm
# shellcheck disable=SC2016 # apt-get expands the $(FIELD) names itself
mirror=$(apt-get indextargets --format '$(REPO_URI) $(RELEASE) $(COMPONENT)' 'Created-By: Packages' |
  awk -v s=$suite '$2 == s && $3 == "main" { print $1; exit }')
[ -n "$mirror" ] || skip "apt's sources name no $suite archive with main"
mirror=${mirror%/}

version=$(dpkg-parsechangelog -l debian/changelog -S Version)
arch=$(dpkg-architecture -qDEB_HOST_ARCH)
jobs=$(nproc)
[ "$jobs" -le 8 ] || jobs=8

work=$(mktemp -d "${TMPDIR:-/var/tmp}/fontpick-package.XXXXXX")
mounted=()
cleanup() {
  local m
  for m in "${mounted[@]}"; do umount -l "$m" 2>/dev/null || true; done
  if [ "${FONTPICK_PACKAGE_KEEP:-0}" = 1 ]; then
    echo "kept: $work"
  else
    rm -rf --one-file-system "$work"
  fi
}
trap cleanup EXIT
log() { echo "$work/$1.log"; }
# A command's output goes to its log, shown only when it fails.
logged() {
  local name=$1
  shift
  "$@" >"$(log "$name")" 2>&1 || { tail -n 60 "$(log "$name")"; fail "$name (log above)"; }
}

step "debootstrap $suite from $mirror"
logged debootstrap debootstrap --variant=minbase "$suite" "$work/base" "$mirror"

# The build chroot: a copy of the base with the Build-Depends and an unprivileged user.
step "build chroot"
cp -a "$work/base" "$work/build"
mount -t proc proc "$work/build/proc" && mounted+=("$work/build/proc")
in_build() { chroot "$work/build" "$@"; }
logged useradd in_build useradd -m builder
# The sources as git knows them, changed or not yet committed, without build results.
tree=$work/build/home/builder/current/fontpick-$version
mkdir -p "$tree"
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  git ls-files -z --cached --others --exclude-standard |
    while IFS= read -r -d '' f; do [ -e "$f" ] && printf '%s\0' "$f"; done |
    tar --null -T - -cf - | tar -C "$tree" -xf -
else
  tar --exclude='./build*' --exclude=./dist -cf - . | tar -C "$tree" -xf -
fi
export DEBIAN_FRONTEND=noninteractive
logged apt-update in_build apt-get update
logged build-dep in_build apt-get build-dep -y --no-install-recommends \
  "/home/builder/current/fontpick-$version"

# The previous version, from git history.
previous=""
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  older="" first=""
  for c in $(git log --format=%H -- debian/changelog); do
    git show "$c:debian/changelog" >"$work/changelog" 2>/dev/null || continue
    v=$(dpkg-parsechangelog -l "$work/changelog" -S Version 2>/dev/null) || continue
    if dpkg --compare-versions "$v" lt "$version"; then older=$c; previous=$v; break; fi
    [ "$v" = "$version" ] && first=$c
  done
  if [ -z "$older" ] && [ -n "$first" ]; then
    older=$first
    previous="$version~previous"
  fi
  if [ -n "$older" ]; then
    ptree=$work/build/home/builder/previous/fontpick-$previous
    mkdir -p "$ptree"
    git archive "$older" | tar -C "$ptree" -xf -
    if [ "$previous" != "$(dpkg-parsechangelog -l "$ptree/debian/changelog" -S Version)" ]; then
      # The same version's first packaging, one entry below the current one.
      { printf 'fontpick (%s) unstable; urgency=medium\n\n' "$previous"
        printf '  * The release as first packaged (%s), for the upgrade test.\n\n' "${older:0:12}"
        printf ' -- fontpick developers <fontpick@example.org>  %s\n\n' "$(date -R -d @0)"
        cat "$ptree/debian/changelog"; } >"$ptree/debian/changelog.new"
      mv "$ptree/debian/changelog.new" "$ptree/debian/changelog"
    fi
    step "previous version $previous from ${older:0:12}"
  fi
fi
in_build chown -R builder: /home/builder

step "build $version (tests at build time)"
logged build-current in_build runuser -u builder -- sh -c \
  "cd /home/builder/current/fontpick-$version && dpkg-buildpackage -us -uc -j$jobs"
grep -E '^[0-9]+% tests passed' "$(log build-current)" || fail "no tests ran at build time"
if [ -n "$previous" ]; then
  step "build $previous"
  logged build-previous in_build runuser -u builder -- sh -c \
    "cd /home/builder/previous/fontpick-$previous && DEB_BUILD_OPTIONS=nocheck dpkg-buildpackage -us -uc -b -j$jobs"
fi
umount "$work/build/proc" && mounted=()
out=$work/build/home/builder/current
dsc=$out/fontpick_$version.dsc
deb=$out/fontpick_${version}_$arch.deb
dbgsym=$out/fontpick-dbgsym_${version}_$arch.deb
for f in "$dsc" "$deb" "$dbgsym"; do [ -s "$f" ] || fail "the build made no $(basename "$f")"; done
mkdir -p dist
rm -f dist/fontpick_* dist/fontpick-dbgsym_*
cp "$out"/fontpick_"$version"* "$out"/fontpick-dbgsym_"$version"_* dist/

# Every tag fails, info and pedantic ones too: each is fixed or overridden with its reason.
step "lintian"
lintian -I -E --pedantic --fail-on error,warning,info,pedantic "$dsc" "$deb" "$dbgsym" ||
  fail "lintian"
dpkg-deb -x "$deb" "$work/unpacked"
u=$work/unpacked
for f in /usr/bin/fontpick /usr/bin/fontpick-make /usr/share/man/man1/fontpick.1.gz \
  /usr/share/man/man1/fontpick-make.1.gz /usr/share/applications/fontpick.desktop \
  /usr/share/metainfo/org.example.fontpick.metainfo.xml /usr/share/doc/fontpick/copyright \
  /usr/share/icons/hicolor/48x48/apps/fontpick.png /usr/share/fontpick/demo/font16; do
  [ -s "$u$f" ] || fail "the package has no $f"
done
python3 tests/install/exec_argv.py "$u/usr/share/applications/fontpick.desktop" >"$work/argv"
printf '%s\n' /usr/bin/fontpick --scale auto /usr/share/fontpick/demo | diff -u - "$work/argv" ||
  fail "the desktop entry starts something else"
# Every program the package carries (control flow marking aside, see tests/install).
hardening-check --nocfprotection "$work"/unpacked/usr/bin/* || fail "hardening-check"
appstreamcli validate --pedantic --no-net "$work"/unpacked/usr/share/metainfo/*.metainfo.xml ||
  fail "appstreamcli validate"
desktop-file-validate "$work"/unpacked/usr/share/applications/*.desktop || fail "desktop-file-validate"

step "piuparts"
repo=$work/repo
mkdir -p "$repo"
upgrade=(--no-upgrade-test)
if [ -n "$previous" ]; then
  cp "$work/build/home/builder/previous/fontpick_${previous}_$arch.deb" "$repo/"
  (cd "$repo" && dpkg-scanpackages . >Packages 2>/dev/null)
  upgrade=(--bindmount "$repo" --extra-repo "deb [trusted=yes] file://$repo ./")
fi
logged piuparts piuparts --existing-chroot "$work/base" -d "$suite" -m "$mirror" \
  --tmpdir "$work" "${upgrade[@]}" "$deb"
if [ -n "$previous" ]; then
  # The upgrade really went from the previous version to this one.
  grep -qF "Unpacking fontpick ($version) over ($previous)" "$(log piuparts)" ||
    fail "piuparts did not upgrade from $previous to $version"
  echo "piuparts upgraded fontpick $previous to $version"
else
  echo "no previous version in git history: piuparts tested install and purge only"
fi
grep -E "PASS:" "$(log piuparts)" | tail -n 3

step "autopkgtest"
cp -a "$work/base" "$work/testbed"
logged autopkgtest autopkgtest --no-built-binaries "$deb" "$dsc" -- chroot "$work/testbed"
sed -n '/@@@@@@@@@@@@@@@@@@@@ summary/,/^autopkgtest .*resetting/p' "$(log autopkgtest)" | sed '1d;$d'
step "done"
echo PASS
