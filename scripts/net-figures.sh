#!/usr/bin/env bash
# Figures of network play between kelvoshard-sim host (computer, red) and join (random, blue) on 127.0.0.1, at the
# game's pace (--real-time, 60 steps a second): the delay of a command from the moment its side sends it to the step
# that carries it, on each side (p50, p95 and p99 from KELVOSHARD_NET_LOG), how far the joiner trails the host (the
# joiner's time of playing a step that carries a command less the host's, from the same logs: both sides read the same
# steady clock), and the bytes per second each way (ENet's count, its headers included). Once on loopback, once through
# tests/net/udp_relay as a home link (40 +- 10 ms late, 1 % lost), once as a bad one (80 +- 40 ms late, 10 % lost, 2 %
# doubled, reordered). Delays and trails count from a loaded machine's clock too; steps (16.7 ms) are the unit to read.
#
#   bash scripts/net-figures.sh [BUILD_DIR] [GAME_SECONDS] [LINKS]  # build/, 40 seconds, "loopback home relay" by default
#
# BUILD_DIR must hold kelvoshard-sim and udp_relay (cmake --build BUILD_DIR --target kelvoshard-sim udp_relay).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$(readlink -f "${1:-$root/build}")"
seconds="${2:-40}"
links="${3:-loopback home relay}"
sim="$build/kelvoshard-sim"
relay="$build/udp_relay"
work="$(mktemp -d /tmp/kelvo-net-figures-XXXXXX)"
started=""
cleanup() {
    for pid in $started; do kill "$pid" 2> /dev/null || true; done
    wait 2> /dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# wait_line FILE PATTERN SECONDS: waits until FILE matches the extended regex; false after SECONDS.
wait_line() {
    local deadline=$((SECONDS + $3))
    while [ "$SECONDS" -lt "$deadline" ]; do
        grep -Eq "$2" "$1" 2> /dev/null && return 0
        sleep 0.1
    done
    return 1
}

# percentiles LABEL: p50, p95 and p99 of the numbers on standard input (milliseconds), the largest, with their count.
percentiles() {
    sort -n | awk -v label="$1" '{ v[NR] = $1 }
        END {
            if (NR == 0) { printf "  %-38s no commands\n", label; exit }
            i50 = int(0.50 * NR + 0.999999); i95 = int(0.95 * NR + 0.999999); i99 = int(0.99 * NR + 0.999999)
            printf "  %-38s p50 %7.1f   p95 %7.1f   p99 %7.1f   worst %7.1f ms   (%d)\n", label, v[i50], v[i95],
                v[i99], v[NR], NR
        }'
}

# trails HOST_LOG JOIN_LOG: milliseconds by which the joiner played each step carrying a command after the host.
trails() {
    awk 'FNR == NR { if ($1 == "carried") host[$2 " " $3] = $6; next }
        $1 == "carried" && (($2 " " $3) in host) { printf "%.3f\n", ($6 - host[$2 " " $3]) * 1000 }' "$1" "$2"
}

# delays SENDER_LOG CARRIER_LOG TEAM: milliseconds from each of TEAM's "sent" lines to its "carried" line.
delays() {
    awk -v team="$3" 'FNR == NR { if ($1 == "sent" && $3 == team) sent[$2] = $5; next }
        $1 == "carried" && $3 == team && ($2 in sent) { printf "%.3f\n", ($6 - sent[$2]) * 1000 }' "$1" "$2"
}

# run LINK: one session, on loopback or through the relay, then its figures.
run() {
    local link=$1
    local dir="$work/$link"
    mkdir -p "$dir"
    KELVOSHARD_NET_LOG="$dir/host.log" timeout $((seconds * 3 + 60)) "$sim" host --port 0 --policy computer \
        --matches 1 --seed 5 --limit "$seconds" --real-time --data "$root/data" > "$dir/host.out" 2>&1 &
    local host_pid=$!
    started="$started $host_pid"
    wait_line "$dir/host.out" '^listening on port [0-9]+$' 10 || { cat "$dir/host.out"; exit 1; }
    local port
    port="$(sed -n 's/^listening on port \([0-9]*\)$/\1/p' "$dir/host.out")"
    local shape=""
    [ "$link" = home ] && shape="--delay 40 --jitter 10 --loss 0.01 --duplicate 0"
    [ "$link" = relay ] && shape="--delay 80 --jitter 40 --loss 0.1 --duplicate 0.02"
    if [ -n "$shape" ]; then
        # shellcheck disable=SC2086
        timeout $((seconds * 3 + 60)) "$relay" --target "$port" --seconds $((seconds * 3 + 30)) $shape \
            --seed 3 > "$dir/relay.out" 2>&1 &
        local relay_pid=$!
        started="$started $relay_pid"
        wait_line "$dir/relay.out" '^relaying on port [0-9]+$' 10 || { cat "$dir/relay.out"; exit 1; }
        port="$(sed -n 's/^relaying on port \([0-9]*\)$/\1/p' "$dir/relay.out")"
    fi
    KELVOSHARD_NET_LOG="$dir/join.log" timeout $((seconds * 3 + 60)) "$sim" join "127.0.0.1:$port" --policy random \
        --real-time --data "$root/data" > "$dir/join.out" 2>&1
    wait "$host_pid"
    if [ -n "$shape" ]; then
        kill "$relay_pid" 2> /dev/null || true
        wait "$relay_pid" 2> /dev/null || true
    fi

    echo "== $link ($(grep -h '^final hash' "$dir/host.out") on the host, $(grep -h '^final hash' "$dir/join.out") on the joiner)"
    [ -f "$dir/relay.out" ] && echo "  $(tail -1 "$dir/relay.out")"
    delays "$dir/host.log" "$dir/host.log" red | percentiles "red's commands, carried on the host"
    delays "$dir/host.log" "$dir/join.log" red | percentiles "red's commands, carried on the joiner"
    delays "$dir/join.log" "$dir/host.log" blue | percentiles "blue's commands, carried on the host"
    delays "$dir/join.log" "$dir/join.log" blue | percentiles "blue's commands, carried on the joiner"
    trails "$dir/host.log" "$dir/join.log" | percentiles "the joiner trails the host by"
    for side in host join; do
        sed -n 's/^traffic: sent \([0-9]*\) bytes, received \([0-9]*\) bytes in \([0-9.]*\) seconds$/\1 \2 \3/p' \
            "$dir/$side.out" | awk -v side="$side" '{ printf "  %-38s sent %7.0f B/s   received %7.0f B/s   (%.1f s)\n",
                side ":", $1 / $3, $2 / $3, $3 }'
    done
}

for link in $links; do run "$link"; done
