#!/usr/bin/env bash
# The rendering switches and the debug keys as a player sees them: F1 hides and shows the overlay, F and F3
# switch wireframe, F4, F5, F6 and F8 change their own overlay lines and nothing else, P prints the eye
# position, and W moves the eye.
# Usage: game_switches.sh PATH_TO_KELVOSHARD
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_setup "$1"

# Wide enough for the overlay's values right of x 500 (the first view needs no particular size).
W=1040
H=480
e2e_start_shown $W $H

# line_box BASELINE: the rows 1 to 13 pixels above a line's baseline (text of scale 0.5), which no
# neighbouring line reaches with its descenders or capitals.
line_box() {
    echo "500 $((H - $1 - 14)) $((W - 500)) 13"
}
OVERLAY="500 $((H - 195)) $((W - 500)) 195"
MANA_BOX="40 $((H - 40 - 32)) 60 38"
GODMODE=155
FRAMETIME=130
WIREFRAME=105
SAMPLING=80
MIPMAP=55
CULLING=30
ALL_LINES="175 $GODMODE $FRAMETIME $WIREFRAME $SAMPLING $MIPMAP $CULLING 5"

# only_line_changed A B BASELINE WHAT: the line of BASELINE differs between two shots, and no other switch line does.
only_line_changed() {
    local a=$1 b=$2 changed=$3 what=$4 line
    e2e_check "$what changes its overlay line" "$(e2e_changed "$a" "$b" $(line_box "$changed")) > 0.004"
    for line in $ALL_LINES; do
        [ "$line" = "$changed" ] || [ "$line" = "$FRAMETIME" ] && continue
        e2e_check "$what leaves the line at y $line" "$(e2e_changed "$a" "$b" $(line_box "$line")) < 0.002"
    done
}

# same_line A B BASELINE WHAT: the line reads as it did.
same_line() {
    e2e_check "$4" "$(e2e_changed "$1" "$2" $(line_box "$3")) < 0.002"
}

e2e_fence && e2e_settle || e2e_finish
e2e_shot base || e2e_finish

# P prints the eye of the first view (nothing has moved it yet).
if grep -q '^Position: ' "$E2E_OUT"; then
    line="$(grep -m1 '^Position: ' "$E2E_OUT")"
    if [ "$line" = "Position: 0 0 5" ]; then e2e_pass "P prints '$line'"; else e2e_fail "P printed '$line', expected 'Position: 0 0 5'"; fi
else
    e2e_fail "P printed no position"
fi

# F6: god mode on, then off again.
e2e_tap F6 && e2e_settle || e2e_finish
e2e_shot god_on
only_line_changed base god_on $GODMODE "F6"
e2e_tap F6 && e2e_settle || e2e_finish
e2e_shot god_off
same_line base god_off $GODMODE "F6 again shows god mode off"

# F4 switches texture sampling to bilinear and back.
e2e_tap F4 && e2e_settle || e2e_finish
e2e_shot bilinear
only_line_changed base bilinear $SAMPLING "F4"
e2e_tap F4 && e2e_settle || e2e_finish
e2e_shot nearest
same_line base nearest $SAMPLING "F4 twice shows NN again"

# F5 steps the mipmaps: NN, Bilinear, off.
e2e_tap F5 && e2e_settle || e2e_finish
e2e_shot mip1
only_line_changed base mip1 $MIPMAP "F5"
e2e_tap F5 && e2e_settle || e2e_finish
e2e_shot mip2
e2e_check "a second F5 shows another mipmap mode" "$(e2e_changed mip1 mip2 $(line_box $MIPMAP)) > 0.004"
e2e_tap F5 && e2e_settle || e2e_finish
e2e_shot mip3
same_line base mip3 $MIPMAP "a third F5 shows mipmaps off again"

# F8: the culling line shows the counts (from the frame after the tap on), then "off" again.
e2e_tap F8 && e2e_fence && e2e_settle || e2e_finish
e2e_shot culling_on
only_line_changed base culling_on $CULLING "F8"
e2e_tap F8 && e2e_settle || e2e_finish
e2e_shot culling_off
same_line base culling_off $CULLING "F8 again shows culling off"

# F1 hides the whole overlay, mana figures included, and shows it again.
before_white="$(e2e_fraction base $OVERLAY "$E2E_WHITE")"
e2e_tap F1 && e2e_settle || e2e_finish
e2e_shot hidden
hidden_white="$(e2e_fraction hidden $OVERLAY "$E2E_WHITE")"
e2e_check "the overlay shows white text" "$before_white > 0.05"
e2e_check "F1 hides the overlay" "$hidden_white < 0.005"
e2e_check "F1 hides the mana figure" "$(e2e_fraction hidden $MANA_BOX 'b > 0.8 && r < 0.2 && g < 0.2') < 0.005"
e2e_tap F1 && e2e_settle || e2e_finish
e2e_shot shown
e2e_check "F1 again shows the overlay" "$(e2e_fraction shown $OVERLAY "$E2E_WHITE") > 0.8 * $before_white"
e2e_check "F1 again shows the mana figure" "$(e2e_fraction shown $MANA_BOX 'b > 0.8 && r < 0.2 && g < 0.2') > 0.05"

# F switches to wireframe: the models in front of the eye turn into lines with the purple clear colour
# between them; F3 switches back.
PURPLE='rgb(102,0,178)'
GROUND_BOX="0 0 $W $((H / 2))"
solid="$(e2e_near base $GROUND_BOX "$PURPLE" 4)"
e2e_tap f && e2e_settle || e2e_finish
e2e_shot wire
wire="$(e2e_near wire $GROUND_BOX "$PURPLE" 4)"
e2e_check "F shows the scene as lines" "$wire > $solid + 0.2"
e2e_check "F changes the wireframe line" "$(e2e_changed base wire $(line_box $WIREFRAME)) > 0.004"
e2e_tap F3 && e2e_settle || e2e_finish
e2e_shot filled
e2e_check "F3 fills the scene again" "$(e2e_near filled $GROUND_BOX "$PURPLE" 4) < $solid + 0.02"
same_line base filled $WIREFRAME "F3 shows wireframe off again"

# W held for a second flies the eye forward along -z, 7 units per second of the frames that saw it held: at least
# the second it was held (how much more depends on how long those frames took). P prints where it went.
e2e_hold w 1.0
e2e_fence && e2e_settle || e2e_finish
e2e_shot moved
e2e_check "W moved the view" "$(e2e_changed filled moved 0 0 480 $H) > 0.1"
# Each position line is followed by the pitch without a line end, so the next one starts after it.
if grep -q '[0-9]Position: ' "$E2E_OUT"; then
    e2e_pass "a position line starts right after the pitch of the one before"
else
    e2e_fail "no position line follows the pitch of another"
fi
moved="$(grep -o 'Position: .*' "$E2E_OUT" | tail -n 1)"
e2e_log "position line after W: '$moved'"
if echo "$moved" | grep -Eq '^Position: -?[0-9.e+-]+ -?[0-9.e+-]+ -?[0-9.e+-]+$'; then
    e2e_pass "P prints three numbers"
    z="$(echo "$moved" | awk '{ print $4 }')"
    x="$(echo "$moved" | awk '{ print $2 }')"
    e2e_check "W moved the eye forward along -z" "$z < 4"
    e2e_check "W kept the eye's x" "$x > -0.5 && $x < 0.5"
else
    e2e_fail "P printed '$moved'"
fi

e2e_stop_game
e2e_expect_status 0
e2e_finish
