#!/usr/bin/env bash
# Play again: a match played to a win (god-mode units of red rush blue's ancient), then Enter: "new match" is printed,
# the win picture gives way to both hands and the mana figures, the camera is at the overview, and a second match is
# played to a win the same way, with its cards and mana on screen.
# Usage: game_again.sh PATH_TO_KELVOSHARD
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_setup "$1"

W=640
H=480
e2e_start_ready $W $H

# The lower part of red's card column, which the win picture leaves to the ground on this window; red's mana figure.
RED_LOWER="0 270 158 130"
MANA_BOX="40 $((H - 72)) 60 38"
MANA_BLUE='rgb(0,0,255)'

win_count() {
    grep -o 'red won' "$E2E_OUT" | wc -l
}

# play_to_win WINS NAME: rounds of one god-mode unit of each kind for red until the game has printed WINS wins; the
# screenshot NAME is taken during the fight.
play_to_win() {
    local wins=$1 shot=$2 round
    for round in $(seq 1 8); do
        e2e_taps 1 2 3 4 || e2e_finish
        if [ "$round" -eq 2 ]; then
            e2e_settle && e2e_shot "$shot"
        fi
        [ "$(win_count)" -ge "$wins" ] && break
    done
    [ -s "$(e2e_file "$shot")" ] || e2e_shot "$shot"
    local deadline=$((SECONDS + 150))
    while [ "$(win_count)" -lt "$wins" ] && [ "$SECONDS" -lt "$deadline" ]; do
        e2e_game_running || break
        sleep 0.5
    done
    e2e_check "red won match $wins" "$(win_count) >= $wins"
}

e2e_taps x F6 || e2e_finish
play_to_win 1 first_fight
e2e_settle || e2e_finish
e2e_shot first_won || e2e_finish
e2e_check "the first win shows its picture over red's cards" "$(e2e_fraction first_won $RED_LOWER "$E2E_GRASS") > 0.5"

e2e_tap Return || e2e_finish
if grep -q 'new match$' "$E2E_OUT"; then e2e_pass "Enter printed 'new match'"; else e2e_fail "Enter printed no 'new match'"; fi
e2e_settle_jump || e2e_finish
e2e_shot again || e2e_finish
e2e_check "red's cards are back" "$(e2e_fraction again $RED_LOWER "$E2E_GRASS") < 0.1"
e2e_check "red's mana figure is back" "$(e2e_near again $MANA_BOX "$MANA_BLUE" 0) > 0.01"
e2e_check "the win picture is gone" "$(e2e_changed first_won again 0 0 $W 250) > 0.3"
if [ "$(e2e_last_position)" = "21 38 44" ]; then
    e2e_pass "the camera is at the overview"
else
    e2e_fail "the camera is not at the overview: $(e2e_last_position)"
fi

play_to_win 2 second_fight
e2e_check "cards were shown in the second match" "$(e2e_fraction second_fight $RED_LOWER "$E2E_GRASS") < 0.1"
e2e_check "mana was shown in the second match" "$(e2e_near second_fight $MANA_BOX "$MANA_BLUE" 0) > 0.01"
e2e_no_output_matching "$E2E_OUT" 'blue won' "blue did not win"

e2e_stop_game
e2e_expect_status 0
e2e_finish
