#!/usr/bin/env bash
# Start-up as a player sees it: the window, the purple sky, terrain and scenery, the overlay lines,
# the layout pictures, a clean start-up log, and Escape ending the game with status 0.
# Usage: game_startup.sh PATH_TO_KELVOSHARD
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_setup "$1"

W=640
H=480
e2e_start_shown $W $H
geometry="$(timeout 5 xdotool getwindowgeometry "$E2E_WINDOW" | sed -n 's/.*Geometry: *//p')"
if [ "$geometry" = "${W}x${H}" ]; then e2e_pass "window is ${W}x${H}"; else e2e_fail "window geometry '$geometry'"; fi

# The first frame is black; the clear colour takes effect in a later one. Standard output is checked below, so
# no frame fence (which prints a position) is used: the window is watched until the black is gone.
deadline=$((SECONDS + 60))
while e2e_shot start && [ "$SECONDS" -lt "$deadline" ]; do
    awk -v f="$(e2e_near start 0 0 $W $H black)" 'BEGIN { exit !(f < 0.1) }' && break
    e2e_nap 0.5
done
[ -s "$(e2e_file start)" ] || e2e_finish

# The clear colour (0.4, 0.0, 0.7) shows wherever nothing is drawn: the first view looks along -z from
# (0, 0, 5), level with the ground's lower parts, past the scenery.
PURPLE='rgb(102,0,178)'
sky="$(e2e_near start 0 0 $W $H "$PURPLE")"
e2e_check "the purple clear colour shows around the scene" "$sky > 0.15"
black="$(e2e_near start 0 0 $W $H black)"
e2e_check "the background is no longer the first frame's black" "$black < 0.1"

# The terrain (grass and stone) and the scenery (the red footies, suzanne and the trees) are in view.
ground="$(e2e_fraction start 0 0 500 $H 'g > b*1.15 && g > r && g > 0.12')"
e2e_check "terrain or foliage fills part of the view" "$ground > 0.05"
scenery="$(e2e_fraction start 0 0 500 $H 'r > 0.45 && r > 2*g && r > 2*b')"
e2e_check "red scenery models are on screen" "$scenery > 0.01"

# The overlay's eight white lines, each in its own row band (baselines y 175, 155, 130 ... 5 from the bottom).
for baseline in 175 155 130 105 80 55 30 5; do
    top=$((H - baseline - 14))
    line="$(e2e_fraction start 500 $top $((W - 500)) 14 "$E2E_WHITE")"
    e2e_check "overlay line at y $baseline has white text" "$line > 0.04"
done
# Between the first line and the top of the window there is no overlay text.
above="$(e2e_fraction start 500 $((H - 230)) $((W - 500)) 30 "$E2E_WHITE")"
e2e_check "no overlay text above its first line" "$above < 0.01"

# Red's mana "0" in blue at (40, 40), scale 0.8.
mana="$(e2e_fraction start 40 $((H - 40 - 30)) 40 30 'b > 0.8 && r < 0.2 && g < 0.2')"
e2e_check "red's mana figure is drawn in blue at (40, 40)" "$mana > 0.05"

# The layout file's pictures: the title band at the top centre and the frame bar at the bottom.
# A picture that failed to load would be drawn black.
banner_black="$(e2e_near start $((W / 2 - 256 + 8)) 4 496 70 black)"
e2e_check "the title band shows its picture (the data set must be complete)" "$banner_black < 0.5"
frame_black="$(e2e_near start 0 $((H - 20)) 60 16 black)"
e2e_check "the frame bar shows its picture (the data set must be complete)" "$frame_black < 0.5"

e2e_stop_game
e2e_expect_status 0

# Start-up prints its one line and nothing else, whether or not the machine has a sound output.
if printf 'loading Heightmap\n' | cmp -s - "$E2E_OUT"; then
    e2e_pass "standard output is exactly 'loading Heightmap'"
else
    e2e_fail "standard output is not exactly 'loading Heightmap': $(head -c 300 "$E2E_OUT")"
fi
e2e_no_output_matching "$E2E_ERR" '.' "standard error is empty"

# What start-up printed: no shader compile or link log, no missing shader source, model or layout file.
for stream in "$E2E_OUT" "$E2E_ERR"; do
    e2e_no_output_matching "$stream" 'error|ERROR' "no error in $(basename "$stream")"
    e2e_no_output_matching "$stream" 'faild to load shader code' "every shader source was read ($(basename "$stream"))"
    e2e_no_output_matching "$stream" "Couldn't load" "every model and the layout file were read ($(basename "$stream"))"
    e2e_no_output_matching "$stream" 'Failed|Faild|Cannot|lacks' "no start-up failure in $(basename "$stream")"
done
e2e_finish
