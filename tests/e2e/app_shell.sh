#!/usr/bin/env bash
# The real game binary in a real window: title, size from the command line, Escape to quit,
# and the start-up failure for a size that is not a number.
# Usage: app_shell.sh PATH_TO_KELVOSHARD
# Runs under the current DISPLAY, or starts its own Xvfb when there is none.
set -u

game="$(readlink -f "${1:?usage: app_shell.sh PATH_TO_KELVOSHARD}")"
script_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
data_dir="$(cd "$script_dir/../../data" && pwd)"
work="$(mktemp -d /tmp/kelvo-e2e-shell-XXXXXX)"
own_xvfb=""
game_pid=""
failures=0

cleanup() {
    if [ -n "$game_pid" ] && kill -0 "$game_pid" 2>/dev/null; then
        kill "$game_pid" 2>/dev/null
    fi
    if [ -n "$own_xvfb" ]; then
        kill "$own_xvfb" 2>/dev/null
    fi
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

pass() {
    echo "ok: $*"
}

display_answers() {
    [ -n "${DISPLAY:-}" ] && timeout 5 xdotool getdisplaygeometry >/dev/null 2>&1
}

if ! display_answers; then
    [ -n "${DISPLAY:-}" ] && echo "display $DISPLAY does not answer; starting our own"
    # Xvfb picks a free display number and writes it to the given descriptor.
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
    own_xvfb=$!
    for _ in $(seq 1 100); do
        [ -s "$work/display" ] && break
        sleep 0.1
    done
    if [ ! -s "$work/display" ]; then
        echo "FAIL: could not start Xvfb"
        cat "$work/xvfb.log"
        exit 1
    fi
    export DISPLAY=":$(head -n 1 "$work/display")"
    unset XAUTHORITY
fi

# Waits up to $2 seconds for process $1 (a child of this shell) to end.
# Sets exit_status to its status, or to "" when it is still running.
exit_status=""
wait_for_exit() {
    local pid=$1
    local tenths=$(($2 * 10))
    exit_status=""
    for _ in $(seq 1 "$tenths"); do
        if ! kill -0 "$pid" 2>/dev/null; then
            wait "$pid"
            exit_status=$?
            return
        fi
        sleep 0.1
    done
}

# --- A size that is not a number: no window, the message on standard error, status -1 (255).
cd "$data_dir" || exit 1
timeout 30 "$game" abc def >"$work/bad.out" 2>"$work/bad.err"
status=$?
expected="Failed to open GLFW window. If you have an Intel GPU, they are not 3.3 compatible. Try the 2.1 version of the tutorials."
if [ "$status" -eq 255 ]; then pass "abc def exits with status 255"; else fail "abc def exit status $status, expected 255"; fi
if grep -qxF "$expected" "$work/bad.err"; then
    pass "abc def prints the window failure on standard error"
else
    fail "abc def standard error was: $(cat "$work/bad.err")"
fi
if grep -qF "Failed to open GLFW window" "$work/bad.out"; then fail "the window failure went to standard output"; fi

# --- A 320 by 240 window titled KELVOSHARD that Escape closes with status 0.
"$game" 320 240 >"$work/run.out" 2>"$work/run.err" &
game_pid=$!

window=""
for _ in $(seq 1 600); do
    window="$(timeout 5 xdotool search --pid "$game_pid" --name '^KELVOSHARD$' 2>/dev/null | head -n 1)"
    [ -n "$window" ] && break
    kill -0 "$game_pid" 2>/dev/null || break
    sleep 0.1
done

if [ -z "$window" ]; then
    fail "no window titled KELVOSHARD appeared within 60 s"
    echo "--- game standard output"; tail -n 40 "$work/run.out"
    echo "--- game standard error"; tail -n 40 "$work/run.err"
else
    pass "window $window titled KELVOSHARD"
    title="$(timeout 5 xdotool getwindowname "$window")"
    [ "$title" = "KELVOSHARD" ] || fail "window title is '$title'"
    geometry="$(timeout 5 xdotool getwindowgeometry "$window" | sed -n 's/.*Geometry: *//p')"
    if [ "$geometry" = "320x240" ]; then pass "window is 320x240"; else fail "window geometry '$geometry', expected 320x240"; fi

    # Let a few frames run, then tap Escape until the game notices (a tap may land before the loop runs).
    sleep 1
    status=""
    # Keys are sent to our window alone; only if that is ignored is it focused and typed into.
    for attempt in $(seq 1 20); do
        timeout 5 xdotool key --window "$window" Escape 2>/dev/null
        if [ "$attempt" -gt 10 ]; then
            timeout 5 xdotool windowfocus "$window" 2>/dev/null
            timeout 5 xdotool key Escape 2>/dev/null
        fi
        wait_for_exit "$game_pid" 1
        [ -n "$exit_status" ] && break
    done
    status="$exit_status"
    if [ -z "$status" ]; then
        fail "Escape did not end the game within 20 s"
    elif [ "$status" -eq 0 ]; then
        pass "Escape ends the game with status 0"
    else
        fail "the game ended with status $status after Escape"
        tail -n 40 "$work/run.err"
    fi
fi

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed"
    exit 1
fi
echo "all checks passed"
exit 0
