#!/usr/bin/env bash
# Play again: a match played to a win (god-mode units of red rush blue's ancient), then Enter: "new match" is printed,
# the win picture gives way to both hands and the mana figures, and a second match is played to a win the same way.
# Usage: game_again.sh PATH_TO_KELVOSHARD
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_setup "$1"

W=640
H=480
e2e_start_game $W $H
e2e_wait_window 60 || e2e_finish
e2e_wait_scene 90 || e2e_finish

GRASS='g > r*1.1 && g > b*1.15 && g > 0.12'
# The lower part of red's card column, which the win picture leaves to the ground on this window; red's mana figure.
RED_LOWER="0 270 158 130"
MANA_BOX="40 $((H - 72)) 60 38"
MANA_BLUE='rgb(0,0,255)'

# win_count: how many wins the game has printed.
win_count() {
    grep -o 'red won' "$E2E_OUT" | wc -l
}

# play_to_win WINS NAME: rounds of god-mode red units until the game has printed WINS wins; a screenshot NAME is taken
# during the fight.
play_to_win() {
    local wins=$1 shot=$2 round key
    for round in $(seq 1 8); do
        for key in 1 2 3 4; do
            e2e_tap "$key" 1 0.3
        done
        [ "$round" -eq 2 ] && e2e_shot "$shot"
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

e2e_tap x
e2e_fence 30 || e2e_finish
e2e_tap F6
e2e_fence 30 || e2e_finish
play_to_win 1 first_fight
e2e_fence 30 || e2e_finish
e2e_shot first_won || e2e_finish
e2e_check "the first win shows its picture over red's cards" "$(e2e_fraction first_won $RED_LOWER "$GRASS") > 0.5"

e2e_tap Return
if e2e_wait_output 'new match$' 30; then e2e_pass "Enter printed 'new match'"; else e2e_fail "Enter printed no 'new match'"; fi
e2e_fence 30 || e2e_finish
e2e_shot again || e2e_finish
e2e_check "red's cards are back" "$(e2e_fraction again $RED_LOWER "$GRASS") < 0.1"
e2e_check "red's mana figure is back" "$(e2e_near again $MANA_BOX "$MANA_BLUE" 0) > 0.01"
e2e_check "the win picture is gone" "$(e2e_changed first_won again 0 0 $W 250) > 0.3"
if [ "$(grep -o 'Position:.*' "$E2E_OUT" | tail -n 1)" = "Position: 21 38 44" ]; then
    e2e_pass "the camera is at the overview"
else
    e2e_fail "the camera is not at the overview: $(grep -o 'Position:.*' "$E2E_OUT" | tail -n 1)"
fi

play_to_win 2 second_fight
e2e_check "cards were shown in the second match" "$(e2e_fraction second_fight $RED_LOWER "$GRASS") < 0.1"
e2e_check "mana was shown in the second match" "$(e2e_near second_fight $MANA_BOX "$MANA_BLUE" 0) > 0.01"
e2e_no_output_matching "$E2E_OUT" 'blue won' "blue did not win"

e2e_stop_game 20
e2e_expect_status 0
e2e_finish
