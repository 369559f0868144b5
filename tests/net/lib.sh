#!/usr/bin/env bash
# Helpers of the network scripts (net_match.sh, server_rejoin.sh, server_cli.sh). Source this file, then call
# net_setup NAME: it makes $WORK and ends every process whose id is in $started when the script exits.
set -u

failures=0
started=""
WORK=""

pass() { echo "ok: $*"; }
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Ends what the script started. Most of it runs under timeout, which passes a TERM on to the program it runs, where
# a KILL would end timeout alone and leave the program behind; whatever outlives the TERM is killed with its children.
net_cleanup() {
    for pid in $started; do kill "$pid" 2> /dev/null; done
    sleep 0.3
    for pid in $started; do
        pkill -KILL -P "$pid" 2> /dev/null
        kill -9 "$pid" 2> /dev/null
    done
    wait 2> /dev/null
    [ -n "$WORK" ] && rm -rf "$WORK"
}

# net_setup NAME: the work directory /tmp/kelvo-NAME-XXXXXX, removed at the end.
net_setup() {
    WORK="$(mktemp -d "/tmp/kelvo-$1-XXXXXX")"
    # The server keeps its store in its state folder: never the real home's.
    export XDG_STATE_HOME="$WORK/state" XDG_DATA_HOME="$WORK/data-home"
    trap net_cleanup EXIT
}

# wait_line FILE PATTERN SECONDS [PID]: waits until FILE matches the extended regex (while PID, when given, runs);
# false when it never did.
wait_line() {
    local deadline=$((SECONDS + $3))
    while [ "$SECONDS" -lt "$deadline" ]; do
        grep -Eq -e "$2" "$1" 2> /dev/null && return 0
        if [ -n "${4:-}" ]; then kill -0 "$4" 2> /dev/null || break; fi
        sleep 0.05
    done
    grep -Eq -e "$2" "$1" 2> /dev/null
}

# net_finish: status 0 when every check passed.
net_finish() {
    if [ "$failures" -ne 0 ]; then
        echo "$failures check(s) failed"
        exit 1
    fi
    echo "all checks passed"
    exit 0
}

# delay_p95 SENDER_LOG CARRIER_LOG TEAM: the p95, in milliseconds, of the delay of TEAM's commands from their "sent"
# line in one KELVOSHARD_NET_LOG to their "carried" line in another (both sides read the same steady clock), with the
# count; "no commands" when none was carried. A figure to print, never to assert on.
delay_p95() {
    awk -v team="$3" 'FNR == NR { if ($1 == "sent" && $3 == team) sent[$2] = $5; next }
        $1 == "carried" && $3 == team && ($2 in sent) { printf "%.3f\n", ($6 - sent[$2]) * 1000 }' "$1" "$2" |
        sort -n | awk '{ v[NR] = $1 }
            END { if (NR == 0) print "no commands"; else printf "p95 %.1f ms of %d commands\n", v[int(0.95 * NR + 0.999999)], NR }'
}
