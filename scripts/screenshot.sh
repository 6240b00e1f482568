#!/usr/bin/env bash
# Takes screenshots of the real window on a virtual X display:
# OUTDIR/screenshot-analog.png and OUTDIR/screenshot-digital.png.
# Usage: screenshot.sh path/to/decibrix OUTDIR
# QT_SCALE_FACTOR=2 takes them at twice the pixels (on a screen twice as large).
set -euo pipefail
source "$(dirname "$0")/x11-window.sh"
exe=$(realpath "$1")
out=$(realpath -m "$2")
mkdir -p "$out"
if [ -z "${SCREENSHOT_WRAPPED:-}" ]; then
    export SCREENSHOT_WRAPPED=1
    scale=${QT_SCALE_FACTOR:-1}
    exec xvfb-run -a -s "-screen 0 $((1280 * scale))x$((1024 * scale))x24" "$0" "$@"
fi
unset QT_QPA_PLATFORM

"$exe" &
pid=$!
trap 'kill $pid 2>/dev/null || true' EXIT
wait_for_window $pid '^Decibrix'
sleep 1
import -window "$win" "$out/screenshot-analog.png"

# Click "Digital mic" (at 462, 22 in the top panel, below the menu bar).
eval "$(xdotool getwindowgeometry --shell "$win")"
xdotool windowfocus --sync "$win"
scale=${QT_SCALE_FACTOR:-1}
menubar=$(( HEIGHT / scale - 633 ))
xdotool mousemove --window "$win" $(( (462 + 2 + 12) * scale )) $(( (menubar + 22 + 2 + 8) * scale )) \
    click 1
sleep 1
import -window "$win" "$out/screenshot-digital.png"
echo "wrote $out/screenshot-analog.png and $out/screenshot-digital.png"
