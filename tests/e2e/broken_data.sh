#!/usr/bin/env bash
# The real game against a data tree with one hand-made mistake in it, for every case of broken_data.cases: it must say
# what is wrong (naming the file where it reports at all), keep its window alive through start-up and a match
# attempt with god-mode spawns of both teams, and still end on Escape with status 0.
# Usage: broken_data.sh PATH_TO_KELVOSHARD [CASE_NAME_REGEX]
# Runs under the current DISPLAY, or starts its own Xvfb when there is none.
set -u

game="$(readlink -f "${1:?usage: broken_data.sh PATH_TO_KELVOSHARD [CASE_NAME_REGEX]}")"
only="${2:-}"
script_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
data_dir="$(cd "$script_dir/../../data" && pwd)"
cases_file="$script_dir/broken_data.cases"
work="$(mktemp -d /tmp/kelvo-e2e-broken-XXXXXX)"
own_xvfb=""
game_pid=""
failures=0
ran=0

cleanup() {
    if [ -n "$game_pid" ] && kill -0 "$game_pid" 2>/dev/null; then
        kill -9 "$game_pid" 2>/dev/null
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

# --- Breaking helpers, used by the second field of the table. Each writes a new file rather than editing in place.

# set_line FILE N TEXT: line N of FILE reads TEXT.
set_line() {
    awk -v n="$2" -v text="$3" 'NR == n { print text; next } { print }' "$1" >"$1.new" && mv "$1.new" "$1"
}

# keep_lines FILE N: FILE ends after its line N.
keep_lines() {
    head -n "$2" "$1" >"$1.new" && mv "$1.new" "$1"
}

# keep_bytes FILE N: FILE ends after its first N bytes.
keep_bytes() {
    head -c "$2" "$1" >"$1.new" && mv "$1.new" "$1"
}

# line_of FILE TEXT: the number of the first line of FILE that reads exactly TEXT.
line_of() {
    grep -nxF -- "$2" "$1" | head -n 1 | cut -d: -f1
}

# picture FILE OPTIONS... OUTPUT: FILE converted by ImageMagick (the output names the format, like BMP3:FILE).
picture() {
    local source="$1"
    shift
    cp "$source" "$work/source.${source##*.}" && convert "$work/source.${source##*.}" "$@"
}

# --- The display.

display_answers() {
    [ -n "${DISPLAY:-}" ] && timeout 5 xdotool getdisplaygeometry >/dev/null 2>&1
}

if ! display_answers; then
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

# --- Driving the game.

window=""

# Waits up to 60 s for the game's window; the game may also die first.
wait_for_window() {
    window=""
    for _ in $(seq 1 600); do
        window="$(timeout 5 xdotool search --pid "$game_pid" --name '^KELVOSHARD$' 2>/dev/null | head -n 1)"
        [ -n "$window" ] && return 0
        kill -0 "$game_pid" 2>/dev/null || return 1
        sleep 0.1
    done
    return 1
}

# Taps keys in the game's window, one at a time, so that each lands in a frame of its own.
tap() {
    local key
    for key in "$@"; do
        timeout 5 xdotool key --window "$window" "$key" 2>/dev/null
        sleep 0.08
    done
}

alive() {
    kill -0 "$game_pid" 2>/dev/null
}

# The main loop runs once P prints the camera position (loading is over by then). Up to 90 s.
wait_for_frames() {
    for _ in $(seq 1 180); do
        alive || return 1
        grep -q "Position:" "$1" 2>/dev/null && return 0
        tap p
        sleep 0.5
    done
    return 1
}

# Taps Escape until the game ends (up to 20 s); sets exit_status ("" when it did not end).
exit_status=""
quit_game() {
    exit_status=""
    for _ in $(seq 1 20); do
        tap Escape
        for _ in $(seq 1 10); do
            if ! alive; then
                wait "$game_pid"
                exit_status=$?
                game_pid=""
                return
            fi
            sleep 0.1
        done
    done
}

# run_case NAME BREAK MODE PATTERN...
run_case() {
    local name="$1" breakage="$2" mode="$3"
    shift 3
    local tree="$work/$name"
    local out="$work/$name.out" err="$work/$name.err"
    local before="$failures"

    rm -rf "$tree"
    cp -r "$data_dir" "$tree"
    if ! (cd "$tree" && eval "$breakage") >"$work/break.log" 2>&1; then
        fail "$name: could not break the data tree: $(cat "$work/break.log")"
        return
    fi

    # Opening the window comes before any data is read; when the X server refuses it now and then under load,
    # that says nothing about the data, so the start is tried again.
    local attempt
    for attempt in 1 2 3; do
        (cd "$tree" && exec "$game" 480 360) >"$out" 2>"$err" &
        game_pid=$!
        wait_for_window && break
        alive && break
        wait "$game_pid" 2>/dev/null
        game_pid=""
        grep -q "Failed to open GLFW window" "$err" || break
        echo "note: $name: the window could not be opened (attempt $attempt), starting again"
        sleep 1
    done

    if [ -z "$game_pid" ] || [ -z "$window" ]; then
        fail "$name: no window (the game $(alive && echo 'is still loading' || echo 'died'))"
    elif ! wait_for_frames "$out"; then
        fail "$name: the game $(alive && echo 'never answered P' || echo 'died during start-up')"
    else
        sleep 0.5
        # A match attempt, cards of both hands, then god-mode spawns of every kind for both teams.
        tap x
        sleep 0.5
        tap 1 2 3 4 KP_1 KP_2 KP_3 KP_4 KP_5 y u
        tap F6 1 2 3 4 KP_1 KP_2 KP_3 KP_4 KP_5 F6 F1 F4 F5 F8
        sleep 1.5
        alive || fail "$name: the game died after X and the card keys"
    fi

    if alive; then
        quit_game
        if [ -z "$exit_status" ]; then
            fail "$name: Escape did not end the game"
            kill -9 "$game_pid" 2>/dev/null
            game_pid=""
        elif [ "$exit_status" -ne 0 ]; then
            fail "$name: the game ended with status $exit_status after Escape"
        fi
    else
        [ -n "$game_pid" ] && wait "$game_pid" 2>/dev/null
        game_pid=""
    fi

    local pattern
    for pattern in "$@"; do
        grep -qE -- "$pattern" "$out" || fail "$name: standard output lacks /$pattern/"
    done
    if [ "$mode" = "play" ] && grep -q "Cannot start a match" "$out"; then
        fail "$name: the match did not start: $(grep "Cannot start a match" "$out")"
    fi
    if [ "$mode" = "refuse" ] && ! grep -q "Cannot start a match" "$out"; then
        fail "$name: a match started on broken unit kinds or assets"
    fi
    if grep -qE "runtime error|AddressSanitizer|LeakSanitizer|terminate called" "$err"; then
        fail "$name: sanitizer or runtime report on standard error"
    fi

    if [ "$failures" -eq "$before" ]; then
        echo "ok: $name"
    else
        echo "--- $name: standard output"
        tail -n 30 "$out"
        echo "--- $name: standard error"
        tail -n 30 "$err"
    fi
    rm -rf "$tree"
}

while IFS= read -r line <&3; do
    case "$line" in '' | '#'*) continue ;; esac
    fields=()
    rest="$line"
    while [[ "$rest" == *" | "* ]]; do
        fields+=("${rest%%" | "*}")
        rest="${rest#*" | "}"
    done
    fields+=("$rest")
    if [ "${#fields[@]}" -lt 3 ]; then
        fail "broken_data.cases: expected at least three fields, got: $line"
        continue
    fi
    if [ -n "$only" ] && ! [[ "${fields[0]}" =~ $only ]]; then
        continue
    fi
    ran=$((ran + 1))
    run_case "${fields[@]}"
done 3<"$cases_file"

if [ "$ran" -eq 0 ]; then
    echo "FAIL: no case matched '$only'"
    exit 1
fi
if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed in $ran case(s)"
    exit 1
fi
echo "all $ran cases passed"
exit 0
