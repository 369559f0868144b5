#!/usr/bin/env bash
# The load run's parts in small: blind bots (kelvoshard-sim connect --blind) take seats on a server that prints its
# figures; the server pairs them, runs their matches and carries their cards, and lets none go.
# Usage: server_blind.sh PATH_TO_KELVOSHARD_SERVER PATH_TO_KELVOSHARD_SIM
set -u
SERVER="$(readlink -f "${1:?usage: $0 SERVER SIM}")"
SIM="$(readlink -f "${2:?usage: $0 SERVER SIM}")"
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
net_setup server-blind
DATA="$(cd "$(dirname "${BASH_SOURCE[0]}")/../../data" && pwd)"

timeout 60 "$SERVER" --port 0 --pace 4 --figures 2 --data "$DATA" > "$WORK/server.out" 2>&1 &
started="$started $!"
wait_line "$WORK/server.out" '^listening on port [0-9]+$' 20 || { fail "the server did not start"; net_finish; }
PORT="$(sed -n 's/^listening on port \([0-9]*\)$/\1/p' "$WORK/server.out")"
timeout 50 "$SIM" connect "127.0.0.1:$PORT" --blind --clients 4 --real-time --data "$DATA" > "$WORK/bots.out" 2>&1 &
started="$started $!"

# Two quick matches, and a figures line that counts both and the cards carried in them (a card every 2 s of match
# time, 8 s of it a second at pace 4).
if wait_line "$WORK/server.out" '^figures: 2 matches, 0 watchers, .* [1-9][0-9]* commands held p50 ' 30; then
    pass "two matches of blind bots, their cards carried"
else
    fail "no figures line with two matches and commands: $(tail -c 800 "$WORK/server.out")"
fi
[ "$(grep -c '^match [0-9]* (quick): red 127.0.0.1' "$WORK/server.out")" = 2 ] && pass "the bots were paired" ||
    fail "the bots were not paired in two matches"
if grep -Eq 'disconnected|desync|not answering' "$WORK/server.out"; then
    fail "the server let a bot go: $(grep -E 'disconnected|desync|not answering' "$WORK/server.out" | head -3)"
else
    pass "no bot let go, none silent"
fi
net_finish
