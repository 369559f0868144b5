#!/usr/bin/env bash
# Takes the README's screenshots from the real game in a 1280 by 720 window on a private Xvfb: the overview at the
# start of a match, a god-mode fight seen close up, and the win picture. Writes docs/overview.png, docs/fight.png and
# docs/win.png as small palette PNGs (or into the folder given as second argument).
# Usage: tools/readme_shots.sh build/kelvoshard [OUTPUT_FOLDER]
source "$(dirname "${BASH_SOURCE[0]}")/../tests/e2e/lib.sh"
e2e_setup "$1"
out="$(readlink -f "${2:-$E2E_SOURCE_DIR/docs}")"
mkdir -p "$out"

W=1280
H=720
e2e_start_game $W $H
e2e_wait_window 60 || e2e_finish
e2e_wait_scene 90 || e2e_finish

# Small enough for a README: 720 by 405 pixels (or a crop of that size), at most 96 colours, no dithering.
save() {
    local shot=$1 name=$2 geometry=$3
    convert "$(e2e_file "$shot")" $geometry -strip +dither -colors 96 -define png:compression-level=9 \
        "PNG8:$out/$name.png"
    e2e_log "$out/$name.png: $(du -k "$out/$name.png" | cut -f1) KB"
}

# The overview: X until both hands are dealt (the game ignores X during its first second) and the view looks down
# onto the field (the frame of the jump itself still looks level, over the sky).
RED_COLUMN="0 120 230 460"
CARD='b > r+0.04 && b > g+0.04 && r < 0.3'
PURPLE='rgb(102,0,178)'
for _ in $(seq 1 10); do
    e2e_tap x
    e2e_settle
    e2e_settle
    e2e_shot overview || e2e_finish
    awk -v f="$(e2e_fraction overview $RED_COLUMN "$CARD")" -v sky="$(e2e_near overview 0 0 $W $H "$PURPLE")" \
        'BEGIN { exit !(f > 0.4 && sky < 0.3) }' && break
done
save overview overview "-resize 720x405"

# The fight: god mode sends two of each kind onto the field for both teams; then the view turns towards the
# ground between the spawn areas and flies closer, the overlay hidden.
# The armies come out quickly, keys typed a few frames apart without waiting for each (a lost one only makes an army
# smaller), so that both are on the field at once and meet in one place.
e2e_tap F6
for _ in 1 2; do
    for kind in 1 2 3 4; do
        e2e_press "$kind"
        e2e_nap 0.4
        e2e_press "KP_$kind"
        e2e_nap 0.4
    done
done
e2e_taps F6 F1
timeout 5 xdotool mousemove --window "$E2E_WINDOW" $((W / 2 + 243)) $((H / 2 + 80))
e2e_settle
e2e_hold w 2.5
# Of the next eight pictures, the one where both teams show most (the fewer of red and blue pixels is highest).
CROP="120 100 1040 585"
UNIT_RED='r > 0.12 && r > 2.5*g && r > 2.5*b'
UNIT_BLUE='b > 0.25 && b > 1.5*r && b > 1.15*g'
best=-1
for look in $(seq 1 8); do
    e2e_shot "look$look" || break
    score="$(awk -v r="$(e2e_fraction "look$look" $CROP "$UNIT_RED" 5000)" \
        -v b="$(e2e_fraction "look$look" $CROP "$UNIT_BLUE" 5000)" 'BEGIN { print (r < b ? r : b) }')"
    if awk -v s="$score" -v t="$best" 'BEGIN { exit !(s > t) }'; then
        best=$score
        cp "$(e2e_file "look$look")" "$(e2e_file fight)"
    fi
done
e2e_log "fight picture: both teams cover at least $best of it"
# Cut out a 1040 by 585 piece centred on the fighters (their bounding box, inside the window).
box="$(convert "$(e2e_file fight)" -crop "1040x${H}+120+0" +repage -alpha off -fx "($UNIT_RED) || ($UNIT_BLUE) ? 1 : 0" \
    -trim -format '%w %h %X %Y' info: 2>/dev/null)"
read -r bw bh bx by <<<"${box:-1040 $H 0 0}"
top=$(((${by#+} + bh / 2) - 585 / 2))
top=$((top < 0 ? 0 : (top > H - 585 ? H - 585 : top)))
save fight fight "-crop 1040x585+120+$top +repage -resize 720x405"

# The win: red units until an ancient falls (blue's army from the fight may get there first).
e2e_tap F6
for _ in $(seq 1 16); do
    e2e_taps 1 2 3 4
    grep -q 'won' "$E2E_OUT" && break
done
e2e_wait_output 'won' 120 || e2e_fail "no team won"
e2e_settle
e2e_shot win || e2e_finish
save win win "-resize 720x405"

e2e_stop_game
e2e_finish
