#!/usr/bin/env bash
# A match on kelvoshard-server between two headless players on 127.0.0.1, at the clock's pace (eight times quickened
# by the server's --pace, so that it lasts seconds); blue is killed (SIGKILL) at a random step drawn from a seed the
# script prints, and started again with the same command line: it comes back to its seat with
# the token it kept, re-simulates the match so far and plays it out. Both players' final hashes, the server's and its
# recording's agree.
# Usage: server_rejoin.sh PATH_TO_KELVOSHARD_SERVER PATH_TO_KELVOSHARD_SIM [SEED]
set -u
SERVER="$(readlink -f "${1:?usage: $0 PATH_TO_KELVOSHARD_SERVER PATH_TO_KELVOSHARD_SIM [SEED]}")"
SIM="$(readlink -f "${2:?}")"
SEED="${3:-$(date +%s)}"
DATA="$(cd "$(dirname "${BASH_SOURCE[0]}")/../../data" && pwd)"
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
net_setup server-rejoin
show() { for f in "$WORK"/*.out; do echo "--- $f"; tail -n 20 "$f"; done; }

# The step blue dies at, from the seed: between 5 and 60 seconds of game time.
KILL_STEP=$(( (SEED % 56 + 5) * 60 ))
echo "seed $SEED: blue is killed at step $KILL_STEP"

# Each player has a state folder of its own, as two people on two machines have: the token is kept per server, port
# and room.
RED_STATE="$WORK/red-state"
BLUE_STATE="$WORK/blue-state"
mkdir -p "$WORK/records"
timeout 170 "$SERVER" --port 0 --pace 8 --record "$WORK/records" --data "$DATA" > "$WORK/server.out" 2>&1 &
server_pid=$!
started="$started $server_pid"
wait_line "$WORK/server.out" '^listening on port [0-9]+$' 20 || { fail "the server named no port"; show; exit 1; }
PORT="$(sed -n 's/^listening on port \([0-9]*\)$/\1/p' "$WORK/server.out")"

XDG_STATE_HOME="$RED_STATE" timeout 150 "$SIM" connect "127.0.0.1:$PORT" --room rejoin --policy computer --real-time --data "$DATA" > "$WORK/red.out" 2>&1 &
red_pid=$!
started="$started $red_pid"
wait_line "$WORK/server.out" 'waits in room "rejoin"' 20 || { fail "red did not wait in its room"; show; exit 1; }
XDG_STATE_HOME="$BLUE_STATE" timeout 150 "$SIM" connect "127.0.0.1:$PORT" --room rejoin --policy random --real-time --progress --data "$DATA" \
    > "$WORK/blue1.out" 2>&1 &
blue_pid=$!
started="$started $blue_pid"
if ! wait_line "$WORK/blue1.out" "^played step $KILL_STEP\$" 60; then
    fail "blue never reached step $KILL_STEP"; show; exit 1
fi
# The player itself is killed, not the timeout that runs it (which then ends too).
blue_player="$(pgrep -P "$blue_pid" | head -n 1)"
[ -n "$blue_player" ] || { fail "blue's process was not found"; show; exit 1; }
kill -9 "$blue_player"
wait "$blue_pid" 2> /dev/null
kill -0 "$blue_player" 2> /dev/null && fail "blue still runs after SIGKILL"
pass "blue killed after step $KILL_STEP"
[ -s "$BLUE_STATE/kelvoshard/token-127.0.0.1-$PORT-rejoin" ] && pass "blue kept its token" || fail "blue kept no token"

# The same command line again.
XDG_STATE_HOME="$BLUE_STATE" timeout 150 "$SIM" connect "127.0.0.1:$PORT" --room rejoin --policy random --real-time --progress --data "$DATA" \
    > "$WORK/blue2.out" 2>&1 &
blue_pid=$!
started="$started $blue_pid"
wait "$red_pid"; red_status=$?
wait "$blue_pid"; blue_status=$?
[ "$red_status" -eq 0 ] && [ "$blue_status" -eq 0 ] && pass "both players ended with 0" ||
    { fail "exit status: red $red_status, blue $blue_status"; show; }
grep -q 'match 1: blue is back' "$WORK/server.out" && pass "the server took blue back" ||
    { fail "the server did not say blue is back"; show; }
grep -q 'joined 127.0.0.1:[0-9]*: playing blue' "$WORK/blue2.out" && pass "blue plays blue again" ||
    { fail "blue did not get its seat back"; show; }

server_hash="$(sed -n 's/^match 1: ended after step [0-9]*, hash \([0-9a-f]*\)$/\1/p' "$WORK/server.out")"
red_hash="$(sed -n 's/^final hash //p' "$WORK/red.out")"
blue_hash="$(sed -n 's/^final hash //p' "$WORK/blue2.out")"
if [ -n "$server_hash" ] && [ "$server_hash" = "$red_hash" ] && [ "$server_hash" = "$blue_hash" ]; then
    pass "server, red and blue end on $server_hash"
else
    fail "final hashes: server \"$server_hash\", red \"$red_hash\", blue \"$blue_hash\""; show
fi
replayed="$("$SIM" replay "$WORK/records/match-1.rec" --data "$DATA" 2>&1)"
if echo "$replayed" | grep -q "^hash: $server_hash\$" && echo "$replayed" | grep -q '^every recorded hash matches$'; then
    pass "the server's recording replays to the same hash"
else
    fail "the server's recording replays otherwise: $replayed"
fi
kill "$server_pid" 2> /dev/null
wait "$server_pid" 2> /dev/null
net_finish
