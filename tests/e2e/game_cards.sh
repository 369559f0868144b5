#!/usr/bin/env bash
# Playing cards as a player sees it: a card key with too little mana does nothing; with enough mana the card
# leaves the column, the mana figure drops and a unit appears in the team's spawn area; Y and U play the
# second card and deal one more.
# Usage: game_cards.sh PATH_TO_KELVOSHARD
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_setup "$1"

W=640
H=480
e2e_start_ready $W $H

# Card columns (cards 150 high every 80 pixels from y 80 up, rows 10..400): red's x 0..158, blue's from
# width-153; the overlay covers blue's column below row 280. Card slot k shows rows 10+80k .. 90+80k
# (the bottom card rows 250..400).
RED_COLUMN="0 10 158 390"
BLUE_COLUMN="$((W - 153)) 10 150 270"
# slot_box X WIDTH SLOT: the visible part of one card slot of a column.
slot_box() {
    echo "$1 $((10 + 80 * $3 + 4)) $2 72"
}
SCENE="170 90 300 300"
MANA_BOX="40 $((H - 40 - 32)) 60 38"

e2e_tap x && e2e_settle_jump || e2e_finish
e2e_shot dealt || e2e_finish
# The first frame of the match grants 1 mana; every card costs 2 or more.
e2e_taps 1 KP_1 && e2e_settle || e2e_finish
e2e_shot refused || e2e_finish
e2e_check "red's cards stay when mana is short" "$(e2e_changed dealt refused $RED_COLUMN) < 0.005"
e2e_check "blue's cards stay when mana is short" "$(e2e_changed dealt refused $BLUE_COLUMN) < 0.005"
e2e_check "no unit appears when mana is short" "$(e2e_changed dealt refused $SCENE) < 0.01"

# figure: a fingerprint of red's mana figure as the window shows it now; one figure always gives the same one.
# Quick, so that samples come well within the 2 seconds that each figure shows.
figure() {
    e2e_print $MANA_BOX 'b > 0.8 && r < 0.2 && g < 0.2'
}

# Mana grows one point per 2 seconds of play. Red's figure is sampled until it has shown five values since the
# match began: then both teams have at least 5, more than the dearest card's 4. A sample is the figure before
# the play; a later drop shows as a figure seen before.
seen=()
last=""
shots=0
deadline=$((SECONDS + 120))
while [ "${#seen[@]}" -lt 5 ] && [ "$SECONDS" -lt "$deadline" ]; do
    shots=$((shots + 1))
    print="$(figure)"
    if [ -n "$print" ] && [ "$print" != "$last" ]; then
        seen+=("$print")
        last="$print"
    fi
done
e2e_log "red's mana showed ${#seen[@]} different figures in $shots samples"
e2e_check "red's mana counted through several figures" "${#seen[@]} >= 5"
e2e_shot before_play || e2e_finish

e2e_taps 1 KP_2 && e2e_settle || e2e_finish
e2e_shot played || e2e_finish
played_print="$(figure)"
e2e_check "red's column changed after key 1" "$(e2e_changed before_play played $RED_COLUMN) > 0.03"
# Index 0 went: every slot now shows another card (unless it was dealt the same kind).
e2e_check "blue's column changed after keypad 2" "$(e2e_changed before_play played $BLUE_COLUMN) > 0.03"
e2e_check "blue's top card stayed (keypad 2 plays the second card)" \
    "$(e2e_changed before_play played $(slot_box $((W - 153)) 150 0)) < 0.01"

# The mana only grows by itself, so a figure seen before the play that shows again after it means the card was paid
# for: the figure right after the play, or one it rises through again (the figure before the play at the latest),
# so that a look that misses one value on a slow machine does not hide the drop.
dropped=""
seen_before() {
    local print
    for print in "${seen[@]}"; do
        [ "$print" = "$1" ] && return 0
    done
    return 1
}
[ "$played_print" != "$last" ] && seen_before "$played_print" && dropped="right after the play"

# Red's new unit stands in red's spawn area (x 60..69, z 50..59), seen from the overview camera.
read -r c1 r1 _ <<<"$(e2e_project 21 38 44 7.85 -0.488 60 "$(e2e_ground 60 50)" 50)"
read -r c2 r2 _ <<<"$(e2e_project 21 38 44 7.85 -0.488 70 "$(e2e_ground 70 60)" 60)"
left=$(( (c1 < c2 ? c1 : c2) - 30 ))
right=$(( (c1 > c2 ? c1 : c2) + 30 ))
top=$(( (r1 < r2 ? r1 : r2) - 50 ))
bottom=$(( (r1 > r2 ? r1 : r2) + 20 ))
SPAWN="$left $top $((right - left)) $((bottom - top))"
e2e_log "red's spawn area on screen: $SPAWN"
e2e_check "a unit appeared in red's spawn area" "$(e2e_changed before_play played $SPAWN) > 0.002"
# Units are small from up here and their red is dark: every pixel of the area is judged.
UNIT_RED='r > 0.12 && r > 2.5*g && r > 2.5*b'
red_before="$(e2e_fraction before_play $SPAWN "$UNIT_RED" 40000)"
red_after="$(e2e_fraction played $SPAWN "$UNIT_RED" 40000)"
e2e_check "the new unit wears red" "$red_after > $red_before"

# Y and U: each plays its team's second card and deals one more card to the bottom slot. Both teams spent at
# most 4 on the plays above; once red's figure has risen four times more, both have 4 again.
rises=0
last="$played_print"
deadline=$((SECONDS + 120))
while [ "$rises" -lt 4 ] && [ "$SECONDS" -lt "$deadline" ]; do
    shots=$((shots + 1))
    print="$(figure)"
    if [ -n "$print" ] && [ "$print" != "$last" ]; then
        rises=$((rises + 1))
        last="$print"
        [ -z "$dropped" ] && seen_before "$print" && dropped="on its way up again"
    fi
done
if [ -n "$dropped" ]; then
    e2e_pass "red's mana dropped back to a figure seen before ($dropped)"
else
    e2e_fail "red's mana figure did not drop"
fi
e2e_check "red's mana rose four times after the plays" "$rises >= 4"
e2e_settle && e2e_shot before_extra || e2e_finish
e2e_taps y u && e2e_settle || e2e_finish
e2e_shot extra || e2e_finish
e2e_check "Y changed red's second card" "$(e2e_changed before_extra extra $(slot_box 0 158 1)) > 0.1"
e2e_check "Y left red's top card" "$(e2e_changed before_extra extra $(slot_box 0 158 0)) < 0.01"
e2e_check "Y dealt into red's bottom slot" "$(e2e_changed before_extra extra 0 250 158 150) > 0.05"
e2e_check "U changed blue's second card" "$(e2e_changed before_extra extra $(slot_box $((W - 153)) 150 1)) > 0.1"
e2e_check "U left blue's top card" "$(e2e_changed before_extra extra $(slot_box $((W - 153)) 150 0)) < 0.01"

e2e_stop_game
e2e_expect_status 0
e2e_finish
