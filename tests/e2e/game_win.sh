#!/usr/bin/env bash
# A match played to its end: with god mode on, keys 1 to 4 send red units straight onto the field; they
# rush blue's ancient, the game prints "red won", and the win picture takes the place of the cards and
# the overlay for good.
# Usage: game_win.sh PATH_TO_KELVOSHARD
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_setup "$1"

W=640
H=480
e2e_start_ready $W $H

# The lower part of both card columns, and the overlay; the win picture is clear there on this window.
RED_LOWER="0 270 158 130"
OVERLAY="500 $((H - 190)) $((W - 500)) 180"
MANA_BOX="40 $((H - 40 - 32)) 60 38"

e2e_taps x F6 || e2e_finish

# Rounds of one unit of each kind for red, until the match ends or 32 units are out.
start=$SECONDS
for round in $(seq 1 8); do
    e2e_taps 1 2 3 4 || e2e_finish
    if [ "$round" -eq 2 ]; then
        e2e_settle && e2e_shot fighting
    fi
    grep -q 'won' "$E2E_OUT" 2>/dev/null && break
done
e2e_log "red units sent in $((SECONDS - start)) s"
[ -s "$(e2e_file fighting)" ] || e2e_shot fighting

if e2e_wait_output 'won' 150; then
    e2e_log "the match ended after $((SECONDS - start)) s"
else
    e2e_fail "no team won within $((SECONDS - start)) s"
fi
output="$(cat "$E2E_OUT")"
if echo "$output" | grep -q 'red won'; then e2e_pass "the game printed 'red won'"; else e2e_fail "no 'red won' in: $output"; fi
e2e_no_output_matching "$E2E_OUT" 'blue won' "blue did not win"
# The message has no line end of its own: what follows it (the next answer to P, if any) is on the same line.
after="$(grep -ob 'red won' "$E2E_OUT" | head -n 1 | cut -d: -f1)"
if [ -n "$after" ]; then
    next="$(tail -c +$((after + 8)) "$E2E_OUT" | head -c 1 | od -An -c | tr -d ' ')"
    if [ "$next" != '\n' ]; then
        e2e_pass "the win message ends without a line end"
    else
        e2e_fail "the win message is followed by a line end"
    fi
fi

e2e_settle || e2e_finish
e2e_shot won || e2e_finish
e2e_check "cards were shown before the win" "$(e2e_fraction fighting $RED_LOWER "$E2E_GRASS") < 0.1"
e2e_check "the overlay was shown before the win" "$(e2e_fraction fighting $OVERLAY "$E2E_WHITE") > 0.05"
e2e_check "the win picture changed the window" "$(e2e_changed fighting won 0 0 $W 250) > 0.3"
e2e_check "red's cards are gone" "$(e2e_fraction won $RED_LOWER "$E2E_GRASS") > 0.5"
e2e_check "the overlay is gone" "$(e2e_fraction won $OVERLAY "$E2E_WHITE") < 0.01"
e2e_check "the mana figure is gone" "$(e2e_fraction won $MANA_BOX 'b > 0.8 && r < 0.2 && g < 0.2') < 0.005"

# The picture stays while the game goes on: F1 does not bring the overlay back.
e2e_tap F1 && e2e_settle || e2e_finish
e2e_shot later
e2e_check "the win picture stays" "$(e2e_changed won later 0 0 $W 240) < 0.1"
e2e_check "the overlay stays hidden after F1" "$(e2e_fraction later $OVERLAY "$E2E_WHITE") < 0.01"

e2e_stop_game
e2e_expect_status 0
e2e_finish
