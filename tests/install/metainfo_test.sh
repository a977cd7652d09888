#!/usr/bin/env bash
# The software centres' metainfo: valid under appstreamcli's pedantic rules (no network), named
# after its id, launching the desktop entry the build installs, providing exactly the programs
# installed into bin/, its newest release the project's version, and each screenshot a picture in
# docs/ of the size it states.
#   metainfo_test.sh SOURCE_DIR BUILD_DIR VERSION
# Exit status 77 (a skip) when appstreamcli is not installed.
set -euo pipefail
source=$(realpath "$1")
build=$(realpath "$2")
version=$3
fail() { echo "FAIL: $*" >&2; exit 1; }
if ! command -v appstreamcli >/dev/null; then
  echo "SKIP: appstreamcli is not installed (scripts/install-deps test)"
  exit 77
fi
shopt -s nullglob
files=("$source"/docs/*.metainfo.xml)
[ ${#files[@]} -eq 1 ] || fail "want one docs/*.metainfo.xml, found ${#files[@]}"
metainfo=${files[0]}
appstreamcli validate --pedantic --no-net --explain "$metainfo" || fail "appstreamcli validate"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake --install "$build" --prefix "$work/prefix" >"$work/install.log" || { cat "$work/install.log"; exit 1; }
python3 - "$metainfo" "$work/prefix" "$source/docs" "$version" <<'PY'
import os, struct, sys, xml.etree.ElementTree as ET
path, prefix, docs, version = sys.argv[1:]
root = ET.parse(path).getroot()
bad = []
cid = root.findtext("id")
if os.path.basename(path) != cid + ".metainfo.xml":
    bad.append("%s is not named after its id %s" % (os.path.basename(path), cid))
installed = os.path.join(prefix, "share/metainfo", os.path.basename(path))
if not os.path.isfile(installed):
    bad.append("not installed as share/metainfo/" + os.path.basename(path))
for l in root.findall("launchable"):
    if not os.path.isfile(os.path.join(prefix, "share/applications", l.text)):
        bad.append("the launchable %s is not installed" % l.text)
provided = sorted(b.text for b in root.findall("provides/binary"))
programs = sorted(os.listdir(os.path.join(prefix, "bin")))
if provided != programs:
    bad.append("provides %s, bin/ holds %s" % (provided, programs))
releases = [r.get("version") for r in root.findall("releases/release")]
if not releases or releases[0] != version:
    bad.append("the newest release is %s, the project %s" % (releases[:1], version))
for image in root.findall("screenshots/screenshot/image"):
    name = image.text.rsplit("/", 1)[-1]
    picture = os.path.join(docs, name)
    if not os.path.isfile(picture):
        bad.append("screenshot %s is not in docs/" % name)
        continue
    with open(picture, "rb") as f:
        head = f.read(24)
    size = struct.unpack(">II", head[16:24])
    if head[:8] != b"\x89PNG\r\n\x1a\n" or size != (int(image.get("width")), int(image.get("height"))):
        bad.append("screenshot %s is %s, the metainfo says %sx%s" % (name, size, image.get("width"), image.get("height")))
if bad:
    sys.exit("; ".join(bad))
PY
echo PASS
