#!/usr/bin/env bash
# Textures saved as ImageMagick saves a BMP by default (the 124-byte "v5" header; 32-bit pixels with colour masks for
# pictures with alpha) show exactly as the shipped ones: the same start-up view, pixel for pixel, in the ground, the
# trees and the red footmen.
# Usage: game_pictures.sh PATH_TO_KELVOSHARD
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_setup "$1"

W=640
H=480
# The view left of the overlay text, whose figures change from frame to frame.
SCENE="0 0 500 $H"

# settled_shot NAME: a screenshot once two in a row agree on the scene (up to 60 s), so that the view has settled.
settled_shot() {
    local deadline=$((SECONDS + 60))
    e2e_shot "$1" || return 1
    while [ "$SECONDS" -lt "$deadline" ]; do
        e2e_shot "$1.next" || return 1
        if awk -v f="$(e2e_changed "$1" "$1.next" $SCENE 1)" 'BEGIN { exit !(f == 0) }'; then
            return 0
        fi
        cp "$(e2e_file "$1.next")" "$(e2e_file "$1")"
        e2e_game_running || break
    done
    e2e_fail "the view of $1 did not settle"
    return 1
}

# show_start NAME: starts the game from $E2E_DATA and takes the settled start-up view.
show_start() {
    e2e_start_shown $W $H
    settled_shot "$1" || e2e_finish
    e2e_stop_game
    e2e_expect_status 0
}

shipped="$E2E_DATA"
show_start shipped

E2E_DATA="$E2E_WORK/data"
cp -r "$shipped" "$E2E_DATA"
(
    cd "$E2E_DATA/Texture" || exit 1
    convert "$shipped/Texture/Gras.bmp" BMP:Gras.bmp &&
        convert "$shipped/Texture/Stein.bmp" -alpha on -channel A -evaluate set 100% +channel BMP:Stein.bmp &&
        convert "$shipped/Texture/baum.bmp" BMP:baum.bmp &&
        convert "$shipped/Texture/footie red.bmp" -alpha on BMP:"footie red.bmp"
) || e2e_fail "ImageMagick could not write the pictures"
header_of() {
    od -An -tu4 -j14 -N4 "$E2E_DATA/Texture/$1" | tr -d ' '
}
bits_of() {
    od -An -tu2 -j28 -N2 "$E2E_DATA/Texture/$1" | tr -d ' '
}
if [ "$(header_of Gras.bmp)" = 124 ] && [ "$(bits_of Gras.bmp)" = 24 ] && [ "$(header_of Stein.bmp)" = 124 ] &&
    [ "$(bits_of Stein.bmp)" = 32 ]; then
    e2e_pass "the ground pictures have 124-byte headers, of 24 and 32 bits"
else
    e2e_fail "ImageMagick wrote other headers: $(header_of Gras.bmp)/$(bits_of Gras.bmp) $(header_of Stein.bmp)/$(bits_of Stein.bmp)"
fi
show_start v5

changed="$(e2e_changed shipped v5 $SCENE 1)"
e2e_check "the view with the v5 pictures is the view with the shipped ones" "$changed < 0.001"
ground="$(e2e_fraction v5 $SCENE 'g > b*1.15 && g > r && g > 0.12')"
e2e_check "grass and trees are green" "$ground > 0.05"
scenery="$(e2e_fraction v5 $SCENE 'r > 0.45 && r > 2*g && r > 2*b')"
e2e_check "the footmen are red" "$scenery > 0.01"
e2e_finish
