#!/usr/bin/env bash
# X as a player sees it: the view jumps to the overview of the battlefield, both hands of four cards
# appear at the window edges, both ancients stand at their places on the ground, and the mana starts counting.
# Usage: game_match.sh PATH_TO_KELVOSHARD
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_setup "$1"

W=640
H=480
e2e_start_ready $W $H
e2e_settle || e2e_finish
e2e_shot start || e2e_finish

e2e_tap x && e2e_settle_jump || e2e_finish
e2e_shot overview || e2e_finish

# The view jumped: most of the scene (left of the overlay, below the title band) looks different,
# and the camera looks down at the ground, so far less sky shows.
moved="$(e2e_changed start overview 0 90 500 300)"
e2e_check "the view changed to the overview" "$moved > 0.5"
PURPLE='rgb(102,0,178)'
sky_before="$(e2e_near start 0 0 $W $H "$PURPLE")"
sky_after="$(e2e_near overview 0 0 $W $H "$PURPLE")"
e2e_check "less sky in the overview" "$sky_after < 0.5 * $sky_before"
ground="$(e2e_fraction overview 170 200 300 200 'g > b*1.15 && g > 0.12')"
e2e_check "the overview looks down onto the terrain" "$ground > 0.6"

# Both hands: cards 150 pixels high every height/6 = 80 pixels, bottoms at y 80 ... 320, so they cover rows
# 10 to 400. Red's column shows x 0..160, blue's width-155..width (the overlay covers blue's lower part).
red_black="$(e2e_near overview 0 12 158 386 black 3)"
red_grass="$(e2e_fraction overview 0 12 158 386 "$E2E_GRASS")"
e2e_check "red's card column is drawn (not black)" "$red_black < 0.15"
e2e_check "red's card column covers the terrain" "$red_grass < 0.1"
blue_black="$(e2e_near overview $((W - 153)) 12 152 270 black 3)"
blue_grass="$(e2e_fraction overview $((W - 153)) 12 152 270 "$E2E_GRASS")"
e2e_check "blue's card column is drawn (not black)" "$blue_black < 0.15"
e2e_check "blue's card column covers the terrain" "$blue_grass < 0.1"
# No card reaches past its column: just inside of both columns the terrain shows.
inner_left="$(e2e_fraction overview 170 150 20 200 "$E2E_GRASS")"
inner_right="$(e2e_fraction overview $((W - 185)) 100 20 150 "$E2E_GRASS")"
e2e_check "terrain right of red's column" "$inner_left > 0.5"
e2e_check "terrain left of blue's column" "$inner_right > 0.5"

# The ancients: red's at (70, ground, 40) in front of the overview camera. Its team colour shows between
# the ground under it and the top of the model (7.6 units), and no blue does.
REDDISH='r > 0.35 && r > 1.8*g && r > 1.8*b'
BLUISH='b > 0.35 && r < 0.3 && b > 1.4*g'
read -r bx by bw bh <<<"$(e2e_overview_box $E2E_OVERVIEW_YAW 70 40 7.6)"
e2e_log "red ancient expected in ${bw}x${bh}+${bx}+${by}"
red_here="$(e2e_fraction overview "$bx" "$by" "$bw" "$bh" "$REDDISH")"
blue_here="$(e2e_fraction overview "$bx" "$by" "$bw" "$bh" "$BLUISH")"
e2e_check "red's ancient stands at (70, ground, 40)" "$red_here > 0.01"
e2e_check "no blue at red's ancient" "$blue_here < 0.005"
# Nothing red floats above it (a model lifted off the ground would show there).
red_above="$(e2e_fraction overview "$bx" $((by - bh)) "$bw" "$bh" "$REDDISH")"
e2e_check "nothing red above red's ancient" "$red_above < 0.005"

# Blue's ancient at (20, ground, 90) is off to the right of the overview: turn the view right by moving
# the cursor 530 pixels right of the window centre (0.003 radians per pixel).
timeout 5 xdotool mousemove --window "$E2E_WINDOW" $((W / 2 + 530)) $((H / 2))
# The frame that answers P read the cursor; the one after it drew the turned view.
e2e_fence && e2e_settle || e2e_finish
e2e_shot turned || e2e_finish
read -r bx by bw bh <<<"$(e2e_overview_box "$(awk -v y=$E2E_OVERVIEW_YAW 'BEGIN { print y - 0.003 * 530 }')" 20 90 7.6)"
e2e_log "blue ancient expected in ${bw}x${bh}+${bx}+${by}"
blue_here="$(e2e_fraction turned "$bx" "$by" "$bw" "$bh" "$BLUISH")"
red_here="$(e2e_fraction turned "$bx" "$by" "$bw" "$bh" "$REDDISH")"
e2e_check "blue's ancient stands at (20, ground, 90)" "$blue_here > 0.01"
e2e_check "no red at blue's ancient" "$red_here < 0.005"
blue_above="$(e2e_fraction turned "$bx" $((by - bh)) "$bw" "$bh" "$BLUISH")"
e2e_check "nothing blue above blue's ancient" "$blue_above < 0.005"

# Mana grows by one every two seconds of play: red's figure at (40, 40) changes.
MANA_BOX="40 $((H - 40 - 32)) 60 38"
e2e_shot mana_a
e2e_wait_changed mana_a mana_b $MANA_BOX 0.02 60
mana_changed="$(e2e_changed mana_a mana_b $MANA_BOX)"
e2e_check "red's mana figure counts up" "$mana_changed > 0.02"
mana_blue="$(e2e_fraction mana_b $MANA_BOX 'b > 0.8 && r < 0.2 && g < 0.2')"
e2e_check "the mana figure is blue" "$mana_blue > 0.05"

e2e_stop_game
e2e_expect_status 0
e2e_no_output_matching "$E2E_OUT" 'Cannot start a match' "the match started"
e2e_finish
