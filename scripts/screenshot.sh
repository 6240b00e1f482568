#!/usr/bin/env bash
# Takes screenshots of the real window on a virtual X display:
# OUTDIR/screenshot-analog.png and OUTDIR/screenshot-digital.png.
# Usage: screenshot.sh path/to/decibrix OUTDIR
set -euo pipefail
source "$(dirname "$0")/x11-window.sh"
exe=$(realpath "$1")
out=$(realpath -m "$2")
mkdir -p "$out"
if [ -z "${SCREENSHOT_WRAPPED:-}" ]; then
    export SCREENSHOT_WRAPPED=1
    exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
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
menubar=$(( HEIGHT - 633 ))
xdotool mousemove --window "$win" $((462 + 2 + 12)) $((menubar + 22 + 2 + 8)) click 1
sleep 1
import -window "$win" "$out/screenshot-digital.png"
echo "wrote $out/screenshot-analog.png and $out/screenshot-digital.png"
