#!/usr/bin/env bash
# Ending the game: one tap of Escape, or the window's close box (a WM_DELETE_WINDOW request, as a window
# manager sends it), ends the game promptly with status 0 and takes the window away, also during a match.
# Usage: game_quit.sh PATH_TO_KELVOSHARD PATH_TO_CLOSE_REQUEST
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
close_request="$(readlink -f "${2:?usage: game_quit.sh PATH_TO_KELVOSHARD PATH_TO_CLOSE_REQUEST}")"
e2e_setup "$1"

W=640
H=480

window_gone() {
    ! timeout 5 xdotool getwindowname "$1" >/dev/null 2>&1
}

# A single tap of Escape, while a match runs.
e2e_start_ready $W $H
e2e_tap x || e2e_finish
window=$E2E_WINDOW
e2e_press Escape
# The game ends at the end of the frame that reads the tap.
if e2e_wait_exit "$E2E_FENCE_SECONDS"; then
    e2e_expect_status 0
    window_gone "$window" && e2e_pass "the window is gone after Escape" || e2e_fail "the window stayed after Escape"
else
    e2e_fail "one tap of Escape did not end the game within $E2E_FENCE_SECONDS s"
fi

# The close box, while a match runs.
e2e_start_ready $W $H
e2e_tap x || e2e_finish
window=$E2E_WINDOW
if "$close_request" "$window"; then
    e2e_pass "close request sent to window $window"
else
    e2e_fail "could not send the close request"
fi
if e2e_wait_exit "$E2E_FENCE_SECONDS"; then
    e2e_expect_status 0
    window_gone "$window" && e2e_pass "the window is gone after the close box" || e2e_fail "the window stayed after the close box"
else
    e2e_fail "the close box did not end the game within $E2E_FENCE_SECONDS s"
fi
for stream in "$E2E_OUT" "$E2E_ERR"; do
    e2e_no_output_matching "$stream" 'error|ERROR|Failed|Faild' "nothing went wrong on the way out ($(basename "$stream"))"
done
e2e_finish
