#!/usr/bin/env bash
# Builds the .deb from the build tree (CPack, into a scratch folder) and checks it as a system
# would meet it: its control data and files, lintian (no errors; only the warnings that
# LINTIAN_WARNINGS lists and justifies), the desktop entry and AppStream metadata, the manual
# pages and completion against the tool's own command list, and the programs run from an
# unpacked copy without a display.
#     package_test.sh BUILD_DIR VERSION LINTIAN_WARNINGS
set -euo pipefail
build=$1
version=$2
warnings_file=$3

for tool in cpack dpkg-deb dpkg-shlibdeps lintian appstreamcli desktop-file-validate python3; do
    command -v "$tool" >/dev/null ||
        { echo "SKIPPED: $tool is missing (scripts/setup installs it)"; exit 77; }
done
completion_library=/usr/share/bash-completion/bash_completion
[ -f "$completion_library" ] ||
    { echo "SKIPPED: bash-completion is missing (scripts/setup installs it)"; exit 77; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
step() { echo "== $*"; }
fail() { echo "FAIL: $*"; exit 1; }

step "build the package"
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log"; fail "cpack failed"; }
deb=$work/out/korvane-viewer_${version}_$(dpkg --print-architecture).deb
[ -f "$deb" ] || fail "no $(basename "$deb"); made: $(ls "$work/out")"

step "control data"
field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = korvane-viewer ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version $(field Version), the build is $version"
[ "$(field Section)" = video ] || fail "Section: $(field Section)"
[ "$(field Priority)" = optional ] || fail "Priority: $(field Priority)"
[[ "$(field Maintainer)" =~ ^.+\ \<.+@.+\>$ ]] || fail "Maintainer: $(field Maintainer)"
[ "$(field Description | wc -l)" -ge 5 ] || fail "no long description: $(field Description)"
depends=$(field Depends)
# Found by dpkg-shlibdeps in the programs, then what the viewer loads or runs by itself.
for package in libc6 libqt6widgets6 libqt6webenginecore6 libvlc5 vlc-plugin-base \
    vlc-plugin-video-output mplayer fonts-nanum; do
    grep -Eq "(^|, )$package( |,|$)" <<<"$depends" || fail "Depends lacks $package: $depends"
done

step "files"
dpkg-deb --contents "$deb" >"$work/contents"
awk '{ sub(/^\.\//, "", $6); print $6 }' "$work/contents" >"$work/paths"
icons=()
for size in 16 22 24 32 48 64 128 256; do
    icons+=("usr/share/icons/hicolor/${size}x${size}/apps/korvane-viewer.png")
done
for file in usr/bin/KorvaneViewer usr/bin/korvane-tool usr/bin/make-sample-card \
    usr/share/korvane-viewer/KorvaneResource.rcc usr/share/korvane-viewer/map.htm \
    usr/share/korvane-viewer/map/leaflet.js usr/share/korvane-viewer/map/leaflet.css \
    usr/share/korvane-viewer/map/map.js usr/share/korvane-viewer/map/LICENSE.leaflet \
    usr/share/applications/korvane-viewer.desktop \
    usr/share/metainfo/com.korvane.viewer.metainfo.xml \
    usr/share/icons/hicolor/scalable/apps/korvane-viewer.svg "${icons[@]}" \
    usr/share/man/man1/KorvaneViewer.1.gz usr/share/man/man1/korvane-tool.1.gz \
    usr/share/man/man1/make-sample-card.1.gz usr/share/bash-completion/completions/korvane-tool \
    usr/share/doc/korvane-viewer/copyright usr/share/doc/korvane-viewer/changelog.gz; do
    grep -qx "$file" "$work/paths" || fail "not in the package: $file"
done
outside=$(grep -Ev '^(|usr/.*)$' "$work/paths" || true)
[ -z "$outside" ] || fail "outside /usr: $outside"
owners=$(awk '$2 != "root/root"' "$work/contents")
[ -z "$owners" ] || fail "not owned by root: $owners"

step "lintian"
lintian --fail-on error "$deb" >"$work/lintian" 2>&1 || { cat "$work/lintian"; fail "lintian errors"; }
cat "$work/lintian"
awk '/^W: / { print $3 }' "$work/lintian" | sort -u >"$work/raised"
awk '!/^#/ && NF { print $1 }' "$warnings_file" | sort -u >"$work/listed"
unlisted=$(comm -23 "$work/raised" "$work/listed")
[ -z "$unlisted" ] || fail "lintian warnings not justified in $warnings_file: $unlisted"
stale=$(comm -13 "$work/raised" "$work/listed")
[ -z "$stale" ] || fail "$warnings_file lists warnings lintian no longer raises: $stale"

step "the unpacked programs, without a display"
root=$work/root
dpkg-deb --extract "$deb" "$root"
bin=$root/usr/bin
headless() { env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$@"; }
for program in KorvaneViewer korvane-tool make-sample-card; do
    said=$(headless "$bin/$program" --version) || fail "$program --version failed"
    [ "$said" = "$program $version" ] || fail "$program --version said: $said"
done
usage=$(headless "$bin/KorvaneViewer" --help) || fail "KorvaneViewer --help failed"
grep -q '^Usage: KorvaneViewer' <<<"$usage" || fail "KorvaneViewer --help gave no usage: $usage"
headless "$bin/make-sample-card" --count 1 --duration 2 --resolution 320x240 --no-extras \
    "$work/card" >/dev/null
recording=$(find "$work/card" -iname '*.mp4' | head -n 1)
[ -n "$recording" ] || fail "make-sample-card wrote no recording"
headless "$bin/korvane-tool" info "$recording" >"$work/info.json"
python3 - "$work/info.json" <<'PY' || fail "korvane-tool info: $(cat "$work/info.json")"
import json, sys
info = json.load(open(sys.argv[1]))
assert info["durationSeconds"] > 0 and info["videoTrackCount"] >= 1 and info["gps"], info
PY

step "desktop entry, AppStream metadata and icons"
share=$root/usr/share
desktop-file-validate "$share/applications/korvane-viewer.desktop"
grep -qx 'Exec=KorvaneViewer %F' "$share/applications/korvane-viewer.desktop" ||
    fail "the desktop entry does not hand its files to the viewer"
for type in video/mp4 inode/directory; do
    grep -q "^MimeType=.*$type;" "$share/applications/korvane-viewer.desktop" ||
        fail "the desktop entry does not open $type"
done
appstreamcli validate --no-net "$share/metainfo/com.korvane.viewer.metainfo.xml"
grep -q "<release version=\"$version\"" "$share/metainfo/com.korvane.viewer.metainfo.xml" ||
    fail "the AppStream release is not $version"
python3 - "${icons[@]/#/$root/}" <<'PY' || fail "an icon's size is not its folder's"
import re, struct, sys
for path in sys.argv[1:]:
    size = int(re.search(r"/(\d+)x\d+/", path).group(1))
    with open(path, "rb") as icon:
        header = icon.read(24)
    assert header[:8] == b"\x89PNG\r\n\x1a\n", path
    assert struct.unpack(">II", header[16:24]) == (size, size), path
PY

step "manual pages and completion name every command of the tool"
commands=$("$bin/korvane-tool" --help | sed -n '/^Commands:/,/^$/p' | awk 'NF > 1 { print $1 }')
[ -n "$commands" ] || fail "korvane-tool --help lists no commands"
zcat "$share/man/man1/korvane-tool.1.gz" >"$work/korvane-tool.1"
completions_of() {
    bash -c 'source "$1"; source "$2"; shift 2
        COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); COMP_LINE="$*"; COMP_POINT=${#COMP_LINE}
        _korvane_tool; printf "%s\n" "${COMPREPLY[@]}"' completion "$completion_library" \
        "$share/bash-completion/completions/korvane-tool" korvane-tool "$@"
}
offered=$(completions_of "")
for command in $commands; do
    grep -q "^\.SS \"$command\"" "$work/korvane-tool.1" || fail "the manual has no $command"
    grep -qx "$command" <<<"$offered" || fail "completion does not offer $command: $offered"
done
[ "$(completions_of gpx --for)" = "--format" ] ||
    fail "completion of gpx --for: $(completions_of gpx --for)"
[ "$(completions_of gpx --format "" | tr '\n' ' ')" = "gpx kml csv geojson " ] ||
    fail "completion of gpx --format: $(completions_of gpx --format "")"
for page in KorvaneViewer make-sample-card; do
    grep -qF -- '\-\-version' <<<"$(zcat "$share/man/man1/$page.1.gz")" ||
        fail "$page.1 lacks --version"
done
echo "package: ok ($(basename "$deb"))"
