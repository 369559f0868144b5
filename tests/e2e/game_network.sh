#!/usr/bin/env bash
# Two real game windows play one network match on loopback: the host (red) on this script's display and the joiner
# (blue) on a second private Xvfb, each side's computer playing its team, on a copy of the data whose ancients fall
# fast. Both must name the same winner, show the battle, and when the joiner leaves by Escape the host must say
# "blue left" on standard output and go on.
source "$(dirname "$0")/lib.sh"
e2e_setup "$1"

# The ancients of the copy have one hit point, so that the first blow or shot to reach one ends the match,
# and every kind drives five times as hard (within the unit file's 100; 1.7 times as fast, the speed being the cube
# root of the drive), so that it gets there soon.
DATA_COPY="$E2E_WORK/data"
cp -r "$E2E_DATA" "$DATA_COPY"
awk '/^----/ { header = NR } header && NR == header + 3 { $0 = $0 * 5 }
     prev == "ancient" && !done { $0 = 1; done = 1 } { print; prev = $0 }' \
    "$E2E_DATA/base/unitconfig.txt" >"$DATA_COPY/base/unitconfig.txt"
E2E_DATA="$DATA_COPY"

# The joiner's display: a second private Xvfb, so that neither window covers the other.
Xvfb -displayfd 4 -screen 0 1024x768x24 -nolisten tcp 4>"$E2E_WORK/display2" 2>"$E2E_WORK/xvfb2.log" &
SECOND_XVFB=$!
trap 'kill "$SECOND_XVFB" 2>/dev/null; e2e_cleanup' EXIT
tries=0
while [ ! -s "$E2E_WORK/display2" ] && [ "$tries" -lt 150 ]; do
    sleep 0.1
    tries=$((tries + 1))
done
[ -s "$E2E_WORK/display2" ] || e2e_skip "the second Xvfb did not start within 15 s"
HOST_DISPLAY="$DISPLAY"
JOIN_DISPLAY=":$(head -n 1 "$E2E_WORK/display2")"

# The library drives one game at a time: each side's process, window, output and display are swapped in.
declare -A SIDE
side() {
    if [ -n "${SIDE[current]:-}" ]; then
        local c="${SIDE[current]}"
        SIDE[$c.pid]="$E2E_PID"; SIDE[$c.window]="$E2E_WINDOW"; SIDE[$c.out]="$E2E_OUT"; SIDE[$c.err]="$E2E_ERR"
    fi
    SIDE[current]="$1"
    E2E_PID="${SIDE[$1.pid]:-}"; E2E_WINDOW="${SIDE[$1.window]:-}"
    E2E_OUT="${SIDE[$1.out]:-}"; E2E_ERR="${SIDE[$1.err]:-}"
    if [ "$1" = host ]; then export DISPLAY="$HOST_DISPLAY"; else export DISPLAY="$JOIN_DISPLAY"; fi
}

side host
e2e_start_game 640 480 --host --port 0
e2e_wait_output 'listening on port [0-9]+' 60 || { e2e_fail "the host named no port"; e2e_dump_output; e2e_finish; }
PORT="$(grep -Eo 'listening on port [0-9]+' "$E2E_OUT" | head -n 1 | cut -d' ' -f4)"
e2e_wait_window 60 || e2e_finish

side join
e2e_start_game 640 480 --join "127.0.0.1:$PORT"
e2e_wait_window 60 || e2e_finish
e2e_wait_output 'joined 127\.0\.0\.1:[0-9]+: playing blue' 60 && e2e_pass "the joiner plays blue" ||
    { e2e_fail "the joiner did not join"; e2e_dump_output; }
side host
e2e_wait_output 'blue joined from 127\.0\.0\.1' 30 && e2e_pass "the host accepted blue" ||
    { e2e_fail "the host saw no player"; e2e_dump_output; }

# Each side switches on the computer for its own team (F10 on either side: either key switches one's own).
for s in host join; do
    side "$s"
    team=red; [ "$s" = join ] && team=blue
    e2e_fence F10 && e2e_wait_output "computer plays $team: on" 30 && e2e_pass "$s: the computer plays $team" ||
        { e2e_fail "$s: the computer was not switched on"; e2e_dump_output; }
done

# The battle: each side also plays its first card by hand (key 1, one's own card 1 on either side) as soon as its
# mana allows, so that units walk onto the field in front of its ancient on both screens before either ancient falls.
for s in host join; do
    side "$s"
    e2e_shot "$s-start"
done
for s in host join; do
    side "$s"
    shown=""
    deadline=$((SECONDS + 60))
    while [ "$SECONDS" -lt "$deadline" ] && [ -z "$shown" ]; do
        e2e_fence 1 || break
        if e2e_take_shot "$s-battle" &&
            awk -v c="$(e2e_changed "$s-start" "$s-battle" 160 60 320 340)" 'BEGIN { exit !(c > 0.005) }'; then
            shown=yes
        fi
    done
    [ -n "$shown" ] && e2e_pass "$s: the battle shows" || e2e_fail "$s: the field never changed"
done

# Both name the same winner.
for s in host join; do
    side "$s"
    e2e_wait_output '(red|blue) won' 150 || { e2e_fail "$s: no winner within 150 s"; e2e_dump_output; }
done
side host
HOST_WINNER="$(grep -Eo '(red|blue) won' "$E2E_OUT" | head -n 1)"
side join
JOIN_WINNER="$(grep -Eo '(red|blue) won' "$E2E_OUT" | head -n 1)"
if [ -n "$HOST_WINNER" ] && [ "$HOST_WINNER" = "$JOIN_WINNER" ]; then
    e2e_pass "both sides name the same winner: $HOST_WINNER"
else
    e2e_fail "the sides name different winners (host: \"$HOST_WINNER\", joiner: \"$JOIN_WINNER\")"
fi

# The joiner leaves; the host says so and plays on.
side join
e2e_stop_game 30
e2e_expect_status 0
side host
e2e_wait_output 'blue left$' 30 && e2e_pass "the host says \"blue left\"" ||
    { e2e_fail "the host did not say that blue left"; e2e_dump_output; }
e2e_fence && e2e_pass "the host still draws frames"
e2e_shot host-alone
e2e_stop_game 30
e2e_expect_status 0
e2e_finish
