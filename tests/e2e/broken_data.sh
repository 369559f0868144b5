#!/usr/bin/env bash
# The real game against a data tree with one hand-made mistake in it, for every case of broken_data.cases: it must say
# what is wrong (naming the file where it reports at all), keep its window alive through start-up and a match
# attempt with god-mode spawns of both teams (each key carried out in a frame of its own), and still end on
# Escape with status 0.
# Usage: broken_data.sh PATH_TO_KELVOSHARD [CASE_NAME_REGEX]
#   BROKEN_DATA_JOBS=2   games played side by side, each on a private Xvfb of its own (a frame of a sanitized game
#                        takes a second or more, and every key waits for its frame); 1 plays them one after the
#                        other under the current DISPLAY, or a private Xvfb when there is none.
set -u

jobs="${BROKEN_DATA_JOBS:-2}"
worker="${BROKEN_DATA_WORKER:-}"
if [ -z "$worker" ] && [ "$jobs" -gt 1 ]; then
    logs="$(mktemp -d /tmp/kelvo-e2e-broken-XXXXXX)"
    pids=()
    trap 'kill "${pids[@]}" 2>/dev/null; rm -rf "$logs"' EXIT
    for ((w = 0; w < jobs; ++w)); do
        env -u DISPLAY BROKEN_DATA_WORKER="$w" bash "$0" "$@" >"$logs/worker$w.log" 2>&1 &
        pids+=($!)
    done
    statuses=()
    for ((w = 0; w < jobs; ++w)); do
        wait "${pids[$w]}"
        statuses+=($?)
    done
    total=0
    for ((w = 0; w < jobs; ++w)); do
        echo "=== games $((w + 1)) of $jobs"
        cat "$logs/worker$w.log"
        count="$(sed -n 's/^\([0-9]*\) case(s) run$/\1/p' "$logs/worker$w.log" | tail -n 1)"
        total=$((total + ${count:-0}))
    done
    echo "$total case(s) run in $jobs games side by side"
    for status in "${statuses[@]}"; do
        [ "$status" -ne 0 ] && [ "$status" -ne 77 ] && exit 1
    done
    [ "$total" -gt 0 ] && exit 0
    [ "${statuses[0]}" -eq 77 ] && exit 77
    echo "FAIL: no case matched '${2:-}'"
    exit 1
fi

source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
only="${2:-}"
cases_file="$E2E_LIB_DIR/broken_data.cases"
shipped_data="$E2E_DATA"
ran=0
matched=0
e2e_setup "${1:-}"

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
    cp "$source" "$E2E_WORK/source.${source##*.}" && convert "$E2E_WORK/source.${source##*.}" "$@"
}

# --- Playing on the broken tree.

# run_case NAME BREAK MODE PATTERN...
run_case() {
    local name="$1" breakage="$2" mode="$3"
    shift 3
    local tree="$E2E_WORK/$name"
    local before="$E2E_FAILURES"
    E2E_CASE="$name"

    rm -rf "$tree"
    cp -r "$shipped_data" "$tree"
    if ! (cd "$tree" && eval "$breakage") >"$E2E_WORK/break.log" 2>&1; then
        e2e_fail "could not break the data tree: $(cat "$E2E_WORK/break.log")"
        E2E_CASE=""
        return
    fi

    E2E_DATA="$tree"
    e2e_start_game 480 360
    # The first answer to P says that loading is over and the main loop runs. Then one command per frame (a frame
    # under AddressSanitizer takes a second or more, so the list keeps to what reads the data): a match attempt;
    # Y and U, which deal one more card each; god-mode spawns of every kind for both teams; the two switches that
    # walk every texture.
    if e2e_wait_window 60 && e2e_fence; then
        e2e_wait_x_accepted
        # X jumps to the overview whether or not a match can start; the report after the next key shows it.
        if e2e_tap x && e2e_tap y; then
            if [ "$(e2e_last_position)" != "21 38 44" ]; then
                e2e_fail "X did not jump to the overview (the eye is at $(e2e_last_position))"
            fi
            e2e_taps u F6 1 2 3 4 KP_1 KP_2 KP_3 KP_4 KP_5 F4 F5
        fi
        e2e_game_running || e2e_fail "the game died after X and the card keys"
    fi

    if e2e_game_running; then
        e2e_stop_game
        if [ -z "$E2E_STATUS" ]; then
            e2e_fail "Escape did not end the game"
            e2e_kill_game
        elif [ "$E2E_STATUS" -ne 0 ]; then
            e2e_fail "the game ended with status $E2E_STATUS after Escape"
        fi
    else
        e2e_wait_exit 1
    fi

    local pattern
    for pattern in "$@"; do
        grep -qE -- "$pattern" "$E2E_OUT" || e2e_fail "standard output lacks /$pattern/"
    done
    if [ "$mode" = "play" ] && grep -q "Cannot start a match" "$E2E_OUT"; then
        e2e_fail "the match did not start: $(grep -ao "Cannot start a match.*" "$E2E_OUT")"
    fi
    if [ "$mode" = "refuse" ] && ! grep -q "Cannot start a match" "$E2E_OUT"; then
        e2e_fail "a match started on broken unit kinds or assets"
    fi
    if grep -qE "runtime error|AddressSanitizer|LeakSanitizer|terminate called" "$E2E_ERR"; then
        e2e_fail "sanitizer or runtime report on standard error"
    fi

    if [ "$E2E_FAILURES" -eq "$before" ]; then
        echo "ok: $name"
    else
        e2e_dump_output
    fi
    E2E_CASE=""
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
        e2e_fail "broken_data.cases: expected at least three fields, got: $line"
        continue
    fi
    if [ -n "$only" ] && ! [[ "${fields[0]}" =~ $only ]]; then
        continue
    fi
    matched=$((matched + 1))
    # A worker plays every JOBS-th case.
    [ -n "$worker" ] && [ $(((matched - 1) % jobs)) -ne "$worker" ] && continue
    ran=$((ran + 1))
    run_case "${fields[@]}"
done 3<"$cases_file"

[ "$ran" -gt 0 ] || [ -n "$worker" ] || e2e_fail "no case matched '$only'"
echo "$ran case(s) run"
e2e_finish
