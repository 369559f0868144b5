#!/usr/bin/env bash
# kelvoshard-server's command line: wrong options give the usage and status 2; data that cannot start a match is
# refused before the server listens, naming the file; --help prints the usage; --figures gives its line every period.
# Usage: server_cli.sh PATH_TO_KELVOSHARD_SERVER
set -u
SERVER="$(readlink -f "${1:?usage: $0 PATH_TO_KELVOSHARD_SERVER}")"
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
net_setup server-cli

# expect NAME STATUS PATTERN ARGUMENTS...: runs the server (5 s at most) and checks its status and that its output
# matches the extended regex.
expect() {
    local name="$1" status="$2" pattern="$3"
    shift 3
    timeout 5 "$SERVER" "$@" > "$WORK/out" 2>&1
    local got=$?
    if [ "$got" -eq "$status" ] && grep -Eq -e "$pattern" "$WORK/out"; then
        pass "$name"
    else
        fail "$name: status $got (expected $status), output: $(head -c 400 "$WORK/out")"
    fi
}

expect "--help" 0 '^usage: kelvoshard-server ' --help
expect "an unknown option" 2 'unknown option --frobnicate' --frobnicate 1
expect "a port out of range" 2 '--port needs a whole number in range, got "70000"' --port 70000
expect "an option without its value" 2 '--record needs a value' --record
expect "a pace of 0" 2 '--pace needs a whole number in range' --pace 0
mkdir -p "$WORK/empty"
expect "data that cannot start a match" 1 'cannot start a match with the data in .*: unitconfig.txt gave 0 unit kinds' \
    --port 0 --data "$WORK/empty"
expect "figures every 0 s" 2 '--figures needs a whole number in range, got "0"' --figures 0

# An idle server asked for figures every second: the line, whole, in its format.
DATA="$(cd "$(dirname "${BASH_SOURCE[0]}")/../../data" && pwd)"
timeout 30 "$SERVER" --port 0 --figures 1 --data "$DATA" > "$WORK/figures.out" 2>&1 &
started="$started $!"
if wait_line "$WORK/figures.out" '^figures: 0 matches, 0 watchers, processor [0-9.]+ % \(worlds 0\.0 %\), resident [0-9.]+ MiB, heap [0-9.]+ MiB, 0 commands held p50 0\.0 ms p99 0\.0 ms, [0-9]+ rounds p99 [0-9.]+ ms longest [0-9.]+ ms$' 20 "$!"; then
    pass "the figures line"
else
    fail "no figures line like the documented one: $(head -c 600 "$WORK/figures.out")"
fi
net_finish
