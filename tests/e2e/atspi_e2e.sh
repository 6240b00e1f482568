#!/usr/bin/env bash
# Runs atspi_e2e.py against the real program on a private virtual X display and
# a private D-Bus session, so the accessibility bus is ours alone.
set -euo pipefail
exe="$1"
here="$(cd "$(dirname "$0")" && pwd)"
python="${DECIBRIX_PYTHON:-/usr/bin/python3}"

if [ -z "${DECIBRIX_E2E_WRAPPED:-}" ]; then
    export DECIBRIX_E2E_WRAPPED=1
    # -noreset: the server must not reset when its first clients (the display
    # probe, the accessibility bus launcher) leave, or the program's connection
    # can fall into the reset. A display number just given up by another run can
    # fail to come up (the test then exits 3): start from a random number and
    # try again.
    for _ in 1 2 3; do
        rc=0
        xvfb-run -a -n $((100 + RANDOM % 800)) -s "-screen 0 1280x1024x24 -noreset" \
            dbus-run-session -- "$0" "$@" 2> >(grep -v -e 'Failed to set fd limit' \
            -e 'SpiRegistry daemon is running' -e 'Activating service' \
            -e 'Successfully activated' >&2) || rc=$?
        [ "$rc" -ne 3 ] && exit "$rc"
    done
    exit 1
fi

# The accessibility bus is normally started on demand; start it by hand where
# the session bus does not know how.
if ! dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.ListActivatableNames 2>/dev/null | grep -q '"org.a11y.Bus"'; then
    /usr/libexec/at-spi-bus-launcher --launch-immediately &
    launcher=$!
    trap 'kill $launcher 2>/dev/null || true' EXIT
fi

"$python" "$here/atspi_e2e.py" "$exe"
