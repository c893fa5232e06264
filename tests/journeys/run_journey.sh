#!/usr/bin/env bash
# Runs one journey script on a display and an accessibility bus of its own:
#   run_journey.sh SCRIPT ARGUMENTS...
set -euo pipefail
if [ -z "${KORVANE_JOURNEY_DISPLAY:-}" ]; then
    KORVANE_JOURNEY_DISPLAY=1 KORVANE_DISPLAY_SIZE=1400x900 exec \
        "$(dirname "$0")/../../scripts/with-display" dbus-run-session -- "$0" "$@"
fi
/usr/libexec/at-spi-bus-launcher --launch-immediately &
launcher=$!
trap 'kill $launcher 2>/dev/null || true' EXIT
# The program joins the accessibility bus only if it is there when the program starts.
for _ in $(seq 100); do
    dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress \
        >/dev/null 2>&1 && break
    sleep 0.1
done
# Debian's pyatspi belongs to the system's Python, which may not be the first on the PATH.
PYTHONPATH="$(dirname "$0")" /usr/bin/python3 "$@"
