#!/usr/bin/env bash
# A recorded match watched in the window: kelvoshard --replay FILE plays it to the winner the match had, its rules
# ending on the recording's final hash (KELVOSHARD_REPLAY_HASH=1 asks for the "replay end:" line), the status line
# showing the speed. Files that cannot be replayed (empty, cut inside a line, another version, made with
# other data, missing) are refused with one line on standard error and status 2, before any window opens.
# The match is recorded as in game_replay.sh: X, F6, and red units until red's win is printed.
# Usage: game_replay_window.sh PATH_TO_KELVOSHARD
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_setup "$1"

W=640
H=480

# The refusals come first: they need no recording of this run.
refused() {
    local name=$1
    local file=$2
    local says=$3
    local out="$E2E_WORK/$name.out"
    local err="$E2E_WORK/$name.err"
    (cd "$E2E_DATA" && exec timeout 60 "$E2E_GAME" $W $H --replay "$file") >"$out" 2>"$err"
    local status=$?
    E2E_CASE="$name"
    if [ "$status" -eq 2 ]; then e2e_pass "exit status 2"; else e2e_fail "exit status $status, expected 2"; fi
    if [ "$(wc -l <"$err")" -eq 1 ] && grep -q "^kelvoshard: .*$says" "$err"; then
        e2e_pass "one line: $(cat "$err")"
    else
        e2e_fail "expected one line saying '$says', got: $(cat "$err")"
    fi
    # No window was made: nothing of the loading was written.
    if [ -s "$out" ]; then e2e_fail "standard output is not empty: $(head -c 200 "$out")"; else e2e_pass "no output"; fi
    E2E_CASE=""
}

RECORDING="$E2E_WORK/match.rec"
export KELVOSHARD_RECORD="$RECORDING"
e2e_start_shown $W $H
e2e_wait_x_accepted
e2e_taps x F6 || e2e_finish
for round in $(seq 1 8); do
    e2e_taps 1 2 3 4 || e2e_finish
    grep -q 'won' "$E2E_OUT" 2>/dev/null && break
done
e2e_wait_output 'won' 150 || { e2e_fail "no team won"; e2e_finish; }
printed="$(grep -o -m 1 -E '(red|blue) won' "$E2E_OUT" | head -n 1)"
e2e_stop_game
e2e_expect_status 0
unset KELVOSHARD_RECORD
tail -n 1 "$RECORDING" | grep -q '^end ' || { e2e_fail "the recording lacks its end line"; e2e_finish; }
recorded_hash="$(tail -n 1 "$RECORDING" | cut -d' ' -f3)"
recorded_frames="$(tail -n 1 "$RECORDING" | cut -d' ' -f2)"
e2e_log "recorded $recorded_frames frames, $printed, final hash $recorded_hash"

: >"$E2E_WORK/empty.rec"
head -c -7 "$RECORDING" >"$E2E_WORK/cut.rec"
sed '1s/.*/kelvoshard-record 99/' "$RECORDING" >"$E2E_WORK/version.rec"
sed '2s/.*/setup 0123456789abcdef/' "$RECORDING" >"$E2E_WORK/other.rec"
refused empty "$E2E_WORK/empty.rec" "ends before its header"
refused cut "$E2E_WORK/cut.rec" "cut short"
refused version "$E2E_WORK/version.rec" "expected version 1"
refused other-data "$E2E_WORK/other.rec" "made with other data"
refused missing "$E2E_WORK/missing.rec" "cannot open the recording"

# Eight times faster; the status line low in the middle says so.
export KELVOSHARD_REPLAY_HASH=1
e2e_start_game $W $H --replay "$RECORDING"
e2e_wait_window 60 || e2e_finish
e2e_wait_scene 90 || e2e_finish
e2e_taps bracketright bracketright bracketright || e2e_finish
e2e_settle || e2e_finish
e2e_shot fast
status="$(e2e_fraction fast $((W / 4)) $((H - 100)) $((W / 2)) 40 "$E2E_WHITE")"
e2e_check "the status line is drawn" "${status:-0} > 0.01"

# "red won" ends without a line feed, so the line may follow it on the same line.
if e2e_wait_output 'replay end: ' 240; then
    e2e_pass "the replay reached its end"
else
    e2e_fail "no 'replay end:' line"
    e2e_dump_output
fi
replayed="$(grep -o -m 1 -E '(red|blue) won' "$E2E_OUT" | head -n 1)"
if [ "$replayed" = "$printed" ]; then e2e_pass "the replay's winner: $replayed"; else e2e_fail "the match: '$printed', the replay: '$replayed'"; fi
end_line="$(grep -o -m 1 'replay end: frames [0-9]* hash [0-9a-f]*' "$E2E_OUT")"
if [ "$end_line" = "replay end: frames $recorded_frames hash $recorded_hash" ]; then
    e2e_pass "the rules end on the recording's hash ($end_line)"
else
    e2e_fail "expected 'replay end: frames $recorded_frames hash $recorded_hash', got '$end_line'"
fi
# The win picture shows as it did at the end of the match.
e2e_settle || e2e_finish
e2e_shot end
# Its big letters are a light peach, which nothing else in the window is.
letters="$(e2e_fraction end 0 40 $W 140 'r > 0.9 && g > 0.7 && g < 0.9 && b > 0.5 && b < 0.8')"
e2e_check "the win picture shows" "${letters:-0} > 0.1"

e2e_stop_game
e2e_expect_status 0
e2e_finish
