#!/usr/bin/env bash
# Installs the build into a scratch prefix the way a packager does (cmake --install) and checks
# what a desktop needs: the programs, the viewer's run-time files where it looks for them, and a
# valid desktop entry whose icon is installed.
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null

for file in bin/KorvaneViewer bin/korvane-tool share/korvane-viewer/KorvaneResource.rcc \
    share/korvane-viewer/map.htm share/korvane-viewer/map/leaflet.js \
    share/applications/korvane-viewer.desktop \
    share/icons/hicolor/scalable/apps/korvane-viewer.svg; do
    [ -f "$prefix/$file" ] || { echo "not installed: $file"; exit 1; }
done
desktop-file-validate "$prefix/share/applications/korvane-viewer.desktop"
grep -qx 'Exec=KorvaneViewer %F' "$prefix/share/applications/korvane-viewer.desktop" ||
    { echo "the desktop entry does not hand over its files"; exit 1; }
"$prefix/bin/korvane-tool" --help >/dev/null
echo "install: ok"
