#!/usr/bin/env bash
# Load figures of kelvoshard-server on loopback (docs/server.md, "Capacity"): the server pinned to core 0 printing
# its figures every 10 s (--figures), blind bots (kelvoshard-sim connect --blind --real-time, 100 per process, no world
# of their own) pinned to core 1, and two probe matches of bots that do play their worlds (policy random, a delay log
# each) for the command delay as a player sees it. Every run is bounded in time and stops by itself; the script kills
# only the processes it started, and sends only to 127.0.0.1.
#
#   bash scripts/server-load.sh [BUILD_DIR] [STEADY_SECONDS] [MATCHES...]   # build/, 60 s, 50 200 500 by default
#   KELVOSHARD_LOAD_PARTS="load watch rejoin" ...                           # which parts to run (all by default)
#   KELVOSHARD_LOAD_WATCHERS=100                                            # spectators of the watched match
#   KELVOSHARD_LOAD_KEEP=1                                                  # keep the logs (the folder is printed)
#
# For each load, from the server's figures lines of the steady window: its processor share and per match, its
# resident memory and heap per match (over the idle server's), how long it held commands beyond their step (p50: the
# median of the lines', p99: the highest line's) and how long its rounds took; the probes' delay from "sent" to
# "carried"; the server's "desync", "not answering", "left" and "disconnected" lines; matches closed during the run.
# After the last load, the bots are stopped and the server's memory is read again once their matches have closed.
# Then the spectators (the watched match's held time and round time without and with watchers) and the rejoin at
# minute 5 (a match decided before minute 5 is reported as such: run it again).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$(readlink -f "${1:-$root/build}")"
steady="${2:-60}"
shift $(($# > 2 ? 2 : $#)) || true
levels="${*:-50 200 500}"
parts="${KELVOSHARD_LOAD_PARTS:-load watch rejoin}"
watchers="${KELVOSHARD_LOAD_WATCHERS:-100}"
# Probe matches beside the load: bots that play their worlds and log their commands' delay.
probes=2
# Blind bots per process.
per_process=100
# Seconds between two figures lines of the server.
period=10
server="$build/kelvoshard-server"
sim="$build/kelvoshard-sim"
data="$root/data"
work="$(mktemp -d /tmp/kelvo-server-load-XXXXXX)"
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

# start_server DIR MAX_MATCHES [OPTIONS...]: the server on core 0 for at most an hour; sets server_pid and port.
start_server() {
    local dir=$1 most=$2
    shift 2
    timeout 3600 taskset -c 0 "$server" --port 0 --max-matches "$most" --per-address 4095 --figures "$period" \
        --data "$data" "$@" > "$dir/server.out" 2>&1 &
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

# stop_all: the server, then everything else started so far.
stop_all() {
    stop_server
    for pid in $started; do kill "$pid" 2> /dev/null || true; done
    wait 2> /dev/null || true
    started=""
}

# start_bots DIR MATCHES: blind bots for MATCHES quick matches on core 1, per_process to a process.
start_bots() {
    local dir=$1 left=$(($2 * 2)) k=0 clients
    while [ "$left" -gt 0 ]; do
        k=$((k + 1))
        clients=$((left < per_process ? left : per_process))
        timeout 3600 taskset -c 1 "$sim" connect "127.0.0.1:$port" --blind --real-time --clients "$clients" \
            --data "$data" > "$dir/bots-$k.out" 2>&1 &
        started="$started $!"
        left=$((left - clients))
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

# faults DIR FROM_LINE TO_LINE: the server's lines that must not be there, between two line numbers of its output.
faults() {
    sed -n "$2,$3p" "$1/server.out" | grep -Ec 'desync|not answering| left|disconnected' || true
}

# figures FILE: the server's figures lines in FILE, as the numbers
# "matches watchers processor worlds resident heap commands held_p50 held_p99 rounds rounds_p99 longest", one per line.
figures() {
    awk '$1 == "figures:" && $3 == "matches," && $19 == "commands" && $28 == "rounds" {
        print $2, $4, $7, $10, $13, $16, $18, $22, $25, $27, $30, $33 }' "$1"
}

# summary: one line of the figures lines on standard input: means of the shares and counts, the last memory, the
# median of the held p50s, the highest held p99 and round p99, the longest round.
summary() {
    sort -k8,8n | awk '{ n++; m += $1; w += $2; p += $3; wo += $4; res = $5; heap = $6; c += $7; h50[n] = $8
        if ($9 > h99) h99 = $9; r += $10; if ($11 > r99) r99 = $11; if ($12 > longest) longest = $12 }
        END { if (n == 0) { print "none"; exit }
            printf "%.1f %.1f %.1f %.1f %.1f %.1f %d %.1f %.1f %d %.1f %.1f %d\n", m / n, w / n, p / n, wo / n, res, heap, c,
                h50[int((n + 1) / 2)], h99, r, r99, longest, n }'
}

# idle_memory DIR: "resident heap" of the idle server's first figures line.
idle_memory() {
    figures "$1/server.out" | head -1 | awk '{ print $5, $6 }'
}

probe_alone() {
    local dir="$work/idle"
    mkdir -p "$dir"
    start_server "$dir" 10
    start_probe "$dir"
    sleep 5
    local t0 t1 first
    first=$(($(wc -l < "$dir/server.out") + 1))
    t0="$(steady_now)"
    sleep "$steady"
    t1="$(steady_now)"
    local s
    sed -n "${first},\$p" "$dir/server.out" > "$dir/window.out"
    s="$(figures "$dir/window.out" | summary)"
    stop_all
    local p50 p99 count
    read -r p50 p99 count < <(delays "$dir" "$t0" "$t1" | percentiles)
    echo "$s" | awk -v p50="$p50" -v p99="$p99" -v n="$count" '{
        printf "idle server, the %d probe matches alone: processor %.1f %%, held p50 %.1f ms p99 %.1f ms (%d commands), rounds p99 %.1f ms\n", $1, $3, $8, $9, $7, $11
        printf "  probes command delay (sent to carried): p50 %s ms, p99 %s ms (%d commands)\n", p50, p99, n }'
}

# load MATCHES [LAST]: MATCHES matches of blind bots plus the probes, a steady window, the figures; with LAST, the
# bots are stopped afterwards and the server's memory read once their matches have closed.
load() {
    local matches=$1 last=${2:-}
    local dir="$work/load-$matches"
    mkdir -p "$dir"
    start_server "$dir" $((matches + 20))
    wait_count "$dir/server.out" '^figures: ' 1 $((period + 5)) || true
    local idle
    idle="$(idle_memory "$dir")"
    start_bots "$dir" "$matches"
    local ramp_start=$SECONDS
    if ! wait_count "$dir/server.out" '^match [0-9]+ \(quick\)' "$matches" 120; then
        echo "load $matches: only $(grep -Ec '^match [0-9]+ \(quick\)' "$dir/server.out") matches started in 120 s"
    fi
    local ramp=$((SECONDS - ramp_start))
    start_probe "$dir"
    # The first full period after everyone is in opens the window.
    sleep $((period + 2))
    local first t0 t1
    # The window's figures lines begin with the next one printed after it opens: that one already covers the window.
    first=$(($(wc -l < "$dir/server.out") + 1))
    t0="$(steady_now)"
    sleep "$steady"
    t1="$(steady_now)"
    local last_line
    last_line="$(wc -l < "$dir/server.out")"
    local s
    sed -n "${first},${last_line}p" "$dir/server.out" > "$dir/window.out"
    s="$(figures "$dir/window.out" | summary)"
    local bad_all bad_window closed
    bad_all="$(faults "$dir" 1 "$last_line")"
    bad_window="$(faults "$dir" "$first" "$last_line")"
    closed="$(sed -n "1,${last_line}p" "$dir/server.out" | grep -Ec '^match [0-9]+: closed' || true)"
    local bots_cpu
    bots_cpu="$(ps -o pcpu= -p "$(pgrep -d, -f "connect 127.0.0.1:$port --blind")" | awk '{ s += $1 } END { print s }')"
    local after=""
    if [ -n "$last" ]; then
        # Silent bots are not answering after 5 s and have left after 60 s: then both seats have, and the match closes.
        for pid in $started; do [ "$pid" = "$server_job" ] || kill "$pid" 2> /dev/null || true; done
        local deadline=$((SECONDS + 120))
        while [ "$SECONDS" -lt "$deadline" ]; do
            after="$(tail -n "+$last_line" "$dir/server.out" | grep '^figures: 0 matches' | tail -1 || true)"
            [ -n "$after" ] && break
            sleep 1
        done
        # A full period with nothing running: what the server keeps once its matches are gone.
        if [ -n "$after" ]; then
            sleep $((period + 1))
            after="$(grep '^figures: ' "$dir/server.out" | tail -1)"
        fi
    fi
    stop_all

    local p50 p99 count
    read -r p50 p99 count < <(delays "$dir" "$t0" "$t1" | percentiles)
    echo "$s" | awk -v want="$matches" -v idle="$idle" -v ramp="$ramp" -v p50="$p50" -v p99="$p99" -v n="$count" \
        -v bad="$bad_window" -v badall="$bad_all" -v closed="$closed" -v bots="$bots_cpu" 'BEGIN { split(idle, i, " ") } {
        printf "load %d: %.0f matches (probes included) over %d figures lines, ramp-up %d s\n", want, $1, $13, ramp
        printf "  server processor: %.1f %% of core 0 (worlds %.1f %%), %.3f ms per match per second (%.0f matches per core)\n",
            $3, $4, 10 * $3 / $1, 100 / $3 * $1
        printf "  server memory: idle %.1f MiB resident %.1f MiB heap; loaded %.1f MiB resident %.1f MiB heap: %.2f MiB resident, %.2f MiB heap per match\n",
            i[1], i[2], $5, $6, ($5 - i[1]) / $1, ($6 - i[2]) / $1
        printf "  held beyond the step: p50 %.1f ms, p99 %.1f ms (%d commands); rounds p99 %.1f ms, longest %.1f ms (%d rounds)\n",
            $8, $9, $7, $11, $12, $10
        printf "  probes command delay (sent to carried): p50 %s ms, p99 %s ms (%d commands)\n", p50, p99, n
        printf "  desync / not answering / left / disconnected lines: %d in the window, %d in the whole run; %d matches closed\n", bad, badall, closed
        printf "  bot processes on core 1: %s %% processor\n", bots }'
    if [ -n "$after" ]; then echo "  after the bots left and every match closed: ${after#figures: }"; fi
}

# watch_run: one probe match on an idle server: the server's held and round times and the players' delay for a window
# alone, then with the watchers (on core 1 at the lowest priority, so that they take little from the players there).
watch_run() {
    local dir="$work/watch"
    local probes=1
    mkdir -p "$dir"
    start_server "$dir" 10
    start_probe "$dir"
    sleep $((period + 2))
    local a0 a1 b0 b1 fa la fb lb
    fa=$(($(wc -l < "$dir/server.out") + 1))
    a0="$(steady_now)"
    sleep "$steady"
    a1="$(steady_now)"
    la="$(wc -l < "$dir/server.out")"
    local k
    for k in $(seq 1 "$watchers"); do
        timeout 3600 nice -n 19 taskset -c 1 "$sim" watch "127.0.0.1:$port" --room probe-1 --data "$data" \
            > "$dir/watch-$k.out" 2>&1 &
        started="$started $!"
    done
    wait_count "$dir/server.out" 'watches match' "$watchers" 120 || true
    local joined
    joined="$(grep -c 'watches match' "$dir/server.out" || true)"
    # The watchers re-simulate the match so far; the window opens a period after the last came in.
    sleep $((period + 2))
    fb=$(($(wc -l < "$dir/server.out") + 1))
    b0="$(steady_now)"
    sleep "$steady"
    b1="$(steady_now)"
    lb="$(wc -l < "$dir/server.out")"
    local bad
    bad="$(faults "$dir" 1 "$lb")"
    stop_all
    sed -n "${fa},${la}p" "$dir/server.out" > "$dir/alone.out"
    sed -n "${fb},${lb}p" "$dir/server.out" > "$dir/watched.out"
    local without with
    without="$(delays "$dir" "$a0" "$a1" | percentiles) $(figures "$dir/alone.out" | summary)"
    with="$(delays "$dir" "$b0" "$b1" | percentiles) $(figures "$dir/watched.out" | summary)"
    echo "$without" | awk '{ printf "watchers: the match alone: held p50 %.1f ms p99 %.1f ms (%d commands), rounds p99 %.1f ms (%d), processor %.1f %%; players (sent to carried) p50 %s ms p99 %s ms (%d commands)\n", $11, $12, $10, $14, $13, $6, $1, $2, $3 }'
    echo "$with" | awk -v w="$joined" '{ printf "  with %d watchers: held p50 %.1f ms p99 %.1f ms (%d commands), rounds p99 %.1f ms (%d), processor %.1f %%; players p50 %s ms p99 %s ms (%d commands)\n", w, $11, $12, $10, $14, $13, $6, $1, $2, $3 }'
    echo "  desync / not answering / left / disconnected lines: $bad"
}

# stamp FILE: standard input to FILE, each line after the wall clock's seconds.
stamp() {
    while IFS= read -r line; do printf '%s %s\n' "$EPOCHREALTIME" "$line"; done > "$1"
}

# rejoin_run: a real-time match at pace 8 to minute 5 (ancients ten times as strong), one player killed and started again with the same command
# line; the time from its restart until the step it reports reaches the other player's.
rejoin_run() {
    local dir="$work/rejoin"
    mkdir -p "$dir/red" "$dir/blue"
    # Most matches of two computers are decided within four minutes: in a copy of the data the ancients have ten times
    # their hit points, so that minute 5 comes with a fight on.
    local data="$dir/data"
    cp -r "$root/data" "$data"
    awk 'prev == "ancient" && !done { $0 = $0 * 10; done = 1 } { print; prev = $0 }' "$root/data/base/unitconfig.txt" \
        > "$data/base/unitconfig.txt"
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
    stop_all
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
        last_level="${levels##* }"
        for matches in $levels; do
            if [ "$matches" = "$last_level" ]; then load "$matches" last; else load "$matches"; fi
        done
        ;;
    watch) watch_run ;;
    rejoin) rejoin_run ;;
    esac
done
