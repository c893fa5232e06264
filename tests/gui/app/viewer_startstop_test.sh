#!/usr/bin/env bash
# Starts the viewer in an empty working directory with logging on, closes it with Alt+F4 (no
# window manager needed) and checks the exit status, option.ini and the log's lines. Before that it
# does the same with option.ini a FIFO, which the viewer must neither wait on nor replace; after
# it, it starts a copy that finds no resource library anywhere, which must still open its window.
set -euo pipefail
viewer=$1
# A display of its own: other GUI tests of the same run open windows with the same title and
# take the keyboard focus.
if [ -z "${KORVANE_OWN_DISPLAY:-}" ]; then
    KORVANE_OWN_DISPLAY=1 KORVANE_DISPLAY_SIZE=1280x900 exec \
        "$(dirname "$0")/../../../scripts/with-display" "$0" "$@"
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# start_and_close VIEWER WHAT: runs it in the current directory until its window shows, closes it
# with Alt+F4 and fails, naming WHAT, unless it ends with status 0.
start_and_close() {
    "$1" &
    local pid=$! window=""
    # Generous deadlines: a loaded machine starts programs slowly.
    for _ in $(seq 300); do
        window=$(xdotool search --onlyvisible --name '^Korvane Viewer$' 2>/dev/null | head -n 1 ||
            true)
        [ -n "$window" ] && break
        sleep 0.1
    done
    [ -n "$window" ] || { echo "no viewer window appeared ($2)"; kill $pid; exit 1; }
    timeout 10 xdotool windowfocus --sync "$window"
    xdotool key alt+F4
    for _ in $(seq 300); do
        kill -0 $pid 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 $pid 2>/dev/null; then
        echo "the viewer did not close on Alt+F4 ($2)"
        kill $pid
        exit 1
    fi
    local status=0
    wait $pid || status=$?
    [ "$status" -eq 0 ] || { echo "viewer exited with $status ($2)"; exit 1; }
}

mkdir "$work/fifo"
cd "$work/fifo"
mkfifo option.ini
start_and_close "$viewer" "option.ini a FIFO"
[ -p option.ini ] || { echo "option.ini is no longer the FIFO"; exit 1; }

mkdir "$work/run"
cd "$work/run"
printf '[OPTION]\r\nUSE_LOG=TRUE\r\n' > option.ini
start_and_close "$viewer" "option.ini a file"

log=$(ls LOG/KorvaneViewer\ *.log)
day=$(date +%Y%m%d)
[ "$log" = "LOG/KorvaneViewer $day.log" ] || { echo "unexpected log file: $log"; exit 1; }
# The lines without their time stamps, which vary.
lines=$(sed -E 's/^[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}//' "$log")
expect_line() {
    grep -qF -- "$1" <<<"$lines" || { echo "log lacks: $1"; cat -A "$log"; exit 1; }
}
# The window's first lines, byte for byte (every line ends CR CR LF).
first=$(awk '/\[CKorvaneViewerNewDlg\]/ { print; n++ } n == 2 { exit }' "$log" |
    sed -E 's/^[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}//' | od -c)
expected=$(printf '\t[CKorvaneViewerNewDlg]\t[OnInitDialog]\tLog Start!\r\r\n\t[CKorvaneViewerNewDlg]\t[OnInitDialog]\tKorvaneViewerDlg Init\r\r\n' | od -c)
[ "$first" = "$expected" ] || { echo "log starts differently:"; cat -A "$log"; exit 1; }
# The system report: the working directory's files, the system, memory and processor.
expect_line "$(printf '\t[Common]\t[GetFileNames]\t%s/option.ini' "$work/run")"
expect_line "$(printf '\t[CKorvaneViewerNewDlg]\t[OnInitDialog]\tLinux ')"
expect_line "$(printf '\t[CKorvaneViewerNewDlg]\t[OnInitDialog]\tThe MEMORYSTATUS structure is 32 bytes long.')"
# The last line, which carries its line break into the next.
ending=$(tail -c 12 "$log" | od -c)
[ "$ending" = "$(printf 'Log End\r\n\r\r\n' | od -c)" ] ||
    { echo "log ends differently:"; tail -c 40 "$log" | od -c; exit 1; }
grep -q '^PLAY_VALUE=5' option.ini || { echo "option.ini lacks the defaults"; cat option.ini; exit 1; }

# Without the resource library (neither in the working directory nor beside the program) the
# window still opens, with its images missing.
mkdir "$work/bare" "$work/bare/bin"
cp "$viewer" "$work/bare/bin/"
cd "$work/bare"
start_and_close "$work/bare/bin/$(basename "$viewer")" "no resource library"
echo "viewer start and stop: ok"
