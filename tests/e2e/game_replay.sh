#!/usr/bin/env bash
# A match recorded in the real window replays bit for bit. The game runs with KELVOSHARD_RECORD naming a file; X
# starts a match, F6 turns god mode on and keys 1 to 4 send red units until red's win is printed; Escape ends the
# game, which closes the recording. kelvoshard-sim replay of that file must then exit 0 and name the same winner.
# Every tap waits for the frame that carried it (e2e_tap).
# Usage: game_replay.sh PATH_TO_KELVOSHARD PATH_TO_KELVOSHARD_SIM
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_setup "$1"
SIM="$(readlink -f "${2:?usage: $0 PATH_TO_KELVOSHARD PATH_TO_KELVOSHARD_SIM}")"
[ -x "$SIM" ] || { echo "FAIL: no kelvoshard-sim at $SIM"; exit 1; }

RECORDING="$E2E_WORK/match.rec"
W=640
H=480
# Exported, so that a game started again after a refused window records too.
export KELVOSHARD_RECORD="$RECORDING"
e2e_start_shown $W $H

# X starts a match only once a second has passed since start-up; the overview eye, printed with the key after it,
# shows that it did.
e2e_wait_x_accepted
e2e_taps x F6 || e2e_finish
if [ "$(e2e_last_position)" != "21 38 44" ]; then
    e2e_fail "X never started a match (the eye is at $(e2e_last_position))"
    e2e_dump_output
    e2e_finish
fi
e2e_pass "X started a match"

start=$SECONDS
for round in $(seq 1 8); do
    e2e_taps 1 2 3 4 || e2e_finish
    grep -q 'won' "$E2E_OUT" 2>/dev/null && break
done
e2e_log "red units sent in $((SECONDS - start)) s"
if e2e_wait_output 'won' 150; then
    e2e_log "the match ended after $((SECONDS - start)) s"
else
    e2e_fail "no team won within $((SECONDS - start)) s"
fi
printed="$(grep -o -m 1 -E '(red|blue) won' "$E2E_OUT" | head -n 1 | cut -d' ' -f1)"

e2e_stop_game
e2e_expect_status 0
[ -s "$RECORDING" ] || { e2e_fail "no recording at $RECORDING"; e2e_finish; }
e2e_log "recording: $(wc -l < "$RECORDING") lines, $(grep -c '^f ' "$RECORDING") frames"
if tail -n 1 "$RECORDING" | grep -q '^end '; then e2e_pass "the recording ends with its end line"; else e2e_fail "the recording lacks its end line"; fi

"$SIM" replay "$RECORDING" --data "$E2E_DATA" > "$E2E_WORK/replay.out" 2>&1
status=$?
cat "$E2E_WORK/replay.out"
if [ "$status" -eq 0 ]; then e2e_pass "the replay exits 0"; else e2e_fail "the replay exits $status"; fi
if grep -qx "winner: $printed" "$E2E_WORK/replay.out"; then
    e2e_pass "the replay names the winner the game printed ($printed)"
else
    e2e_fail "the game printed '$printed won', the replay says '$(grep '^winner:' "$E2E_WORK/replay.out")'"
fi
frames="$(grep -c '^f ' "$RECORDING")"
if grep -qx "frames: $frames" "$E2E_WORK/replay.out"; then
    e2e_pass "the replay stepped all $frames frames"
else
    e2e_fail "the recording holds $frames frames, the replay says '$(grep '^frames:' "$E2E_WORK/replay.out")'"
fi
e2e_finish
