#!/usr/bin/env bash
# Load figures of kelvoshard-server on loopback (docs/server.md, "Capacity"): the server pinned to core 0, real-time
# bots (kelvoshard-sim connect --real-time --clients N, a few processes) pinned to core 1 at a low priority, and a few
# probe matches of single-bot processes at normal priority whose delay logs give the command delay. Every run is
# bounded in time and stops by itself; the script kills only the processes it started.
#
#   bash scripts/server-load.sh [BUILD_DIR] [STEADY_SECONDS] [MATCHES...]   # build/, 60 s, 50 200 500 by default
#   KELVOSHARD_LOAD_PARTS="load watch rejoin" ...                           # which parts to run (all by default)
#   KELVOSHARD_LOAD_WATCHERS=100                                            # spectators of the probe match
#   KELVOSHARD_LOAD_PROBES=4                                                # probe matches beside the load
#   KELVOSHARD_LOAD_KEEP=1                                                  # keep the logs (the folder is printed)
#
# For each load: server processor time per match (utime+stime of /proc/PID/stat over the steady window, divided by
# the matches running and the seconds), resident memory per match (VmRSS at the end of the window minus VmRSS of the
# idle server, divided by the matches), the probes' command delay (from its "sent" line to the "carried" line of the
# same bot, p50 and p99) and the delay the server adds (the same figures minus those of the probe alone on an idle
# server), and the server's "desync", "not answering", "left" and "disconnected" lines during the run.
# Then the spectators (the probe match's players' p99 without and with watchers) and the rejoin at minute 5 (a match
# decided before minute 5 is reported as such: run it again).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$(readlink -f "${1:-$root/build}")"
steady="${2:-60}"
shift $(($# > 2 ? 2 : $#)) || true
levels="${*:-50 200 500}"
parts="${KELVOSHARD_LOAD_PARTS:-load watch rejoin}"
watchers="${KELVOSHARD_LOAD_WATCHERS:-100}"
# Probe matches beside the load: a bot gives a command every few seconds, so several give the percentiles substance.
probes="${KELVOSHARD_LOAD_PROBES:-4}"
server="$build/kelvoshard-server"
sim="$build/kelvoshard-sim"
data="$root/data"
work="$(mktemp -d /tmp/kelvo-server-load-XXXXXX)"
ticks="$(getconf CLK_TCK)"
started=""
cleanup() {
    for pid in $started; do kill "$pid" 2> /dev/null || true; done
    wait 2> /dev/null || true
    if [ -z "${KELVOSHARD_LOAD_KEEP:-}" ]; then rm -rf "$work"; else echo "kept $work"; fi
}
trap cleanup EXIT

# wait_line FILE PATTERN SECONDS: waits until FILE matches the extended regex; false after SECONDS.
wait_line() {
    local deadline=$((SECONDS + $3))
    while [ "$SECONDS" -lt "$deadline" ]; do
        grep -Eq "$2" "$1" 2> /dev/null && return 0
        sleep 0.2
    done
    return 1
}

# wait_count FILE PATTERN COUNT SECONDS: waits until COUNT lines of FILE match; false after SECONDS.
wait_count() {
    local deadline=$((SECONDS + $4))
    while [ "$SECONDS" -lt "$deadline" ]; do
        [ "$(grep -Ec "$2" "$1" 2> /dev/null || true)" -ge "$3" ] && return 0
        sleep 0.5
    done
    return 1
}

# cpu_ticks PID: utime + stime of the process, in clock ticks.
cpu_ticks() {
    awk '{ print $14 + $15 }' "/proc/$1/stat"
}

# rss_kib PID: the resident memory of the process in KiB.
rss_kib() {
    awk '/^VmRSS:/ { print $2 }' "/proc/$1/status"
}

# start_server DIR MAX_MATCHES [OPTIONS...]: the server on core 0 for at most an hour; sets server_pid and port.
start_server() {
    local dir=$1 most=$2
    shift 2
    timeout 3600 taskset -c 0 "$server" --port 0 --max-matches "$most" --per-address 4095 --data "$data" "$@" \
        > "$dir/server.out" 2>&1 &
    server_pid=$!
    server_job=$server_pid
    started="$started $server_pid"
    wait_line "$dir/server.out" '^listening on port [0-9]+$' 30 || { cat "$dir/server.out"; exit 1; }
    port="$(sed -n 's/^listening on port \([0-9]*\)$/\1/p' "$dir/server.out")"
    # The server itself, not timeout or taskset: its processor time and memory are measured.
    server_pid="$(pgrep -P "$server_pid" -x kelvoshard-serv || echo "$server_pid")"
    [ "$(cat "/proc/$server_pid/comm")" = kelvoshard-serv ] || { echo "cannot find the server's process"; exit 1; }
}

stop_server() {
    kill -TERM "$server_pid" 2> /dev/null || true
    wait "$server_job" 2> /dev/null || true
}

# start_bots DIR PREFIX PROCESSES CLIENTS NICE [OPTIONS...]: PROCESSES bot processes of CLIENTS each on core 1.
start_bots() {
    local dir=$1 prefix=$2 processes=$3 clients=$4 niceness=$5
    shift 5
    local k
    for k in $(seq 1 "$processes"); do
        timeout 3600 nice -n "$niceness" taskset -c 1 "$sim" connect "127.0.0.1:$port" --real-time --clients "$clients" \
            --data "$data" "$@" > "$dir/$prefix-$k.out" 2>&1 &
        started="$started $!"
    done
}

# start_probe DIR: the probe matches in rooms "probe-K", each of two single-bot processes at normal priority with a
# delay log each (one log per process: a process's bots would share one file).
start_probe() {
    local dir=$1 k side
    for k in $(seq 1 "$probes"); do
        for side in 1 2; do
            KELVOSHARD_NET_LOG="$dir/probe-$k-$side.log" timeout 3600 taskset -c 1 "$sim" connect "127.0.0.1:$port" \
                --real-time --room "probe-$k" --policy random --data "$data" > "$dir/probe-$k-$side.out" 2>&1 &
            started="$started $!"
            if [ "$side" = 1 ]; then wait_line "$dir/server.out" "waits in room \"probe-$k\"" 30 || true; fi
        done
        wait_line "$dir/server.out" "match [0-9]+ \\(room \"probe-$k\"\\)" 30 || { echo "probe match $k did not start"; exit 1; }
    done
}

# delays DIR FROM TO: milliseconds from each "sent" line of a probe bot to the "carried" line of the same command in
# its own log, for commands sent between FROM and TO (steady clock seconds; 0 and 1e18 for all).
delays() {
    local log
    for log in "$1"/probe-*.log; do
        awk -v from="$2" -v to="$3" '$1 == "sent" && $5 >= from && $5 <= to { sent[$2, $3] = $5; next }
            $1 == "carried" && (($2, $3) in sent) { printf "%.3f\n", ($6 - sent[$2, $3]) * 1000; delete sent[$2, $3] }' "$log"
    done
}

# percentiles: "p50 p99 count" of the numbers on standard input.
percentiles() {
    sort -n | awk '{ v[NR] = $1 } END {
        if (NR == 0) { print "nan nan 0"; exit }
        i50 = int(0.50 * NR + 0.999999); i99 = int(0.99 * NR + 0.999999)
        printf "%.2f %.2f %d\n", v[i50], v[i99], NR }'
}

# steady_now: seconds of the steady clock (CLOCK_MONOTONIC), the clock of the delay logs.
steady_now() {
    python3 -c 'import time; print("%.6f" % time.monotonic())'
}

# running DIR: the matches started and not closed so far, by the server's lines.
running() {
    local begun closed
    begun="$(grep -Ec '^match [0-9]+ \(' "$1/server.out" || true)"
    closed="$(grep -Ec '^match [0-9]+: closed' "$1/server.out" || true)"
    echo $((begun - closed))
}

# faults DIR FROM_LINE TO_LINE: the server's lines that must not be there, between two line numbers of its output.
faults() {
    sed -n "$2,$3p" "$1/server.out" | grep -Ec 'desync|not answering| left|disconnected' || true
}

baseline_p50=""
baseline_p99=""

# probe_alone: the probe match on an idle server, the reference for the added delay.
probe_alone() {
    local dir="$work/idle"
    mkdir -p "$dir"
    start_server "$dir" 10
    start_probe "$dir"
    # The probes' first seconds are their start-up on a busy core: the window opens once they play along.
    sleep 5
    local t0 t1
    t0="$(steady_now)"
    sleep "$steady"
    t1="$(steady_now)"
    stop_server
    for pid in $started; do kill "$pid" 2> /dev/null || true; done
    wait 2> /dev/null || true
    started=""
    read -r baseline_p50 baseline_p99 count < <(delays "$dir" "$t0" "$t1" | percentiles)
    printf "idle server, probe alone: command delay p50 %s ms, p99 %s ms (%s commands)\n" "$baseline_p50" \
        "$baseline_p99" "$count"
}

# load MATCHES: MATCHES matches of real-time bots plus the probe, a steady window, the figures.
load() {
    local matches=$1
    local dir="$work/load-$matches"
    mkdir -p "$dir"
    start_server "$dir" $((matches + 20))
    sleep 2
    local idle_rss
    idle_rss="$(rss_kib "$server_pid")"
    local processes=$(((matches + 49) / 50))
    if [ "$processes" -lt 2 ]; then processes=2; fi
    local clients=$((matches * 2 / processes))
    start_bots "$dir" bots "$processes" "$clients" 10 --policy computer
    local ramp_start=$SECONDS
    if ! wait_count "$dir/server.out" '^match [0-9]+ \(quick\)' $((processes * clients / 2)) 120; then
        echo "load $matches: only $(grep -Ec '^match [0-9]+ \(quick\)' "$dir/server.out") matches started in 120 s"
    fi
    local ramp=$((SECONDS - ramp_start))
    start_probe "$dir"
    # Let the last bots settle into their matches before the window opens.
    sleep 5
    local first_line t0 c0 t1 c1 rss running0 running1
    first_line="$(wc -l < "$dir/server.out")"
    running0="$(running "$dir")"
    t0="$(steady_now)"
    c0="$(cpu_ticks "$server_pid")"
    sleep "$steady"
    c1="$(cpu_ticks "$server_pid")"
    t1="$(steady_now)"
    rss="$(rss_kib "$server_pid")"
    running1="$(running "$dir")"
    local last_line
    last_line="$(wc -l < "$dir/server.out")"
    local bad_all
    bad_all="$(faults "$dir" 1 "$last_line")"
    local bad_window
    bad_window="$(faults "$dir" "$first_line" "$last_line")"
    local decided
    decided="$(sed -n "1,${last_line}p" "$dir/server.out" | grep -Ec 'won at step' || true)"
    local bots_load
    bots_load="$(ps -o pcpu= -p "$(pgrep -d, -f "connect 127.0.0.1:$port --real-time --clients $clients")" | awk '{ s += $1 } END { print s }')"
    stop_server
    for pid in $started; do kill "$pid" 2> /dev/null || true; done
    wait 2> /dev/null || true
    started=""

    local p50 p99 count
    read -r p50 p99 count < <(delays "$dir" "$t0" "$t1" | percentiles)
    awk -v m="$matches" -v r0="$running0" -v r1="$running1" -v ticks="$ticks" -v c0="$c0" -v c1="$c1" -v t0="$t0" \
        -v t1="$t1" -v idle="$idle_rss" -v rss="$rss" -v p50="$p50" -v p99="$p99" -v n="$count" -v b50="$baseline_p50" \
        -v b99="$baseline_p99" -v bad="$bad_window" -v badall="$bad_all" -v ramp="$ramp" -v dec="$decided" \
        -v bots="$bots_load" 'BEGIN {
        running = (r0 + r1) / 2; seconds = t1 - t0; cpu = (c1 - c0) / ticks
        printf "load %d: %d..%d matches running in the window (probe included), ramp-up %d s, %d decided so far\n", m, r0, r1, ramp, dec
        printf "  server processor: %.1f %% of core 0 over %.1f s, %.3f ms per match per second (%.0f matches per core)\n",
            100 * cpu / seconds, seconds, 1000 * cpu / seconds / running, seconds / cpu * running
        printf "  server memory: %.1f MiB idle, %.1f MiB loaded, %.2f MiB per match\n", idle / 1024, rss / 1024,
            (rss - idle) / 1024 / running
        printf "  probe command delay: p50 %s ms, p99 %s ms (%d commands); added over the idle server: p50 %+.2f ms, p99 %+.2f ms\n",
            p50, p99, n, p50 - b50, p99 - b99
        printf "  desync / not answering / left / disconnected lines: %d in the window, %d in the whole run\n", bad, badall
        printf "  bot processes on core 1: %s %% processor\n", bots }'
}

# watch_run: the probe match on an idle server, its players' delay for a window alone, then with watchers.
watch_run() {
    local dir="$work/watch"
    local probes=1
    mkdir -p "$dir"
    start_server "$dir" 10
    start_probe "$dir"
    sleep 5
    local a0 a1 b0 b1
    a0="$(steady_now)"
    sleep "$steady"
    a1="$(steady_now)"
    local k
    for k in $(seq 1 "$watchers"); do
        timeout 3600 nice -n 10 taskset -c 1 "$sim" watch "127.0.0.1:$port" --room probe-1 --data "$data" \
            > "$dir/watch-$k.out" 2>&1 &
        started="$started $!"
    done
    wait_count "$dir/server.out" 'watches match' "$watchers" 120 || true
    local joined
    joined="$(grep -c 'watches match' "$dir/server.out" || true)"
    b0="$(steady_now)"
    sleep "$steady"
    b1="$(steady_now)"
    local bad
    bad="$(faults "$dir" 1 "$(wc -l < "$dir/server.out")")"
    stop_server
    for pid in $started; do kill "$pid" 2> /dev/null || true; done
    wait 2> /dev/null || true
    started=""
    local without with
    without="$(delays "$dir" "$a0" "$a1" | percentiles)"
    with="$(delays "$dir" "$b0" "$b1" | percentiles)"
    echo "$without" | awk '{ printf "watchers: players of the probe match alone: p50 %s ms, p99 %s ms (%d commands)\n", $1, $2, $3 }'
    echo "$with" | awk -v w="$joined" '{ printf "  with %d watchers: p50 %s ms, p99 %s ms (%d commands)\n", w, $1, $2, $3 }'
    echo "  desync / not answering / left / disconnected lines: $bad"
}

# stamp FILE: standard input to FILE, each line after the wall clock's seconds.
stamp() {
    while IFS= read -r line; do printf '%s %s\n' "$EPOCHREALTIME" "$line"; done > "$1"
}

# rejoin_run: a real-time match at pace 8 to minute 5, one player killed and started again with the same command
# line; the time from its restart until the step it reports reaches the other player's.
rejoin_run() {
    local dir="$work/rejoin"
    mkdir -p "$dir/red" "$dir/blue"
    start_server "$dir" 10 --pace 8
    local player
    XDG_STATE_HOME="$dir/red" timeout 600 taskset -c 1 "$sim" connect "127.0.0.1:$port" --room rejoin --real-time \
        --progress --policy computer --data "$data" > >(stamp "$dir/red.out") 2>&1 &
    started="$started $!"
    wait_line "$dir/server.out" 'waits in room "rejoin"' 30 || { echo "no player waits"; exit 1; }
    XDG_STATE_HOME="$dir/blue" timeout 600 taskset -c 1 "$sim" connect "127.0.0.1:$port" --room rejoin --real-time \
        --progress --policy computer --data "$data" > "$dir/blue-1.out" 2>&1 &
    player=$!
    started="$started $player"
    # Minute 5 of the match: step 18000.
    if ! wait_line "$dir/blue-1.out" '^played step 18000$' 120; then
        echo "rejoin: the match did not reach minute 5 in 120 s"; tail -3 "$dir/blue-1.out"; return
    fi
    local victim
    victim="$(pgrep -P "$player" -x kelvoshard-sim || echo "$player")"
    kill -KILL "$victim"
    wait "$player" 2> /dev/null || true
    local restart="$EPOCHREALTIME"
    XDG_STATE_HOME="$dir/blue" timeout 600 taskset -c 1 "$sim" connect "127.0.0.1:$port" --room rejoin --real-time \
        --progress --policy computer --data "$data" > >(stamp "$dir/blue-2.out") 2>&1 &
    started="$started $!"
    wait_line "$dir/server.out" 'blue is back' 30 || true
    sleep 10
    local bad
    bad="$(grep -Ec 'desync' "$dir/server.out" || true)"
    stop_server
    for pid in $started; do kill "$pid" 2> /dev/null || true; done
    wait 2> /dev/null || true
    started=""
    # The first line of the restarted player whose step is at least the step the other player had printed by then.
    awk -v restart="$restart" 'FNR == NR { if ($2 == "played") { t[++n] = $1; s[n] = $4 } next }
        $2 == "played" && $1 >= restart {
            while (i < n && t[i + 1] <= $1) i++
            if (first == "") first = $4
            if (i > 0 && $4 >= s[i]) {
                printf "rejoin at step %d (pace 8): restarted player in step at the other'"'"'s step %d after %.3f s (first step it printed %d)\n",
                    s[i], $4, $1 - restart, first
                found = 1; exit }
        }
        END { if (!found) print "rejoin: the restarted player never caught up" }' "$dir/red.out" "$dir/blue-2.out"
    echo "  server lines: $(grep -E 'blue|desync' "$dir/server.out" | tr '\n' ';')"
    echo "  desync lines: $bad"
}

for part in $parts; do
    case "$part" in
    load)
        probe_alone
        for matches in $levels; do load "$matches"; done
        ;;
    watch) watch_run ;;
    rejoin) rejoin_run ;;
    esac
done
