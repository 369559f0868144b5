#!/usr/bin/env bash
# Health bars: god-mode units of both teams meet and fight; once H is tapped, bars in both teams' colours (red's
# rgb(255,77,64), blue's rgb(77,153,255), drawn flat) stand over the hurt units, and after H again there are none,
# though the fight goes on. Before H, nothing of either colour is drawn.
# Usage: game_health_bars.sh PATH_TO_KELVOSHARD
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_setup "$1"

W=640
H=480
BAR_RED='rgb(255,77,64)'
BAR_BLUE='rgb(77,153,255)'
# At least this many pixels of a colour make a bar (a full one is 34 by 5); fewer than NONE are none.
ENOUGH=12
NONE=3
# The field between the card columns and below the title, where the cards' blue cost gems are not.
FIELD="324 370 160 70"

# bar_pixels SHOT COLOUR: how many pixels of the field are within 3 % of the colour. White is taken out first, since
# the replacement below keeps what was white already.
bar_pixels() {
    local width height left top
    read -r width height left top <<<"$FIELD"
    convert "$(e2e_file "$1")" -crop "${width}x${height}+${left}+${top}" +repage -alpha off -fill black -opaque white \
        -fuzz 3% -fill white -opaque "$2" -fuzz 0 -fill black +opaque white -format '%[fx:round(mean * w * h)]' info: \
        2>/dev/null
}

e2e_start_ready $W $H
e2e_taps x F6 || e2e_finish
for round in 1 2; do
    for kind in 1 2 3 4; do
        e2e_taps "$kind" "KP_$kind" || e2e_finish
    done
done
e2e_tap F6 || e2e_finish
# Towards the ground between the two spawn areas, as in game_fight.sh.
timeout 5 xdotool mousemove --window "$E2E_WINDOW" $((W / 2 + 278)) $((H / 2 + 80))
e2e_fence && e2e_settle || e2e_finish

e2e_shot before
red="$(bar_pixels before "$BAR_RED")"
blue="$(bar_pixels before "$BAR_BLUE")"
e2e_check "no red bar before H" "${red:-99} < $NONE"
e2e_check "no blue bar before H" "${blue:-99} < $NONE"

e2e_tap h || e2e_finish
# The units walk to each other in game time: look until both teams show a bar, for at most 150 s.
deadline=$((SECONDS + 150))
look=0
found=""
while [ "$SECONDS" -lt "$deadline" ]; do
    look=$((look + 1))
    e2e_fence || e2e_finish
    e2e_shot "look$look" || break
    red="$(bar_pixels "look$look" "$BAR_RED")"
    blue="$(bar_pixels "look$look" "$BAR_BLUE")"
    e2e_log "look $look: $red red and $blue blue bar pixels"
    if awk -v r="${red:-0}" -v b="${blue:-0}" -v e="$ENOUGH" 'BEGIN { exit !(r > e && b > e) }'; then
        found="look$look"
        break
    fi
    e2e_nap 1
done
if [ -n "$found" ]; then
    e2e_pass "bars of both teams in $found"
    cp "$(e2e_file "$found")" "$(e2e_file bars)"
else
    e2e_fail "no bars of both teams within 150 s"
fi

e2e_tap h || e2e_finish
e2e_settle || e2e_finish
e2e_shot hidden
red="$(bar_pixels hidden "$BAR_RED")"
blue="$(bar_pixels hidden "$BAR_BLUE")"
e2e_check "no red bar after H again" "${red:-99} < $NONE"
e2e_check "no blue bar after H again" "${blue:-99} < $NONE"

e2e_stop_game
e2e_expect_status 0
e2e_finish
