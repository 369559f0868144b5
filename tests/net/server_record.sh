#!/usr/bin/env bash
# kelvoshard-server --record on a disk that cannot hold the recordings, with real processes on 127.0.0.1: the record
# folder on a 16 KiB tmpfs (or, where mounting is not permitted and permissions hold, a folder made read-only while
# the server runs), three matches of headless players at once on a copy of the data whose ancients fall fast. Each
# failing recording is named once in the log with the file and why, the matches play on to their wins, nothing is
# left under a recording's name that is not whole; with room again, the next match's recording replays to its end.
# And at start: a missing record folder is made, one that cannot be made is refused, naming it, with status 1.
# Usage: server_record.sh PATH_TO_KELVOSHARD_SERVER PATH_TO_KELVOSHARD_SIM
set -u
SERVER="$(readlink -f "${1:?usage: $0 PATH_TO_KELVOSHARD_SERVER PATH_TO_KELVOSHARD_SIM}")"
SIM="$(readlink -f "${2:?}")"
SOURCE_DATA="$(cd "$(dirname "${BASH_SOURCE[0]}")/../../data" && pwd)"
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
net_setup server-record
# The small disk is mounted outside the work folder and unmounted once the processes using it have ended.
MOUNT=""
record_cleanup() {
    net_cleanup
    if [ -n "$MOUNT" ]; then
        umount "$MOUNT" 2> /dev/null || umount -l "$MOUNT" 2> /dev/null
        rmdir "$MOUNT" 2> /dev/null
    fi
}
trap record_cleanup EXIT
show() { for f in "$WORK"/*.out; do echo "--- $f"; tail -n 30 "$f"; done; }

# The data with ancients of a hundredth of their hit points: a match between two computers ends within a few
# thousand steps, and its recording still takes far more than 16 KiB.
DATA="$WORK/data"
cp -r "$SOURCE_DATA" "$DATA"
awk 'prev == "ancient" && !done { $0 = int($0 / 100) + 1; done = 1 } { print; prev = $0 }' \
    "$SOURCE_DATA/base/unitconfig.txt" > "$DATA/base/unitconfig.txt"

# start_server NAME ARGUMENTS...: runs the server (output in $WORK/NAME.out), sets server_pid and PORT.
start_server() {
    local name="$1"
    shift
    timeout 170 "$SERVER" --port 0 --data "$DATA" "$@" > "$WORK/$name.out" 2>&1 &
    server_pid=$!
    started="$started $server_pid"
    PORT=""
    wait_line "$WORK/$name.out" '^listening on port [0-9]+$' 20 "$server_pid" &&
        PORT="$(sed -n 's/^listening on port \([0-9]*\)$/\1/p' "$WORK/$name.out")"
}

# stop_server NAME: SIGTERM, then the server must end with 0 and its last line.
stop_server() {
    kill "$server_pid" 2> /dev/null
    wait "$server_pid"
    local status=$?
    if [ "$status" -eq 0 ] && [ "$(tail -n 1 "$WORK/$1.out")" = "stopped with 0 matches running" ]; then
        pass "$1: the server stops cleanly"
    else
        fail "$1: the server ended with $status: $(tail -n 3 "$WORK/$1.out")"
    fi
}

# play PAIRS NAME: PAIRS matches at once of headless computers, in one process; each of its players must see a win.
play() {
    XDG_STATE_HOME="$WORK/state-$2" timeout 120 "$SIM" connect "127.0.0.1:$PORT" --clients $(($1 * 2)) \
        --data "$DATA" > "$WORK/$2.out" 2>&1 &
    local players=$!
    started="$started $players"
    wait "$players"
    local status=$?
    local wins
    wins="$(grep -Ec '^client [0-9]+: match [0-9]+: (red|blue) won at step [0-9]+' "$WORK/$2.out")"
    if [ "$status" -eq 0 ] && [ "$wins" -eq $(($1 * 2)) ]; then
        pass "$2: $1 matches played to their wins"
    else
        fail "$2: the players ended with $status and $wins wins of $(($1 * 2))"; show
    fi
}

# The disk: a tmpfs of 16 KiB where mounting is permitted; otherwise, for a user whom permissions bind, the folder
# made read-only while the server runs; otherwise (root without mount) this part is skipped.
RECORDS=""
fault=""
if MOUNT="$(mktemp -d /tmp/kelvo-record-disk-XXXXXX)" && mount -t tmpfs -o size=16k tmpfs "$MOUNT" 2> /dev/null; then
    RECORDS="$MOUNT/records"
    fault="tmpfs"
    why="No space left on device"
else
    [ -n "$MOUNT" ] && rmdir "$MOUNT"
    MOUNT=""
    if [ "$(id -u)" -ne 0 ]; then
        RECORDS="$WORK/records"
        fault="read-only"
        why="Permission denied"
    fi
fi

if [ -z "$fault" ]; then
    echo "SKIP: no tmpfs may be mounted here and permissions do not bind root: the full disk is not tried"
else
    echo "the recordings' disk: $fault"
    # The record folder does not exist yet: the server makes it.
    start_server full --record "$RECORDS"
    [ -n "$PORT" ] || { fail "the server named no port"; show; exit 1; }
    if [ "$fault" = "read-only" ]; then
        wait_line "$WORK/full.out" '^made the record folder ' 20 "$server_pid"
        chmod 0555 "$RECORDS"
    fi
    play 3 crowded
    # Every match was closed and the server still runs.
    if wait_line "$WORK/full.out" '^match 3: closed$' 30 "$server_pid" && kill -0 "$server_pid" 2> /dev/null; then
        pass "the three matches closed and the server runs on"
    else
        fail "the server did not close its three matches"; show
    fi
    # Each match: one line at most, naming its file and why, and then nothing under its recording's name; a match
    # without such a line has a whole recording.
    failing=0
    for number in 1 2 3; do
        file="$RECORDS/match-$number.rec"
        said="$(grep -c "^match $number: cannot write the recording" "$WORK/full.out")"
        if [ "$said" -eq 1 ] && grep -qxF "match $number: cannot write the recording $file: $why" "$WORK/full.out"; then
            failing=$((failing + 1))
            [ ! -e "$file" ] && pass "match $number: its failure named once, and no recording under its name" ||
                fail "match $number: a recording under its name after its failure: $(ls -l "$file")"
        elif [ "$said" -eq 0 ]; then
            [ -e "$file" ] && pass "match $number: no failure, and a recording" ||
                fail "match $number: neither a failure nor a recording"
        else
            fail "match $number: $said lines of failure: $(grep "^match $number: cannot" "$WORK/full.out")"
        fi
    done
    [ "$failing" -ge 1 ] && pass "$failing of the 3 recordings failed, each said once" ||
        { fail "no recording failed on a disk of 16 KiB"; show; }
    echo "the record folder after them:"
    ls -la "$RECORDS"

    # Room again: the next match is recorded whole, and the server never said more of the failed ones.
    if [ "$fault" = "tmpfs" ]; then
        mount -o remount,size=8m "$MOUNT" || fail "the tmpfs could not be enlarged"
    else
        chmod 0755 "$RECORDS"
    fi
    play 1 roomy
    wait_line "$WORK/full.out" '^match 4: closed$' 30 "$server_pid" || fail "match 4 did not close"
    [ "$(grep -c 'cannot write the recording' "$WORK/full.out")" -eq "$failing" ] &&
        pass "no more failures once there is room" || fail "failures after room came back"
    hash4="$(sed -n 's/^match 4: ended after step [0-9]*, hash \([0-9a-f]*\)$/\1/p' "$WORK/full.out")"
    [ -s "$RECORDS/match-4.rec" ] && pass "match 4 was recorded" || fail "match 4 has no recording"
    grep -q "^hash: $hash4\$" <("$SIM" replay "$RECORDS/match-4.rec" --data "$DATA" 2>&1) &&
        pass "match 4's recording ends on the server's hash $hash4" || fail "match 4's recording ends elsewhere"
    stop_server full

    # Whatever is under a recording's name replays to its end, every recorded hash matching.
    for file in "$RECORDS"/*.rec; do
        [ -e "$file" ] || continue
        if replayed="$("$SIM" replay "$file" --data "$DATA" 2>&1)" &&
            grep -qx 'every recorded hash matches' <<<"$replayed"; then
            pass "$(basename "$file") replays to its end"
        else
            fail "$(basename "$file") does not replay: $replayed"
        fi
    done
    # A restarted server gives no number twice, the failed ones' included.
    start_server again --record "$RECORDS"
    play 1 restarted
    grep -q '^match 5 (quick)' "$WORK/again.out" && pass "a restarted server numbers on from match 5" ||
        { fail "the restarted server numbered otherwise"; show; }
    stop_server again
fi

# At start: a folder that is there is taken as it is, without a word more; a missing one is made (its last part,
# mode 0750) and said; one under a regular file is refused, naming it, with status 1.
mkdir -p "$WORK/there"
start_server there --record "$WORK/there"
stop_server there
[ -n "$PORT" ] && [ "$(wc -l < "$WORK/there.out")" -eq 2 ] && pass "an existing folder: nothing said of it" ||
    fail "an existing folder: $(cat "$WORK/there.out")"
start_server made --record "$WORK/new-records"
if wait_line "$WORK/made.out" "^made the record folder $WORK/new-records\$" 20 "$server_pid" &&
    [ "$(stat -c %a "$WORK/new-records")" = "$(printf '%o' $((0750 & ~$(umask))))" ]; then
    pass "a missing folder is made, and said"
else
    fail "a missing folder: $(cat "$WORK/made.out"), $(stat -c %a "$WORK/new-records" 2>&1)"
fi
stop_server made
echo "not a folder" > "$WORK/file"
timeout 20 "$SERVER" --port 0 --data "$DATA" --record "$WORK/file/records" > "$WORK/refused.out" 2>&1
status=$?
if [ "$status" -eq 1 ] && [ "$(cat "$WORK/refused.out")" = \
    "kelvoshard-server: cannot record into $WORK/file/records: Not a directory" ]; then
    pass "a folder under a regular file is refused, named, with status 1"
else
    fail "a folder under a regular file: status $status, $(cat "$WORK/refused.out")"
fi
net_finish
