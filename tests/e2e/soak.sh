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
#   SOAK_LEAK_CHECK=1         leak mode (see above); SOAK_FIGHT_SECONDS=15 is then the length of a match
# Runs under the current DISPLAY, or starts its own Xvfb when there is none.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
matches_wanted="${SOAK_MATCHES:-4}"
minutes="${SOAK_MINUTES:-}"
rounds="${SOAK_ROUNDS:-25}"
match_seconds="${SOAK_MATCH_SECONDS:-240}"
growth_limit="${SOAK_GROWTH_LIMIT_KB:-16384}"
leak_check="${SOAK_LEAK_CHECK:-}"
fight_seconds="${SOAK_FIGHT_SECONDS:-15}"
e2e_setup "${1:-}"

# Resident memory of the game in kB, as the kernel counts it.
resident_kb() {
    awk '/^VmRSS:/ { print $2 }' "/proc/$E2E_PID/status" 2>/dev/null
}

wins_so_far() {
    grep -oE "(red|blue) won" "$E2E_OUT" 2>/dev/null | wc -l
}

give_up() {
    e2e_fail "$*"
    e2e_dump_output
    e2e_finish
}

# --- Start the game on the shipped data.
if [ -n "$leak_check" ]; then
    # Leaks are reported into a file of their own; the game's exit status stays that of its main loop.
    export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=1:exitcode=0:log_path=$E2E_WORK/leaks"
fi
e2e_start_game 480 360
e2e_wait_window 60 || give_up "no game window"
# The first answer to P says that loading is over and the main loop runs.
e2e_fence || give_up "the game never answered P"

started=$(date +%s)
# Every command key gets a frame of its own (e2e_tap), so that none replaces another.
e2e_tap F6 || give_up "F6 was not carried out"
# X is refused within the first second of the game's clock.
e2e_wait_clock 1.1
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

    e2e_tap x || give_up "X was not carried out in match $match"
    # Odd matches favour red, even ones blue, so that both teams win now and then.
    if [ $((match % 2)) -eq 1 ]; then strong=(1 2 3 4); weak=(KP_1 KP_2 KP_3 KP_4); else strong=(KP_1 KP_2 KP_3 KP_4); weak=(1 2 3 4); fi
    for round in $(seq 1 "$rounds"); do
        e2e_taps "${strong[@]}" || give_up "the game stopped while units were spawned in match $match"
        if [ $((round % 2)) -eq 0 ]; then
            e2e_taps "${weak[@]}" || give_up "the game stopped while units were spawned in match $match"
        fi
    done

    # Wait for the win; fresh units join every ten seconds so that a stalled fight still ends.
    match_start=$(date +%s)
    reinforced=$match_start
    while [ -z "$leak_check" ] && [ "$(wins_so_far)" -le "$wins_before" ]; do
        e2e_game_running || give_up "the game died during match $match"
        [ $(($(date +%s) - match_start)) -ge "$match_seconds" ] && give_up "match $match had no winner after $match_seconds s"
        if [ $(($(date +%s) - reinforced)) -ge 10 ]; then
            e2e_taps "${strong[@]}" || give_up "the game stopped during match $match"
            reinforced=$(date +%s)
        fi
        sleep 1
    done
    if [ -n "$leak_check" ]; then
        e2e_play "$fight_seconds" || give_up "the game stopped during match $match"
        winner="a fight of $fight_seconds s"
    else
        winner="$(grep -oE "(red|blue) won" "$E2E_OUT" | tail -n 1)"
    fi

    # C held clears hands and units; memory is sampled on the emptied field, once a frame has run without C.
    e2e_hold c 0.5 && e2e_settle || give_up "the game stopped when C cleared match $match"
    kb="$(resident_kb)"
    played=$match
    [ -z "$first_kb" ] && first_kb="$kb"
    last_kb="$kb"
    samples="$samples $kb"
    echo "match $match: $winner after $(($(date +%s) - match_start)) s, resident memory $kb kB"
done

# --- End with Escape; shots still in flight after the last clear (they fly for up to ten seconds) end first.
if [ -n "$leak_check" ]; then
    e2e_play 12 || give_up "the game stopped after the last clear"
fi
e2e_stop_game
e2e_expect_status 0

elapsed=$(($(date +%s) - started))
echo "played $played matches in $elapsed s; resident memory after each match (kB):$samples"
if [ "$played" -lt 1 ]; then
    e2e_fail "no match was played"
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
    [ "$growth" -le "$growth_limit" ] || e2e_fail "memory grew by $growth kB over $played matches"
fi

# Objects made during play, as the leak report names the places they were made.
if [ -n "$leak_check" ]; then
    report="$(cat "$E2E_WORK"/leaks.* 2>/dev/null)"
    if [ -z "$report" ]; then
        e2e_fail "leak mode needs a game built with AddressSanitizer; no leak report was written"
    else
        left="$(echo "$report" | awk -v RS= '/leak of/ && /(UnitTemplate::spawn|projectile::launch|World::makeCard)/' |
            grep -oE "leak of [0-9]+ byte\(s\) in [0-9]+ object" | awk '{ sum += $6 } END { print sum + 0 }')"
        pictures="$(echo "$report" | awk -v RS= '/leak of/ && /World::declareWinner/' |
            grep -oE "in [0-9]+ object" | awk '{ sum += $2 } END { print sum + 0 }')"
        echo "left after the last clear: $left objects of units, shots and cards, $pictures of win pictures"
        if [ "$left" -ne 0 ]; then
            e2e_fail "units, shots or cards outlive the matches that made them: $left objects"
            # Where each was made: the leak line and its first frames in our code.
            echo "$report" | awk -v RS= '/leak of/ && /(UnitTemplate::spawn|projectile::launch|World::makeCard)/' |
                grep -F -e "leak of" -e "$E2E_SOURCE_DIR/" | head -n 40
        fi
        # The picture on show holds one element and its quad is the card quad, so at most one object.
        [ "$pictures" -le 1 ] || e2e_fail "$pictures win pictures outlive their wins"
    fi
fi
e2e_no_output_matching "$E2E_ERR" "runtime error|AddressSanitizer|terminate called" "no runtime report on standard error"
e2e_finish
