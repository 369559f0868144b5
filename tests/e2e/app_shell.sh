#!/usr/bin/env bash
# The real game binary in a real window: title, size from the command line, Escape to quit,
# and the start-up failure for a size that is not a number.
# Usage: app_shell.sh PATH_TO_KELVOSHARD
# Runs under the current DISPLAY, or starts its own Xvfb when there is none.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_setup "${1:-}"

# --- A size that is not a number: no window, the message on standard error, status -1 (255).
(cd "$E2E_DATA" && timeout 30 "$E2E_GAME" abc def) >"$E2E_WORK/bad.out" 2>"$E2E_WORK/bad.err"
status=$?
expected="Failed to open GLFW window. If you have an Intel GPU, they are not 3.3 compatible. Try the 2.1 version of the tutorials."
if [ "$status" -eq 255 ]; then e2e_pass "abc def exits with status 255"; else e2e_fail "abc def exit status $status, expected 255"; fi
if grep -qxF "$expected" "$E2E_WORK/bad.err"; then
    e2e_pass "abc def prints the window failure on standard error"
else
    e2e_fail "abc def standard error was: $(cat "$E2E_WORK/bad.err")"
fi
if grep -qF "Failed to open GLFW window" "$E2E_WORK/bad.out"; then e2e_fail "the window failure went to standard output"; fi

# --- A 320 by 240 window titled KELVOSHARD that Escape closes with status 0.
e2e_start_game 320 240
e2e_wait_window 60 || e2e_finish
e2e_pass "window $E2E_WINDOW titled KELVOSHARD"
title="$(timeout 5 xdotool getwindowname "$E2E_WINDOW")"
[ "$title" = "KELVOSHARD" ] || e2e_fail "window title is '$title'"
geometry="$(timeout 5 xdotool getwindowgeometry "$E2E_WINDOW" | sed -n 's/.*Geometry: *//p')"
if [ "$geometry" = "320x240" ]; then e2e_pass "window is 320x240"; else e2e_fail "window geometry '$geometry', expected 320x240"; fi

# Once the main loop answers P, Escape ends the game.
e2e_fence || e2e_finish
e2e_stop_game
e2e_expect_status 0
e2e_finish
