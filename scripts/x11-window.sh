# Sourced by the scripts that drive the real program on an X display.

# wait_for_window PID TITLE_REGEX: sets `win` to the program's visible window,
# waiting up to 20 s; fails at once if the program ends first.
wait_for_window() {
    local pid=$1 pattern=$2
    win=""
    for _ in $(seq 1 200); do
        win=$(xdotool search --onlyvisible --name "$pattern" 2>/dev/null | head -n1 || true)
        [ -n "$win" ] && return 0
        if ! kill -0 "$pid" 2>/dev/null; then
            echo "FAIL: the program ended before showing its window"
            return 1
        fi
        sleep 0.1
    done
    echo "FAIL: no window matching $pattern appeared"
    return 1
}
