#!/usr/bin/env bash
# C held clears the battlefield as a player sees it: both hands and every unit go, the mana stops growing;
# X then starts a new match with new hands and new ancients, and the mana grows again.
# Usage: game_clear.sh PATH_TO_KELVOSHARD
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_setup "$1"

W=640
H=480
e2e_start_ready $W $H

# The card columns below the title band and above the overlay, and the dark blue of the card pictures
# (the sky's purple has more red).
RED_COLUMN="0 90 158 310"
BLUE_COLUMN="$((W - 153)) 90 150 190"
CARD='b > r+0.04 && b > g+0.04 && r < 0.3'

MANA_BOX="40 $((H - 40 - 32)) 60 38"
REDDISH='r > 0.35 && r > 1.8*g && r > 1.8*b'
read -r ax ay aw ah <<<"$(e2e_overview_box $E2E_OVERVIEW_YAW 70 40 7.6)"

# A match, and a few red units of god mode, so that there are units besides the ancients.
e2e_taps x F6 1 4 && e2e_settle || e2e_finish
e2e_shot playing || e2e_finish
e2e_check "red's cards are dealt" "$(e2e_fraction playing $RED_COLUMN "$CARD") > 0.4"
e2e_check "blue's cards are dealt" "$(e2e_fraction playing $BLUE_COLUMN "$CARD") > 0.4"
e2e_check "red's ancient stands" "$(e2e_fraction playing $ax $ay $aw $ah "$REDDISH") > 0.01"
# Units are small from up here and their red is dark: every pixel of the field's middle is judged.
UNIT_RED='r > 0.12 && r > 2.5*g && r > 2.5*b'
FIELD="170 200 300 200"
e2e_check "red units are on the field" "$(e2e_fraction playing $FIELD "$UNIT_RED" 60000) > 0.0005"

e2e_hold c 1.0 && e2e_settle || e2e_finish
e2e_shot cleared || e2e_finish
e2e_check "C cleared red's cards" "$(e2e_fraction cleared $RED_COLUMN "$CARD") < 0.02"
e2e_check "C cleared blue's cards" "$(e2e_fraction cleared $BLUE_COLUMN "$CARD") < 0.02"
e2e_check "C removed red's ancient" "$(e2e_fraction cleared $ax $ay $aw $ah "$REDDISH") < 0.002"
# Every unit is gone: the middle of the field shows only terrain.
e2e_check "C removed the red units" "$(e2e_fraction cleared $FIELD "$UNIT_RED" 60000) < 0.0002"
# Mana stays where it was and no longer grows, over more than two mana periods of play.
e2e_play 4.5 && e2e_settle || e2e_finish
e2e_shot idle || e2e_finish
e2e_check "the mana figure is still shown" "$(e2e_fraction idle $MANA_BOX 'b > 0.8 && r < 0.2 && g < 0.2') > 0.05"
e2e_check "the mana stopped growing" "$(e2e_changed cleared idle $MANA_BOX) < 0.002"

e2e_tap x && e2e_settle_jump || e2e_finish
e2e_shot restarted || e2e_finish
e2e_check "X deals red's cards again" "$(e2e_fraction restarted $RED_COLUMN "$CARD") > 0.4"
e2e_check "X deals blue's cards again" "$(e2e_fraction restarted $BLUE_COLUMN "$CARD") > 0.4"
e2e_check "X places red's ancient again" "$(e2e_fraction restarted $ax $ay $aw $ah "$REDDISH") > 0.01"
e2e_wait_changed restarted growing $MANA_BOX 0.02 60
e2e_check "the mana grows again" "$(e2e_changed restarted growing $MANA_BOX) > 0.02"

e2e_stop_game
e2e_expect_status 0
e2e_finish
