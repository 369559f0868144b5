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

# A frame fence: P prints "Position:" in the frame that reads it, so once one more is there, the frame that saw
# the previous key is over and the next key gets a frame of its own.
positions() {
    grep -o 'Position:' "$E2E_OUT" 2>/dev/null | wc -l
}
fence() {
    local before
    before="$(positions)"
    e2e_tap p 1 0.05
    local deadline=$((SECONDS + 30))
    while [ "$(positions)" -le "$before" ] && [ "$SECONDS" -lt "$deadline" ]; do
        sleep 0.1
    done
}
key() {
    e2e_tap "$1" 1 0.05
    fence
}

# Small enough for a README: 720 by 405 pixels (or a crop of that size), at most 96 colours, no dithering.
save() {
    local shot=$1 name=$2 geometry=$3
    convert "$(e2e_file "$shot")" $geometry -strip +dither -colors 96 -define png:compression-level=9 \
        "PNG8:$out/$name.png"
    e2e_log "$out/$name.png: $(du -k "$out/$name.png" | cut -f1) KB"
}

# The overview: X until both hands are dealt (the game ignores X during its first second).
RED_COLUMN="0 120 230 460"
CARD='b > r+0.04 && b > g+0.04 && r < 0.3'
for _ in $(seq 1 10); do
    key x
    e2e_sleep 1
    e2e_shot overview || e2e_finish
    awk -v f="$(e2e_fraction overview $RED_COLUMN "$CARD")" 'BEGIN { exit !(f > 0.4) }' && break
done
save overview overview "-resize 720x405"

# The fight: god mode sends two of each kind onto the field for both teams; then the view turns towards the
# ground between the spawn areas and flies closer, the overlay hidden.
# The armies come out quickly, taps a few frames apart, so that they meet in one place.
key F6
for _ in 1 2; do
    for kind in 1 2 3 4; do
        e2e_tap "$kind" 1 0.4
        e2e_tap "KP_$kind" 1 0.4
    done
done
fence
key F6
key F1
timeout 5 xdotool mousemove --window "$E2E_WINDOW" $((W / 2 + 243)) $((H / 2 + 60))
fence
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
save fight fight "-crop 1040x585+120+100 +repage -resize 720x405"

# The win: red units until an ancient falls (blue's army from the fight may get there first).
key F6
for _ in $(seq 1 16); do
    for kind in 1 2 3 4; do
        key "$kind"
    done
    grep -q 'won' "$E2E_OUT" && break
done
e2e_wait_output 'won' 120 || e2e_fail "no team won"
fence
e2e_shot win || e2e_finish
save win win "-resize 720x405"

e2e_stop_game 20
e2e_finish
