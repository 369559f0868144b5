#!/usr/bin/env bash
# kelvoshard-server --db with real processes on 127.0.0.1: two headless players play a quick match to a win on a copy
# of the data whose ancients fall fast; kelvoshard-sim history answers, fetch gets the match's recording, which
# replays to the server's final hash, and a recording that is not there is refused with a line. The server killed
# with SIGKILL right after a match was decided starts again on its store: the store is whole (integrity_check) and
# history answers. A store that cannot be opened is refused at start, naming the file, with status 1.
# Seats without an identity play friendly and unkept matches: the checks of kept rows and ratings run once rows are
# there (players with identities), and say so otherwise.
# Usage: server_store.sh PATH_TO_KELVOSHARD_SERVER PATH_TO_KELVOSHARD_SIM
set -u
SERVER="$(readlink -f "${1:?usage: $0 PATH_TO_KELVOSHARD_SERVER PATH_TO_KELVOSHARD_SIM}")"
SIM="$(readlink -f "${2:?}")"
SOURCE_DATA="$(cd "$(dirname "${BASH_SOURCE[0]}")/../../data" && pwd)"
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
net_setup server-store
show() { for f in "$WORK"/*.out; do echo "--- $f"; tail -n 20 "$f"; done; }

# The data with ancients of a hundredth of their hit points: a match between two computers ends within a few
# thousand steps.
DATA="$WORK/data"
cp -r "$SOURCE_DATA" "$DATA"
awk 'prev == "ancient" && !done { $0 = int($0 / 100) + 1; done = 1 } { print; prev = $0 }' \
    "$SOURCE_DATA/base/unitconfig.txt" > "$DATA/base/unitconfig.txt"
DB="$WORK/store/server.db"
mkdir -p "$WORK/store"

# start_server NAME: the server on the store and record folder (output in $WORK/NAME.out); sets server_pid and PORT.
start_server() {
    timeout 170 "$SERVER" --port 0 --data "$DATA" --db "$DB" --record "$WORK/records" > "$WORK/$1.out" 2>&1 &
    server_pid=$!
    started="$started $server_pid"
    PORT=""
    wait_line "$WORK/$1.out" '^listening on port [0-9]+$' 20 "$server_pid" &&
        PORT="$(sed -n 's/^listening on port \([0-9]*\)$/\1/p' "$WORK/$1.out")"
}

# play NAME: two headless computers in one process play a quick match to its win.
play() {
    timeout 120 "$SIM" connect "127.0.0.1:$PORT" --clients 2 --data "$DATA" > "$WORK/$1.out" 2>&1 &
    local pid=$!
    started="$started $pid"
    wait "$pid"
}

start_server first
[ -n "$PORT" ] || { fail "the server does not listen"; show; exit 1; }
play players
hash="$(sed -n 's/^match 1: ended after step [0-9]*, hash \([0-9a-f]*\)$/\1/p' "$WORK/first.out")"
if [ -n "$hash" ] && grep -q "^client 1: final hash $hash$" "$WORK/players.out"; then
    pass "the quick match is played to its end, hash $hash"
else
    fail "no end of match 1"; show
fi

# history and ratings answer; their rows are checked once seats have identities.
if timeout 30 "$SIM" history "127.0.0.1:$PORT" --last 5 > "$WORK/history.out" 2>&1; then
    pass "history answers"
else
    fail "history: $(cat "$WORK/history.out")"
fi
if grep -q '^match ' "$WORK/history.out"; then
    grep -q '^match 1 (rated, ' "$WORK/history.out" && pass "history shows the rated match" ||
        fail "history: $(cat "$WORK/history.out")"
    timeout 30 "$SIM" ratings "127.0.0.1:$PORT" > "$WORK/ratings.out" 2>&1
    # The winner first, above 1500; the loser below.
    first="$(sed -n '1s/^1\. [^ ]* \([0-9]*\)?*,.*/\1/p' "$WORK/ratings.out")"
    second="$(sed -n '2s/^2\. [^ ]* \([0-9]*\)?*,.*/\1/p' "$WORK/ratings.out")"
    if [ -n "$first" ] && [ -n "$second" ] && [ "$first" -gt 1500 ] && [ "$second" -lt 1500 ]; then
        pass "ratings: the winner above 1500 ($first), the loser below ($second)"
    else
        fail "ratings: $(cat "$WORK/ratings.out")"
    fi
else
    grep -qx 'no matches kept yet' "$WORK/history.out" && pass "history: no match kept of players without identities" ||
        fail "history: $(cat "$WORK/history.out")"
    echo "skipped: the rated rows and ratings (the players have no identities)"
fi

# fetch: the whole recording, which replays to the server's hash; one that is not there is refused.
if timeout 30 "$SIM" fetch "127.0.0.1:$PORT" 1 -o "$WORK/fetched.rec" > "$WORK/fetch.out" 2>&1 &&
    cmp -s "$WORK/fetched.rec" "$WORK/records/match-1.rec"; then
    pass "fetch writes the recording as the server keeps it"
else
    fail "fetch: $(cat "$WORK/fetch.out")"
fi
"$SIM" replay "$WORK/fetched.rec" --data "$DATA" > "$WORK/replay.out" 2>&1
if [ -n "$hash" ] && grep -qx "hash: $hash" "$WORK/replay.out" && grep -qx 'every recorded hash matches' "$WORK/replay.out"; then
    pass "the fetched recording replays to the server's final hash"
else
    fail "replay: $(cat "$WORK/replay.out")"
fi
timeout 30 "$SIM" fetch "127.0.0.1:$PORT" 2 -o "$WORK/missing.rec" > "$WORK/missing.out" 2>&1
status=$?
if [ "$status" -eq 1 ] && [ "$(wc -l < "$WORK/missing.out")" -eq 1 ] &&
    grep -q 'no recording match-2.rec is here' "$WORK/missing.out" && [ ! -e "$WORK/missing.rec" ]; then
    pass "a recording that is not there is refused in one line"
else
    fail "fetch of a missing match ($status): $(cat "$WORK/missing.out")"
fi

# SIGKILL right after the next match is decided, then the server again on the same store.
play players2 &
wait_line "$WORK/first.out" '^match 2: (red|blue) won at step' 120 "$server_pid"
# The server itself is killed, not the timeout that runs it (which then ends too).
victim="$(pgrep -P "$server_pid" | head -n 1)"
[ -n "$victim" ] || { fail "the server's process was not found"; show; exit 1; }
kill -KILL "$victim"
wait "$server_pid" 2> /dev/null
kill -0 "$victim" 2> /dev/null && fail "the server still runs after SIGKILL"
start_server second
[ -n "$PORT" ] && pass "the killed server starts again on its store" || { fail "no restart"; show; }
if timeout 30 "$SIM" history "127.0.0.1:$PORT" > "$WORK/history2.out" 2>&1; then
    pass "history answers after the restart"
    if grep -q '^match ' "$WORK/history.out"; then
        [ "$(grep -c '^match ' "$WORK/history2.out")" -ge 2 ] && pass "the match decided before the kill is kept" ||
            fail "after the restart: $(cat "$WORK/history2.out")"
    fi
else
    fail "history after the restart: $(cat "$WORK/history2.out")"
fi
kill "$server_pid" 2> /dev/null
wait "$server_pid" 2> /dev/null
if command -v sqlite3 > /dev/null; then
    [ "$(sqlite3 "$DB" 'PRAGMA integrity_check')" = ok ] && pass "the store is whole after the kill" ||
        fail "integrity_check: $(sqlite3 "$DB" 'PRAGMA integrity_check' 2>&1 | head -n 3)"
else
    echo "skipped: integrity_check (no sqlite3 here)"
fi

# A store that cannot be opened: one line naming the file, status 1.
timeout 20 "$SERVER" --port 0 --data "$DATA" --db "$WORK/no/such/folder/server.db" > "$WORK/refused.out" 2>&1
status=$?
if [ "$status" -eq 1 ] && [ "$(wc -l < "$WORK/refused.out")" -eq 1 ] &&
    grep -q "^kelvoshard-server: .*$WORK/no/such/folder/server.db" "$WORK/refused.out"; then
    pass "a store that cannot be opened is refused at start"
else
    fail "--db in a missing folder ($status): $(cat "$WORK/refused.out")"
fi

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed"
    exit 1
fi
echo "all checks passed"
