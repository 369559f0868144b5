#!/usr/bin/env bash
# The pause of a local match: B stops the battle and "paused" shows low in the middle; while paused the units stand
# still and god-mode card keys spawn nothing, yet the mouse still turns the view; the Pause key goes on, the word goes
# and the units walk again.
# Usage: game_pause.sh PATH_TO_KELVOSHARD
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_setup "$1"

W=640
H=480
# Where the status line's words are drawn, and the field between the card columns (the overlay's changing frame
# time is right of it).
STATUS="$((W / 4)) $((H - 100)) $((W / 2)) 40"
FIELD="160 70 324 300"

e2e_start_ready $W $H
e2e_taps x F6 1 KP_1 2 KP_2 || e2e_finish
e2e_settle_jump || e2e_finish
e2e_shot running
e2e_check "no status line while running" "$(e2e_fraction running $STATUS "$E2E_WHITE") < 0.002"

e2e_tap b || e2e_finish
e2e_settle || e2e_finish
e2e_shot paused
e2e_check "\"paused\" shows" "$(e2e_fraction paused $STATUS "$E2E_WHITE") > 0.01"
# Card keys in god mode would spawn units: paused, they do nothing, and nothing on the field moves.
e2e_taps 3 KP_3 4 KP_4 || e2e_finish
e2e_fence && e2e_fence && e2e_settle || e2e_finish
e2e_shot still
e2e_check "nothing moved or came while paused" "$(e2e_changed paused still $FIELD 12) < 0.001"

# The camera still flies. The game puts the pointer back in the middle after every frame it reads, and a move that
# lands between that warp and the frame's events is undone by it: the move is made again (five times at most, each
# after a drawn frame) until a frame has read it.
for attempt in 1 2 3 4 5; do
    timeout 5 xdotool mousemove --window "$E2E_WINDOW" $((W / 2 + 120)) $((H / 2))
    e2e_fence && e2e_settle || e2e_finish
    e2e_shot turned
    awk -v c="$(e2e_changed still turned $FIELD 12)" 'BEGIN { exit !(c > 0.2) }' && break
done
e2e_check "the mouse turned the view while paused" "$(e2e_changed still turned $FIELD 12) > 0.2"
e2e_check "still paused" "$(e2e_fraction turned $STATUS "$E2E_WHITE") > 0.01"

e2e_tap Pause || e2e_finish
e2e_settle || e2e_finish
e2e_shot resumed
e2e_check "\"paused\" is gone" "$(e2e_fraction resumed $STATUS "$E2E_WHITE") < 0.002"
if e2e_wait_changed resumed walking $FIELD 0.002 90; then
    e2e_pass "the units walk again"
else
    e2e_fail "nothing moved within 90 s of resuming"
fi

e2e_stop_game
e2e_expect_status 0
e2e_finish
