#!/usr/bin/env bash
# Starts the real program on a virtual X display, waits for its main window,
# checks the title and ends it through File > Exit.
set -euo pipefail
exe="$1"
source "$(dirname "$0")/../../scripts/x11-window.sh"
if [ -z "${DISPLAY_WRAPPED:-}" ]; then
    export DISPLAY_WRAPPED=1
    exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi
unset QT_QPA_PLATFORM

"$exe" &
pid=$!
trap 'kill $pid 2>/dev/null || true' EXIT

wait_for_window $pid '^Decibrix - ""$'
title=$(xdotool getwindowname "$win")
echo "window $win: $title"

xdotool windowfocus --sync "$win"
sleep 0.3
# File menu; "Exit" is its only usable item, so the menu highlights it.
xdotool key --window "$win" alt+f
sleep 0.5
xdotool key Return

for _ in $(seq 1 50); do
    if ! kill -0 $pid 2>/dev/null; then
        wait $pid && rc=0 || rc=$?
        echo "program ended with exit code $rc"
        [ "$rc" -eq 0 ] && exit 0
        exit 1
    fi
    sleep 0.1
done
echo "FAIL: File > Exit did not end the program"
exit 1
