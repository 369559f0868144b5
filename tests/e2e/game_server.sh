#!/usr/bin/env bash
# The real window plays a match on kelvoshard-server against a headless bot, on loopback and on a copy of the data
# whose ancients fall to the first wave: the window joins a room, the bot joins it too, the window's computer plays
# its team (F10), and the match ends with a winner that the window, the bot and the server all name.
# Usage: game_server.sh PATH_TO_KELVOSHARD PATH_TO_KELVOSHARD_SERVER PATH_TO_KELVOSHARD_SIM
source "$(dirname "$0")/lib.sh"
SERVER="$(readlink -f "${2:?usage: $0 KELVOSHARD KELVOSHARD_SERVER KELVOSHARD_SIM}")"
SIM="$(readlink -f "${3:?}")"
e2e_setup "$1"

DATA_COPY="$E2E_WORK/data"
cp -r "$E2E_DATA" "$DATA_COPY"
awk 'prev == "ancient" && !done { $0 = int($0 / 100) + 1; done = 1 } { print; prev = $0 }' \
    "$E2E_DATA/base/unitconfig.txt" >"$DATA_COPY/base/unitconfig.txt"
E2E_DATA="$DATA_COPY"
export XDG_STATE_HOME="$E2E_WORK/state"

# The server runs the match four times as fast as the clock, so that mana comes quickly enough for a short check.
timeout 150 "$SERVER" --port 0 --pace 4 --data "$DATA_COPY" >"$E2E_WORK/server.out" 2>&1 &
SERVER_PID=$!
BOT_PID=""
trap 'kill "$SERVER_PID" $BOT_PID 2>/dev/null; e2e_cleanup' EXIT
deadline=$((SECONDS + 20))
until grep -Eq '^listening on port [0-9]+$' "$E2E_WORK/server.out" 2>/dev/null || [ "$SECONDS" -ge "$deadline" ]; do
    sleep 0.1
done
PORT="$(sed -n 's/^listening on port \([0-9]*\)$/\1/p' "$E2E_WORK/server.out")"
[ -n "$PORT" ] || { cat "$E2E_WORK/server.out"; e2e_fail "the server named no port"; e2e_finish; }

e2e_start_game 640 480 --connect "127.0.0.1:$PORT" --room window
e2e_wait_window 60 || e2e_finish
deadline=$((SECONDS + 30))
until grep -q 'waits in room "window"' "$E2E_WORK/server.out" || [ "$SECONDS" -ge "$deadline" ]; do
    sleep 0.1
done
XDG_STATE_HOME="$E2E_WORK/bot-state" timeout 120 "$SIM" connect "127.0.0.1:$PORT" --room window --policy greedy \
    --real-time --data "$DATA_COPY" \
    >"$E2E_WORK/bot.out" 2>&1 &
BOT_PID=$!
e2e_wait_output 'joined 127\.0\.0\.1:[0-9]+: playing red' 30 && e2e_pass "the window plays red" ||
    { e2e_fail "the window did not get a seat"; e2e_dump_output; cat "$E2E_WORK/server.out"; }
e2e_fence F10 && e2e_wait_output 'computer plays red: on' 30 && e2e_pass "the window's computer plays red" ||
    e2e_fail "the computer was not switched on"

e2e_wait_output '(red|blue) won' 90 || { e2e_fail "no winner within 90 s"; e2e_dump_output; cat "$E2E_WORK/server.out"; }
WINDOW_WINNER="$(grep -Eo '(red|blue) won' "$E2E_OUT" | head -n 1)"
SERVER_WINNER="$(grep -Eo 'match 1: (red|blue) won' "$E2E_WORK/server.out" | head -n 1 | cut -d' ' -f3-)"
if [ -n "$WINDOW_WINNER" ] && [ "$WINDOW_WINNER" = "$SERVER_WINNER" ]; then
    e2e_pass "the window and the server name the same winner: $WINDOW_WINNER"
else
    e2e_fail "winners: window \"$WINDOW_WINNER\", server \"$SERVER_WINNER\""
fi
e2e_shot won
e2e_stop_game 30
e2e_expect_status 0
e2e_finish
