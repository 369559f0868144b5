#!/usr/bin/env bash
# A match survives the process being stopped (a closed laptop lid, a debugger, a paused virtual machine): god-mode
# red units are sent against blue's ancient, the game is stopped with SIGSTOP for a minute while they walk and
# continued with SIGCONT. The first frame after it measures the whole minute; the world steps at most its budget of
# it and drops the rest, so the units walk on, reach the ancient and the game prints "red won".
# Usage: game_stopped.sh PATH_TO_KELVOSHARD
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_setup "$1"

STOPPED_SECONDS="${STOPPED_SECONDS:-60}"

e2e_start_game 640 480
e2e_wait_window 60 || e2e_finish
# The first answer to P says that loading is over and the main loop runs.
e2e_fence || e2e_finish
e2e_wait_x_accepted
# A match, god mode, and two units of each red kind, each key in a frame of its own.
e2e_taps x F6 1 2 3 4 1 2 3 4 || e2e_finish

if grep -aq 'won' "$E2E_OUT"; then
    e2e_fail "the match ended before the game was stopped: $(grep -ao '[a-z]* won' "$E2E_OUT")"
    e2e_finish
fi
e2e_log "stopping the game for $STOPPED_SECONDS s while the units walk"
kill -STOP "$E2E_PID"
sleep "$STOPPED_SECONDS"
kill -CONT "$E2E_PID"
e2e_fence || e2e_finish
e2e_pass "the game answers again after being stopped for $STOPPED_SECONDS s"

# The units go on from where they were: the match ends.
if e2e_wait_output 'won' 240; then
    e2e_pass "the match ended: $(grep -ao '[a-z]* won' "$E2E_OUT" | head -n 1)"
else
    e2e_fail "no team won within 240 s of the game going on"
fi
e2e_no_output_matching "$E2E_OUT" 'blue won' "blue did not win against red units alone"

e2e_stop_game
e2e_expect_status 0
e2e_no_output_matching "$E2E_ERR" "runtime error|AddressSanitizer|terminate called" "no runtime report on standard error"
e2e_finish
