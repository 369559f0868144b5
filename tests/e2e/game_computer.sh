#!/usr/bin/env bash
# A match against the computer: F7 lets the computer play blue (it says so, and a cue appears beside blue's mana
# figure, nowhere before), X starts the match, red plays nothing, blue's cards are played (its mana figure goes back to
# a value it showed before) and blue wins. F7 again turns the computer off with its own line.
# Usage: game_computer.sh PATH_TO_KELVOSHARD
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_setup "$1"

# Wide enough for blue's mana figure, which stands at x 1240 whatever the window's width; low to keep frames quick.
W=1300
H=480
e2e_start_ready $W $H

# The mana figures (scale 0.8 on the baseline y 40) and the cues ("CPU", scale 0.5, same baseline) beside them.
BLUE_MANA="1238 $((H - 70)) 62 36"
BLUE_CUE="1150 $((H - 62)) 86 26"
RED_CUE="118 $((H - 62)) 86 26"
MANA_BLUE='rgb(0,0,255)'
BLUE_CUE_COLOUR='b > 0.85 && g > 0.45 && g < 0.75 && r < 0.45'
RED_CUE_COLOUR='r > 0.85 && g > 0.15 && g < 0.45 && b < 0.4'

e2e_settle || e2e_finish
e2e_shot before || e2e_finish
e2e_check "no cue beside blue's mana before F7" "$(e2e_fraction before $BLUE_CUE "$BLUE_CUE_COLOUR") < 0.01"
e2e_check "no cue beside red's mana before F7" "$(e2e_fraction before $RED_CUE "$RED_CUE_COLOUR") < 0.01"

e2e_tap F7 || e2e_finish
if grep -q 'computer plays blue: on$' "$E2E_OUT"; then
    e2e_pass "F7 printed 'computer plays blue: on'"
else
    e2e_fail "F7 printed no 'computer plays blue: on'"
    e2e_dump_output
    e2e_finish
fi
e2e_settle || e2e_finish
e2e_shot switched || e2e_finish
e2e_check "a cue beside blue's mana" "$(e2e_fraction switched $BLUE_CUE "$BLUE_CUE_COLOUR") > 0.05"
e2e_check "no cue beside red's mana" "$(e2e_fraction switched $RED_CUE "$RED_CUE_COLOUR") < 0.01"

# P answers with the eye of the frame before: one more fence shows where X put it.
e2e_tap x && e2e_settle || e2e_finish
if [ "$(e2e_last_position)" = "21 38 44" ]; then e2e_pass "X started the match"; else e2e_fail "X did not jump to the overview"; fi

# Every value blue's mana figure shows, by the checksum of its opaque pixels, from the 0 it showed before the match.
# The figure only grows by itself, one point at a time; showing a value again after another means a card was paid for.
declare -A seen=()
previous="$(e2e_mask_sum switched $BLUE_MANA "$MANA_BLUE")"
seen[$previous]=1
fell=""
looks=0
start=$SECONDS
while [ $((SECONDS - start)) -lt 300 ]; do
    grep -q 'won' "$E2E_OUT" 2>/dev/null && break
    e2e_game_running || break
    e2e_take_shot mana || continue
    # The win picture may have covered the figure since the last look.
    grep -q 'won' "$E2E_OUT" 2>/dev/null && break
    looks=$((looks + 1))
    [ "$(e2e_near mana $BLUE_MANA "$MANA_BLUE" 0)" = "0" ] && continue
    sum="$(e2e_mask_sum mana $BLUE_MANA "$MANA_BLUE")"
    if [ "$sum" != "$previous" ]; then
        if [ -n "${seen[$sum]:-}" ] && [ -z "$fell" ]; then
            fell=$((SECONDS - start))
            e2e_log "blue's mana fell back to an earlier value after $fell s"
        fi
        seen[$sum]=1
        previous="$sum"
    fi
done
e2e_log "$looks looks at blue's mana, ${#seen[@]} values seen"
if [ -n "$fell" ]; then e2e_pass "blue's mana fell at least once"; else e2e_fail "blue's mana never fell"; fi

if e2e_wait_output 'won' 120; then
    e2e_log "the match ended after $((SECONDS - start)) s"
else
    e2e_fail "no team won within $((SECONDS - start)) s"
fi
if grep -q 'blue won' "$E2E_OUT"; then e2e_pass "the game printed 'blue won'"; else e2e_fail "no 'blue won'"; fi
e2e_no_output_matching "$E2E_OUT" 'red won' "red did not win"

e2e_tap F7 || e2e_finish
if grep -q 'computer plays blue: off$' "$E2E_OUT"; then
    e2e_pass "F7 again printed 'computer plays blue: off'"
else
    e2e_fail "F7 again printed no 'computer plays blue: off'"
fi
e2e_check "one line per switch" "$(grep -c 'computer plays' "$E2E_OUT") == 2"

e2e_stop_game
e2e_expect_status 0
e2e_finish
