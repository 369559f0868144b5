#!/usr/bin/env bash
# Long play of the real game: match after match (X, god-mode spawns of both teams, wait for "red won" or "blue won",
# C held to clear the field), sampling the game's resident memory after every match. Passes when the game never dies,
# every match ends in a win, Escape ends the game with status 0, and memory stays flat: what the later half of the
# matches keeps above the earlier half stays within SOAK_GROWTH_LIMIT_KB. Resident memory wanders by up to 20 MB
# between matches as the allocator and the GL driver keep and return pages, so the limit catches what grows every
# frame or with every unit over many matches; the exact count of objects left over is what the leak mode checks.
#
# Leak mode (SOAK_LEAK_CHECK=1, for a build with AddressSanitizer): the game reports every object still allocated
# when it ends; matches last SOAK_FIGHT_SECONDS instead of waiting for a win (a sanitized game draws too slowly to
# finish many), and after the last clear nothing made during play may be left: no unit, shot or card, and at most
# the one win picture on show.
#
# Usage: soak.sh PATH_TO_KELVOSHARD
#   SOAK_MATCHES=4            matches to play (when SOAK_MINUTES is not set)
#   SOAK_MINUTES=30           play matches until this many minutes have passed instead
#   SOAK_ROUNDS=25            spawn rounds per match; each round spawns the four kinds for the match's stronger team
#                             and, every other round, for the weaker one
#   SOAK_MATCH_SECONDS=240    a match without a win after this long fails the run
#   SOAK_GROWTH_LIMIT_KB=16384 the memory growth allowed over the whole run
#   SOAK_TAP_DELAY=0.03       seconds between two key taps (a slow build needs more: one command per frame)
#   SOAK_LEAK_CHECK=1         leak mode (see above); SOAK_FIGHT_SECONDS=15 is then the length of a match
# Runs under the current DISPLAY, or starts its own Xvfb when there is none.
set -u

game="$(readlink -f "${1:?usage: soak.sh PATH_TO_KELVOSHARD}")"
script_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
data_dir="$(cd "$script_dir/../../data" && pwd)"
matches_wanted="${SOAK_MATCHES:-4}"
minutes="${SOAK_MINUTES:-}"
rounds="${SOAK_ROUNDS:-25}"
match_seconds="${SOAK_MATCH_SECONDS:-240}"
growth_limit="${SOAK_GROWTH_LIMIT_KB:-16384}"
tap_delay="${SOAK_TAP_DELAY:-0.03}"
leak_check="${SOAK_LEAK_CHECK:-}"
fight_seconds="${SOAK_FIGHT_SECONDS:-15}"
work="$(mktemp -d /tmp/kelvo-e2e-soak-XXXXXX)"
out="$work/game.out"
err="$work/game.err"
own_xvfb=""
game_pid=""
failures=0

cleanup() {
    if [ -n "$game_pid" ] && kill -0 "$game_pid" 2>/dev/null; then
        kill -9 "$game_pid" 2>/dev/null
    fi
    if [ -n "$own_xvfb" ]; then
        kill "$own_xvfb" 2>/dev/null
    fi
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

display_answers() {
    [ -n "${DISPLAY:-}" ] && timeout 5 xdotool getdisplaygeometry >/dev/null 2>&1
}

if ! display_answers; then
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
    own_xvfb=$!
    for _ in $(seq 1 100); do
        [ -s "$work/display" ] && break
        sleep 0.1
    done
    if [ ! -s "$work/display" ]; then
        echo "FAIL: could not start Xvfb"
        cat "$work/xvfb.log"
        exit 1
    fi
    export DISPLAY=":$(head -n 1 "$work/display")"
    unset XAUTHORITY
fi

window=""

alive() {
    [ -n "$game_pid" ] && kill -0 "$game_pid" 2>/dev/null
}

tap() {
    local key
    for key in "$@"; do
        timeout 5 xdotool key --window "$window" "$key" 2>/dev/null
        sleep "$tap_delay"
    done
}

# Resident memory of the game in kB, as the kernel counts it.
resident_kb() {
    awk '/^VmRSS:/ { print $2 }' "/proc/$game_pid/status" 2>/dev/null
}

wins_so_far() {
    grep -oE "(red|blue) won" "$out" 2>/dev/null | wc -l
}

give_up() {
    echo "--- standard output"
    tail -c 2000 "$out"
    echo
    echo "--- standard error"
    tail -n 30 "$err"
    echo "FAIL: $*"
    exit 1
}

# --- Start the game on the shipped data; the window may be refused now and then under load, so try again.
cd "$data_dir" || exit 1
if [ -n "$leak_check" ]; then
    # Leaks are reported into a file of their own; the game's exit status stays that of its main loop.
    export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=1:exitcode=0:log_path=$work/leaks"
fi
for attempt in 1 2 3; do
    "$game" 480 360 >"$out" 2>"$err" &
    game_pid=$!
    window=""
    for _ in $(seq 1 600); do
        window="$(timeout 5 xdotool search --pid "$game_pid" --name '^KELVOSHARD$' 2>/dev/null | head -n 1)"
        [ -n "$window" ] && break
        alive || break
        sleep 0.1
    done
    [ -n "$window" ] && break
    wait "$game_pid" 2>/dev/null
    game_pid=""
    grep -q "Failed to open GLFW window" "$err" || break
    echo "note: the window could not be opened (attempt $attempt), starting again"
    sleep 1
done
[ -n "$window" ] || give_up "no game window"

# The main loop runs once P prints the camera position.
for _ in $(seq 1 180); do
    grep -q "Position:" "$out" && break
    alive || give_up "the game died during start-up"
    tap p
    sleep 0.5
done
grep -q "Position:" "$out" || give_up "the game never answered P"

# A frame carries out one command, so the commands that must not be lost get frames of their own.
alone() {
    sleep 0.4
    tap "$1"
    sleep 0.4
}

started=$(date +%s)
alone F6
first_kb=""
last_kb=""
samples=""
played=0
while :; do
    if [ -n "$minutes" ]; then
        [ $(($(date +%s) - started)) -ge $((minutes * 60)) ] && break
    else
        [ "$played" -ge "$matches_wanted" ] && break
    fi
    match=$((played + 1))
    wins_before=$(wins_so_far)

    alone x
    # Odd matches favour red, even ones blue, so that both teams win now and then.
    if [ $((match % 2)) -eq 1 ]; then strong=(1 2 3 4); weak=(KP_1 KP_2 KP_3 KP_4); else strong=(KP_1 KP_2 KP_3 KP_4); weak=(1 2 3 4); fi
    for round in $(seq 1 "$rounds"); do
        tap "${strong[@]}"
        [ $((round % 2)) -eq 0 ] && tap "${weak[@]}"
    done
    alive || give_up "the game died while units were spawned in match $match"

    # Wait for the win; fresh units join every ten seconds so that a stalled fight still ends.
    match_start=$(date +%s)
    while [ -z "$leak_check" ] && [ "$(wins_so_far)" -le "$wins_before" ]; do
        alive || give_up "the game died during match $match"
        waited=$(($(date +%s) - match_start))
        [ "$waited" -ge "$match_seconds" ] && give_up "match $match had no winner after $match_seconds s"
        [ "$waited" -gt 0 ] && [ $((waited % 10)) -eq 0 ] && tap "${strong[@]}"
        sleep 1
    done
    if [ -n "$leak_check" ]; then
        sleep "$fight_seconds"
        alive || give_up "the game died during match $match"
        winner="a fight of $fight_seconds s"
    else
        winner="$(grep -oE "(red|blue) won" "$out" | tail -n 1)"
    fi

    # C held clears hands and units; memory is sampled on the emptied field.
    timeout 5 xdotool keydown --window "$window" c 2>/dev/null
    sleep 0.5
    timeout 5 xdotool keyup --window "$window" c 2>/dev/null
    sleep 1
    alive || give_up "the game died when C cleared match $match"
    kb="$(resident_kb)"
    played=$match
    [ -z "$first_kb" ] && first_kb="$kb"
    last_kb="$kb"
    samples="$samples $kb"
    echo "match $match: $winner after $(($(date +%s) - match_start)) s, resident memory $kb kB"
done

# --- End with Escape; shots still in flight after the last clear (they fly for up to ten seconds) end first.
[ -n "$leak_check" ] && sleep 12
status=""
for _ in $(seq 1 20); do
    tap Escape
    for _ in $(seq 1 10); do
        if ! alive; then
            wait "$game_pid"
            status=$?
            game_pid=""
            break 2
        fi
        sleep 0.1
    done
done
if [ -z "$status" ]; then
    fail "Escape did not end the game"
elif [ "$status" -ne 0 ]; then
    fail "the game ended with status $status after Escape"
fi

elapsed=$(($(date +%s) - started))
echo "played $played matches in $elapsed s; resident memory after each match (kB):$samples"
if [ "$played" -lt 1 ]; then
    fail "no match was played"
elif [ -z "$leak_check" ] && [ "$played" -ge 2 ]; then
    # Samples dip now and then by up to 20 MB when the allocator hands pages back, so the growth is taken from the
    # highest sample of the first half of the run to the lowest of the second: what every later match keeps.
    growth="$(echo "$samples" | awk '{ half = int(NF / 2); high = $1; for (i = 2; i <= half; ++i) if ($i > high) high = $i
        low = $(half + 1); for (i = half + 2; i <= NF; ++i) if ($i < low) low = $i; print low - high }')"
    # The trend over all matches, by least squares: kB per match.
    slope="$(echo "$samples" | awk '{ for (i = 1; i <= NF; ++i) { sx += i; sy += $i; sxx += i * i; sxy += i * $i }
        printf "%.0f", (NF * sxy - sx * sy) / (NF * sxx - sx * sx) }')"
    echo "resident memory from $first_kb kB after match 1 to $last_kb kB after match $played;" \
        "kept growth $growth kB (limit $growth_limit kB), trend $slope kB per match"
    [ "$growth" -le "$growth_limit" ] || fail "memory grew by $growth kB over $played matches"
fi

# Objects made during play, as the leak report names the places they were made.
if [ -n "$leak_check" ]; then
    report="$(cat "$work"/leaks.* 2>/dev/null)"
    if [ -z "$report" ]; then
        fail "leak mode needs a game built with AddressSanitizer; no leak report was written"
    else
        left="$(echo "$report" | awk -v RS= '/leak of/ && /(UnitTemplate::spawn|projectile::launch|World::makeCard)/' |
            grep -oE "leak of [0-9]+ byte\(s\) in [0-9]+ object" | awk '{ sum += $6 } END { print sum + 0 }')"
        pictures="$(echo "$report" | awk -v RS= '/leak of/ && /World::declareWinner/' |
            grep -oE "in [0-9]+ object" | awk '{ sum += $2 } END { print sum + 0 }')"
        echo "left after the last clear: $left objects of units, shots and cards, $pictures of win pictures"
        if [ "$left" -ne 0 ]; then
            fail "units, shots or cards outlive the matches that made them: $left objects"
            # Where each was made: the leak line and its first frames in our code.
            echo "$report" | awk -v RS= '/leak of/ && /(UnitTemplate::spawn|projectile::launch|World::makeCard)/' |
                grep -F -e "leak of" -e "$(dirname "$data_dir")/" | head -n 40
        fi
        # The picture on show holds one element and its quad is the card quad, so at most one object.
        [ "$pictures" -le 1 ] || fail "$pictures win pictures outlive their wins"
    fi
fi
if grep -qE "runtime error|AddressSanitizer|terminate called" "$err"; then
    fail "runtime report on standard error: $(grep -m 1 -E "runtime error|AddressSanitizer|terminate called" "$err")"
fi

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed"
    exit 1
fi
echo "soak passed"
exit 0
