#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package from a configured and built tree, checks its
# control fields and contents, unpacks it into a scratch root, validates the
# desktop files there and starts the unpacked program on a virtual X display.
# Usage: package_deb.sh BUILD_DIR PROJECT_VERSION WORK_DIR
set -euo pipefail

app_id=io.github.decibrix.Decibrix

fail() {
    echo "FAIL: $*"
    exit 1
}

build=$(realpath "$1")
version="$2"
work=$(realpath -m "$3")

for tool in cpack dpkg-deb lintian desktop-file-validate appstreamcli readelf python3 groff; do
    command -v "$tool" >/dev/null || fail "$tool is not installed (run scripts/install-deps.sh test)"
done
[ -x "$build/decibrix" ] || fail "$build/decibrix is not built"

case "$work" in
*/decibrix-deb) rm -rf "$work" ;;
*) fail "work dir must end in /decibrix-deb, got $work" ;;
esac
mkdir -p "$work"

echo "== cpack -G DEB"
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log"; fail "cpack failed"; }
debs=("$work"/out/*.deb)
if [ ${#debs[@]} -ne 1 ] || [ ! -f "${debs[0]}" ]; then
    fail "expected one .deb in $work/out, found: ${debs[*]}"
fi
deb="${debs[0]}"
echo "built $(basename "$deb")"

echo "== control fields"
dpkg-deb -I "$deb"
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = decibrix ] || fail "Package is '$(field Package)'"
[ "$(field Version)" = "$version" ] || fail "Version is '$(field Version)', the project is $version"
[ "$(field Section)" = sound ] || fail "Section is '$(field Section)'"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "Architecture is '$(field Architecture)'"
[[ "$(field Maintainer)" == *@* ]] || fail "Maintainer has no address: '$(field Maintainer)'"
description=$(field Description)
[ "$(printf '%s\n' "$description" | wc -l)" -ge 2 ] || fail "Description has no long text"

# Package names, version constraints stripped.
depends=$(field Depends | tr ',|' '\n' | sed -E 's/\(.*\)//; s/^ +//; s/ +$//' | sed '/^$/d')
# The fonts are not linked, so they are named; the libraries are checked below by what the
# program links, whatever the release calls their packages (libqt6core6, libqt6core6t64, ...).
grep -qx fonts-liberation <<<"$depends" || fail "Depends lacks fonts-liberation: $(field Depends)"

echo "== contents"
dpkg-deb -c "$deb"
contents=$(dpkg-deb -c "$deb" | awk '{print $NF}')
for f in ./usr/bin/decibrix \
    ./usr/share/applications/$app_id.desktop \
    ./usr/share/icons/hicolor/scalable/apps/$app_id.svg \
    ./usr/share/metainfo/$app_id.metainfo.xml \
    ./usr/share/man/man1/decibrix.1.gz \
    ./usr/share/doc/decibrix/copyright \
    ./usr/share/doc/decibrix/changelog.gz; do
    grep -qx "$f" <<<"$contents" || fail "the package lacks $f"
done
# The microphone library ships once its file is in the source tree.
source_dir=$(realpath "$(dirname "$0")/../..")
if [ -f "$source_dir/data/microphones.dat" ]; then
    for f in ./usr/share/decibrix/microphones.dat ./usr/share/decibrix/sources.md; do
        grep -qx "$f" <<<"$contents" || fail "the package lacks $f"
    done
else
    echo "SKIP: no data/microphones.dat in $source_dir yet, so the package holds no library"
fi
if grep -v '^\./usr/' <<<"$contents" | grep -qvx '\./'; then
    fail "the package installs outside /usr: $(grep -v '^\./usr/' <<<"$contents" | grep -vx '\./')"
fi

echo "== lintian"
# Debian's own checks: errors fail, warnings are shown.
lintian_out=$(lintian --fail-on none "$deb") || fail "lintian did not run"
printf '%s\n' "${lintian_out:-no errors, no warnings}"
if grep -q '^E:' <<<"$lintian_out"; then
    fail "lintian reports errors"
fi

echo "== unpack into a scratch root"
root="$work/root"
dpkg-deb -x "$deb" "$root"
exe="$root/usr/bin/decibrix"
desktop="$root/usr/share/applications/$app_id.desktop"
metainfo="$root/usr/share/metainfo/$app_id.metainfo.xml"
icon="$root/usr/share/icons/hicolor/scalable/apps/$app_id.svg"
[ -x "$exe" ] || fail "usr/bin/decibrix is not executable"

dynamic=$(readelf -d "$exe")
if grep -E 'R(UN)?PATH' <<<"$dynamic" | grep -qF "$build"; then
    fail "the packaged program still looks for libraries in the build tree"
fi
missing=$(ldd "$exe" | grep 'not found' || true)
[ -z "$missing" ] || fail "unresolved libraries: $missing"
# Every library the program links must come from a declared dependency.
libs=$(sed -nE 's/.*NEEDED.*\[([^]]+)\].*/\1/p' <<<"$dynamic")
grep -q '^libQt6' <<<"$libs" || fail "the program links no Qt library"
while read -r lib; do
    # ldd names a library "lib => path", the dynamic loader by its path alone.
    path=$(ldd "$exe" | awk -v l="$lib" '$1 == l {print $3} $1 ~ ("/" l "$") {print $1}')
    [ -n "$path" ] || fail "ldd does not resolve $lib"
    # dpkg knows a file by the path its package ships (/lib or /usr/lib on a merged /usr).
    owner=$( (dpkg -S "$path" || dpkg -S "$(realpath "$path")") 2>/dev/null | head -n1 | cut -d: -f1 || true)
    [ -n "$owner" ] || fail "no installed package owns $path"
    grep -qx "$owner" <<<"$depends" || fail "$lib comes from $owner, which Depends does not name"
done <<<"$libs"

echo "== the manual page and the command line"
man=$root/usr/share/man/man1/decibrix.1.gz
warnings=$(zcat "$man" | groff -man -ww -z 2>&1) || fail "groff cannot read the manual page"
[ -z "$warnings" ] || fail "the manual page has roff warnings: $warnings"
zcat "$man" | grep -q '^\.TH DECIBRIX 1 .*"Decibrix '"$version"'"' ||
    fail "the manual page does not name version $version"
# No display and no platform plugin: the answer must not need the window system.
answer=$(env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=no-such-platform "$exe" --version) ||
    fail "the unpacked program's --version failed"
[ "$answer" = "Decibrix $version" ] || fail "--version says '$answer'"

echo "== desktop-file-validate"
desktop-file-validate "$desktop"
echo "== appstreamcli validate --no-net"
appstreamcli validate --no-net "$metainfo"

echo "== the files agree with each other"
# A key of one group: the entry's own, or an action's ("Desktop Action ID").
group_value() {
    awk -v group="[$1]" -v key="$2" '
        /^\[/ { inside = ($0 == group); next }
        inside && index($0, key "=") == 1 { print substr($0, length(key) + 2) }' "$desktop"
}
desktop_value() { group_value "Desktop Entry" "$1"; }
[ "$(desktop_value Exec)" = "decibrix %f" ] || fail "Exec is '$(desktop_value Exec)'"
# The other ways in, from the launcher's menu: the library, and the library
# with the Preamp and Converter window.
[ "$(desktop_value Actions)" = "OpenLibrary;PlanGainStaging;" ] ||
    fail "Actions is '$(desktop_value Actions)'"
[ "$(group_value "Desktop Action PlanGainStaging" Name)" = "Plan Gain Staging" ] ||
    fail "the chain action is named '$(group_value "Desktop Action PlanGainStaging" Name)'"
[ "$(group_value "Desktop Action PlanGainStaging" Exec)" = "decibrix --library --chain" ] ||
    fail "the chain action runs '$(group_value "Desktop Action PlanGainStaging" Exec)'"
[ "$(group_value "Desktop Action OpenLibrary" Name)" = "Open the Microphone Library" ] ||
    fail "the library action is named '$(group_value "Desktop Action OpenLibrary" Name)'"
[ "$(group_value "Desktop Action OpenLibrary" Exec)" = "decibrix --library" ] ||
    fail "the library action runs '$(group_value "Desktop Action OpenLibrary" Exec)'"
[ "$(desktop_value Icon)" = "$app_id" ] || fail "Icon '$(desktop_value Icon)' is not the installed icon $app_id"
python3 - "$metainfo" "$icon" "$app_id" "$version" "$(dirname "$0")/../../docs" <<'EOF'
import glob
import os
import sys
import xml.etree.ElementTree as ET

metainfo, icon, app_id, version, docs = sys.argv[1:]
root = ET.parse(metainfo).getroot()
problems = []
if root.findtext("id") != app_id:
    problems.append(f"metainfo id is {root.findtext('id')!r}")
if root.findtext("launchable[@type='desktop-id']") != app_id + ".desktop":
    problems.append("metainfo launchable does not name the installed desktop file")
if root.findtext("provides/binary") != "decibrix":
    problems.append("metainfo does not provide the binary decibrix")
releases = [r.get("version") for r in root.iter("release")]
if not releases or releases[0] != version:
    problems.append(f"newest metainfo release is {releases[:1]}, the project is {version}")
# Every window screenshot in docs/ is shown in the software centre, and only those.
listed = sorted(os.path.basename(i.text) for i in root.iter("image"))
shots = sorted(os.path.basename(p) for p in glob.glob(os.path.join(docs, "screenshot-*.png")))
if listed != shots:
    problems.append(f"metainfo screenshots are {listed}, docs/ holds {shots}")
svg = ET.parse(icon).getroot()
if svg.tag != "{http://www.w3.org/2000/svg}svg":
    problems.append(f"the icon's root element is {svg.tag}")
for p in problems:
    print("FAIL:", p)
sys.exit(1 if problems else 0)
EOF

echo "== start the unpacked program"
"$(dirname "$0")/show_window.py" "$exe" "$(desktop_value StartupWMClass)" ||
    fail "the unpacked program did not show its window as the launcher expects"
echo "PASS"
