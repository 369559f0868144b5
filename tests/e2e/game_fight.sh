#!/usr/bin/env bash
# A fight at the default 1280 by 720, where software rendering draws only a few frames a second: god-mode units
# of both teams (keys 1 to 4 and keypad 1 to 4) leave their spawn areas, meet between them and fight, instead
# of running off or vanishing. The last picture of the meeting is kept as fight.png in the work directory.
# Usage: game_fight.sh PATH_TO_KELVOSHARD
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_setup "$1"

W=1280
H=720
e2e_start_game
e2e_wait_window 60 || e2e_finish
e2e_wait_scene 120 || e2e_finish
e2e_wait_x_accepted

e2e_taps x F6 || e2e_finish
for round in 1 2; do
    for kind in 1 2 3 4; do
        e2e_taps "$kind" "KP_$kind" || e2e_finish
    done
done
e2e_tap F6 || e2e_finish
# Turn from the overview towards the ground between the two spawn areas: 278 pixels right turns the view
# 0.83 radians right, 80 pixels down tilts it 0.24 radians further down. The frame that answers P read the cursor.
timeout 5 xdotool mousemove --window "$E2E_WINDOW" $((W / 2 + 278)) $((H / 2 + 80))
e2e_fence && e2e_settle || e2e_finish

# Units are small and dark from up here; the field between the card columns, above the overlay, in ten bands.
FIELD="160 200 960 320"
UNIT_RED='r > 0.12 && r > 2.5*g && r > 2.5*b'
UNIT_BLUE='b > 0.25 && b > 1.5*r && b > 1.15*g'
seen_red=0
seen_blue=0
met=""
# Units walk at their own pace in game time: look until they meet, for at least 90 s of it. Each look is taken
# and measured with the game stopped (SIGSTOP): when it goes on, its world steps at most its budget of 2 s for the
# pause, so however slow the machine, the units cannot walk through their meeting between two looks.
look=0
e2e_count_from
while [ "$E2E_PLAYED_US" -lt 90000000 ]; do
    look=$((look + 1))
    kill -STOP "$E2E_PID"
    shot=1
    e2e_shot "look$look" || shot=0
    if [ "$shot" -eq 1 ]; then
        read -r -a red <<<"$(e2e_bands "look$look" $FIELD 10 "$UNIT_RED")"
        read -r -a blue <<<"$(e2e_bands "look$look" $FIELD 10 "$UNIT_BLUE")"
    fi
    kill -CONT "$E2E_PID"
    [ "$shot" -eq 1 ] || break
    e2e_log "look $look: red ${red[*]} | blue ${blue[*]}"
    for band in 0 1 2 3 4 5 6 7 8 9; do
        awk -v r="${red[$band]:-0}" 'BEGIN { exit !(r > 0.001) }' && seen_red=1
        awk -v b="${blue[$band]:-0}" 'BEGIN { exit !(b > 0.001) }' && seen_blue=1
        # Both teams within one band or two neighbouring ones (less than about 200 pixels apart).
        for other in $((band - 1)) "$band" $((band + 1)); do
            [ "$other" -lt 0 ] || [ "$other" -gt 9 ] && continue
            if awk -v r="${red[$band]:-0}" -v b="${blue[$other]:-0}" 'BEGIN { exit !(r > 0.001 && b > 0.001) }'; then
                met="look$look"
            fi
        done
    done
    if [ -n "$met" ]; then
        break
    fi
    e2e_counted_fence || break
done

e2e_check "red units are on the field" "$seen_red == 1"
e2e_check "blue units are on the field" "$seen_blue == 1"
if [ -n "$met" ]; then
    e2e_pass "red and blue units met ($met)"
    cp "$(e2e_file "$met")" "$(e2e_file fight)"
else
    e2e_fail "red and blue units never met"
fi

e2e_stop_game
e2e_expect_status 0
e2e_finish
