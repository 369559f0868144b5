#!/usr/bin/env bash
# kelvoshard-sim host and join on 127.0.0.1 as users run them, in one of three ways:
#   loopback  20 matches of the computer (red, host) against random (blue): both sides print the same match lines and
#             final hash, and the recording of each side replays to that hash
#   relay     2 matches of 40 seconds at most, at the game's pace (--real-time), through tests/net/udp_relay (80 +- 40
#             ms late, 10 % lost, some twice, reordered): the same results on both sides; prints the p95 delay of each
#             side's commands to the other (a figure, not a check)
#   refused   the joiner's unit file differs: both sides print a line naming unitconfig.txt, the joiner exits with 1
# Usage: net_match.sh PATH_TO_KELVOSHARD_SIM PATH_TO_UDP_RELAY loopback|relay|refused
set -u
SIM="$(readlink -f "${1:?usage: $0 PATH_TO_KELVOSHARD_SIM PATH_TO_UDP_RELAY MODE}")"
RELAY="$(readlink -f "${2:?}")"
MODE="${3:?}"
DATA="$(cd "$(dirname "${BASH_SOURCE[0]}")/../../data" && pwd)"
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
net_setup net-match

# start_host SECONDS ARGUMENTS...: starts the host, bounded by SECONDS, and sets HOST_PID and HOST_PORT.
start_host() {
    local seconds=$1
    shift
    KELVOSHARD_RECORD="$WORK/host.rec" timeout "$seconds" "$SIM" host --port 0 --data "$DATA" "$@" \
        > "$WORK/host.out" 2> "$WORK/host.err" &
    HOST_PID=$!
    started="$started $HOST_PID"
    if ! wait_line "$WORK/host.out" '^listening on port [0-9]+$' 10 "$HOST_PID"; then
        fail "the host did not say its port"; cat "$WORK/host.out" "$WORK/host.err"; exit 1
    fi
    HOST_PORT="$(sed -n 's/^listening on port \([0-9]*\)$/\1/p' "$WORK/host.out")"
}

# join SECONDS DATA_DIR PORT [OPTIONS...]: runs the joiner to its end, bounded by SECONDS; JOIN_STATUS is its exit
# status.
join() {
    local seconds=$1 data=$2 port=$3
    shift 3
    KELVOSHARD_RECORD="$WORK/join.rec" timeout "$seconds" "$SIM" join "127.0.0.1:$port" --policy random \
        --data "$data" "$@" > "$WORK/join.out" 2> "$WORK/join.err" &
    local pid=$!
    started="$started $pid"
    wait "$pid"
    JOIN_STATUS=$?
}

# same_results: both sides printed the same match lines, steps and final hash, and ended with 0.
same_results() {
    local matches=$1
    wait "$HOST_PID"
    local host_status=$?
    if [ "$host_status" -eq 0 ] && [ "$JOIN_STATUS" -eq 0 ]; then
        pass "both sides ended with 0"
    else
        fail "exit status: host $host_status, joiner $JOIN_STATUS"; cat "$WORK"/*.out "$WORK"/*.err
    fi
    grep -E '^(match [0-9]+: |steps |final hash )' "$WORK/host.out" > "$WORK/host.results"
    grep -E '^(match [0-9]+: |steps |final hash )' "$WORK/join.out" > "$WORK/join.results"
    if [ "$(grep -c '^match ' "$WORK/host.results")" -eq "$matches" ]; then
        pass "the host played $matches matches"
    else
        fail "the host's matches:"; cat "$WORK/host.out"
    fi
    if grep -q '^final hash [0-9a-f]\{16\}$' "$WORK/host.results" && cmp -s "$WORK/host.results" "$WORK/join.results"; then
        pass "both sides print the same matches and final hash"
    else
        fail "the sides differ:"; diff "$WORK/host.out" "$WORK/join.out"
    fi
}

case "$MODE" in
loopback)
    start_host 120 --policy computer --matches 20 --seed 5
    join 120 "$DATA" "$HOST_PORT"
    same_results 20
    final="$(sed -n 's/^final hash //p' "$WORK/host.out")"
    for side in host join; do
        timeout 120 "$SIM" replay "$WORK/$side.rec" --data "$DATA" > "$WORK/$side.replay" 2>&1
        if grep -qx "hash: $final" "$WORK/$side.replay"; then
            pass "the $side's recording replays to the final hash"
        else
            fail "the $side's recording replays to another state:"; tail -5 "$WORK/$side.replay"
        fi
    done
    ;;
relay)
    # At the game's pace the host's lead of three seconds hides the link's delays; as fast as it can go, each step
    # would wait for the slower side's report over the lossy link.
    KELVOSHARD_NET_LOG="$WORK/host.log" start_host 300 --policy computer --matches 2 --seed 7 --limit 40 --real-time
    timeout 320 "$RELAY" --target "$HOST_PORT" --seconds 300 --delay 80 --jitter 40 --loss 0.1 --duplicate 0.05 \
        --seed 3 > "$WORK/relay.out" 2>&1 &
    RELAY_PID=$!
    started="$started $RELAY_PID"
    if ! wait_line "$WORK/relay.out" '^relaying on port [0-9]+$' 10 "$RELAY_PID"; then
        fail "the relay did not say its port"; cat "$WORK/relay.out"; exit 1
    fi
    relay_port="$(sed -n 's/^relaying on port \([0-9]*\)$/\1/p' "$WORK/relay.out")"
    KELVOSHARD_NET_LOG="$WORK/join.log" join 300 "$DATA" "$relay_port" --real-time
    same_results 2
    echo "figure: red's commands carried on the joiner after $(delay_p95 "$WORK/host.log" "$WORK/join.log" red)"
    echo "figure: blue's commands carried on the host after $(delay_p95 "$WORK/join.log" "$WORK/host.log" blue)"
    kill "$RELAY_PID" 2> /dev/null
    wait "$RELAY_PID" 2> /dev/null
    if grep -Eq '^relay: received [0-9]+, sent [0-9]+, lost [1-9][0-9]*, duplicated [1-9]' "$WORK/relay.out"; then
        pass "the relay lost and doubled datagrams: $(tail -1 "$WORK/relay.out")"
    else
        fail "the relay's counts: $(cat "$WORK/relay.out")"
    fi
    ;;
refused)
    cp -r "$DATA" "$WORK/data"
    # One number of the first unit kind changed: a file that still reads, but decides matches otherwise.
    sed -i '3s/^\([0-9]*\)$/\11/' "$WORK/data/base/unitconfig.txt"
    cmp -s "$DATA/base/unitconfig.txt" "$WORK/data/base/unitconfig.txt" && { fail "the unit file is unchanged"; exit 1; }
    start_host 60 --policy computer --matches 1 --seed 5
    join 60 "$WORK/data" "$HOST_PORT"
    if [ "$JOIN_STATUS" -eq 1 ]; then pass "the joiner exits with 1"; else fail "the joiner exits with $JOIN_STATUS"; fi
    if grep -qx 'refused by the host: unitconfig.txt differs' "$WORK/join.out"; then
        pass "the joiner names unitconfig.txt"
    else
        fail "the joiner's lines:"; cat "$WORK/join.out" "$WORK/join.err"
    fi
    if wait_line "$WORK/host.out" '^refused the join of 127\.0\.0\.1:[0-9]+: unitconfig\.txt differs$' 10 "$HOST_PID"; then
        pass "the host names unitconfig.txt"
    else
        fail "the host's lines:"; cat "$WORK/host.out" "$WORK/host.err"
    fi
    if grep -q '^match ' "$WORK/host.out" "$WORK/join.out"; then fail "a match was played"; else pass "no match was played"; fi
    ;;
*)
    echo "unknown mode $MODE"; exit 2
    ;;
esac

net_finish
