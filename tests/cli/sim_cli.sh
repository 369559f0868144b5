#!/usr/bin/env bash
# kelvoshard-sim as a user runs it: help and usage, two runs of the same matches, the data checker on good and broken
# data, and replays of files that are no recordings.
# Usage: sim_cli.sh PATH_TO_KELVOSHARD_SIM
set -u
SIM="$(readlink -f "${1:?usage: $0 PATH_TO_KELVOSHARD_SIM}")"
DATA="$(cd "$(dirname "${BASH_SOURCE[0]}")/../../data" && pwd)"
WORK="$(mktemp -d /tmp/kelvo-sim-cli-XXXXXX)"
trap 'rm -rf "$WORK"' EXIT
failures=0

pass() { echo "ok: $*"; }
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# expect_status STATUS DESCRIPTION COMMAND...: runs the command with out/err in $WORK and checks its exit status.
expect_status() {
    local status=$1 description=$2
    shift 2
    "$@" > "$WORK/out" 2> "$WORK/err"
    local got=$?
    if [ "$got" -eq "$status" ]; then pass "$description (status $got)"; else fail "$description: status $got, expected $status"; cat "$WORK/out" "$WORK/err"; fi
}

expect_in() {
    local file=$1 pattern=$2 description=$3
    if grep -qE -- "$pattern" "$WORK/$file"; then pass "$description"; else fail "$description: no /$pattern/ in $file:"; cat "$WORK/$file"; fi
}

for topic in "" play replay check matrix; do
    expect_status 0 "help on '${topic:-kelvoshard-sim}'" "$SIM" $topic --help
    expect_in out '^usage: kelvoshard-sim' "help on '${topic:-kelvoshard-sim}' starts with the usage"
done

while IFS='|' read -r description arguments message; do
    # shellcheck disable=SC2086
    expect_status 2 "$description" "$SIM" $arguments
    expect_in err "^kelvoshard-sim: $message" "$description: the reason"
    expect_in err '^usage: kelvoshard-sim' "$description: the usage"
done <<'CASES'
no subcommand||no subcommand given
an unknown subcommand|fly|unknown subcommand "fly"
play without blue|play --red random|play needs --blue POLICY
an unknown policy|play --red random --blue clever|no policy "clever" \(there are: computer, greedy, idle, random, only:KIND\)
no matches|play --red idle --blue idle --matches 0|--matches needs a whole number from 1
jobs that are no number|play --red idle --blue idle --jobs two|--jobs needs a whole number
a step of nothing|play --red idle --blue idle --step 0|--step needs seconds above 0
an option without its value|play --red idle --blue idle --seed|--seed needs a value
an unknown option|play --red idle --blue idle --fast yes|unknown option "--fast"
replay without a file|replay|replay needs the FILE of a recording
check of two trees|check a b|check takes one DIR
a matrix told its players|matrix --red random|unknown option "--red"
CASES

# The same seed plays the same matches, on one job or two: the same table and byte for byte the same rows.
run_play() {
    "$SIM" play --red random --blue greedy --matches 16 --seed 5 --limit 120 --data "$DATA" --jobs "$1" --csv "$WORK/$2.csv" \
        > "$WORK/$2.out" 2> "$WORK/$2.err"
}
run_play 1 one && run_play 2 two || fail "play exited with an error"
if diff <(grep -v '^speed:' "$WORK/one.out") <(grep -v '^speed:' "$WORK/two.out") > /dev/null; then
    pass "one job and two print the same table"
else
    fail "the tables differ:"; diff "$WORK/one.out" "$WORK/two.out"
fi
if cmp -s "$WORK/one.csv" "$WORK/two.csv"; then pass "one job and two write the same rows"; else fail "the rows differ"; fi
expect_in one.out '^red wins +[0-9]+ ' "the table has red's wins"
expect_in one.out '^draws +[0-9]+ ' "the table has the draws"
expect_in one.out 'match length in game seconds: mean [0-9.]+, median [0-9.]+' "the table has the match lengths"
expect_in one.out '^speed: [0-9.]+ matches per second on 1 jobs' "the table ends with the speed"
expect_in one.csv '^match,seed,winner,seconds,' "the rows have a header"
if [ "$(tail -n +2 "$WORK/one.csv" | grep -cE '^[0-9]+,[0-9]+,(red|blue|none),[0-9.]+,')" -eq 16 ]; then
    pass "one row per match"
else
    fail "rows: $(cat "$WORK/one.csv")"
fi
if [ ! -s "$WORK/one.err" ]; then pass "no progress bar when standard error is a file"; else fail "standard error: $(cat "$WORK/one.err")"; fi

# A side told to play only a kind the data does not have is refused once the data is read, naming the kinds there are.
for only in nobody 9; do
    expect_status 2 "only:$only" "$SIM" play --red "only:$only" --blue idle --matches 1 --limit 5 --data "$DATA"
    expect_in err "^kelvoshard-sim: only:$only: the data in .* has no unit kind of that index or name \(0 to 4: melee, " \
        "only:$only: the reason and the kinds"
done
expect_status 0 "only:ranged plays" "$SIM" play --red only:ranged --blue idle --matches 1 --limit 5 --data "$DATA"

# The matrix plays every pair of card kinds and prints who won, the draws and a line on the balance.
expect_status 0 "a short matrix" "$SIM" matrix --matches 2 --limit 30 --step 0.05 --data "$DATA"
expect_in out '^2 matches per pair of kinds \(1 with each as red\)' "the matrix says how many matches a cell has"
expect_in out '^0 melee +- +[0-9.]+ % +[0-9.]+ % +[0-9.]+ %$' "the matrix has a row per kind"
expect_in out '^(balanced|out of balance): ' "the matrix ends with the balance"

# The checker passes the shipped data and names file and line in a broken copy.
expect_status 0 "check of the shipped data" "$SIM" check "$DATA"
expect_in out '^check: no problems in ' "check says there are no problems"
cp -r "$DATA" "$WORK/broken"
sed -i '3s/.*/lots/' "$WORK/broken/base/unitconfig.txt"
expect_status 1 "check of a broken copy" "$SIM" check "$WORK/broken"
expect_in out '^unitconfig.txt line 3: expected an integer \(hit points\), got "lots"$' "check names file and line"
expect_in out '^check: 2 problems in ' "check counts the problems"
# A folder that does not exist is one line, not a line per file.
expect_status 1 "check of a missing folder" "$SIM" check "$WORK/no such folder"
expect_in out "^check: there is no folder $WORK/no such folder\$" "check says the folder is missing"
[ "$(wc -l <"$WORK/out")" -eq 1 ] || fail "check of a missing folder prints more than one line"

# Files that are no recordings give one clear line and status 1.
expect_status 1 "replay of a missing file" "$SIM" replay "$WORK/none.rec" --data "$DATA"
expect_in err 'cannot open the recording' "replay says the file cannot be opened"
expect_status 1 "replay of a picture" "$SIM" replay "$DATA/base/Heightmap.bmp" --data "$DATA"
expect_in err 'Heightmap.bmp line 1: .*this is not a KELVOSHARD recording' "replay says what the file is not"
printf 'kelvoshard-record 1\nsetup 0123456789abcdef\nscreen 640 480\nf 0.5 500' > "$WORK/cut.rec"
expect_status 1 "replay of a file cut inside a line" "$SIM" replay "$WORK/cut.rec" --data "$DATA"
expect_in err 'cut.rec line 4: the file ends inside a line' "replay says where the file was cut"

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed"
    exit 1
fi
echo "all checks passed"
