#!/usr/bin/env bash
# Builds the benchmarks and prints the game's costs as tables: the game steps of one frame by army size, whole
# headless matches per second on one job and two, the computer opponent's cost per decision and its win rates, frame
# times by pass at 1280 by 720, the start-up by loading step, and peak memory.
#
#   bash scripts/bench.sh            # everything (about 9 minutes on two cores)
#   bash scripts/bench.sh --quick    # fewer frames and runs, for a first look
#
# The GL benchmarks run under the current display when it works, otherwise under a private Xvfb.
# The build goes to build-bench/ (Release); set KELVO_BENCH_BUILD to use another folder.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${KELVO_BENCH_BUILD:-$root/build-bench}"
quick=0
if [[ "${1:-}" == "--quick" ]]; then
    quick=1
fi
frames=60
startupRuns=5
repetitions=3
matches=400
if [[ $quick == 1 ]]; then
    frames=12
    startupRuns=2
    repetitions=1
    matches=60
fi

echo "== building (Release) in $build"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DKELVO_BENCH=ON > "$build.configure.log" 2>&1 ||
    { cat "$build.configure.log"; exit 1; }
cmake --build "$build" -j"$(nproc)" --target bench_simulation bench_matches bench_frames bench_startup bench_network kelvoshard-sim > "$build.build.log" 2>&1 ||
    { tail -40 "$build.build.log"; exit 1; }

echo
echo "Machine: $(nproc) processors, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//'); load average $(cut -d' ' -f1-3 /proc/loadavg)"

# ---- simulation ------------------------------------------------------------------------------------------------
echo
echo "== Simulation: one frame's game steps in a fight (processor time, median of $repetitions runs of 30 frames)"
"$build/bench_simulation" --benchmark_filter=FightFrame --benchmark_repetitions="$repetitions" --benchmark_report_aggregates_only="$([[ $repetitions -gt 1 ]] && echo true || echo false)" \
    --benchmark_format=csv 2>/dev/null |
    awk -F, -v reps="$repetitions" '
        NR == 1 { for (i = 1; i <= NF; ++i) { gsub(/"/, "", $i); column[$i] = i } next }
        {
            name = $1; gsub(/"/, "", name)
            if (reps > 1 && name !~ /_median$/) next
            split(name, part, "/")
            units = part[2]; sub(/units:/, "", units)
            plain = part[3]; sub(/plain:/, "", plain)
            frame[units, plain] = $(column["frame"]) * 1000
            perUnit[units, plain] = $(column["unit"]) * 1e6
            if (!(units in seen)) { seen[units] = 1; order[++count] = units }
        }
        END {
            printf "%8s | %22s %10s | %22s %10s | %8s\n", "units", "indexed: ms per frame", "us per unit", "whole list: ms/frame", "us per unit", "speed-up"
            for (i = 1; i <= count; ++i) {
                u = order[i]
                printf "%8s | %22.3f %10.3f | %22.3f %10.3f | %7.1fx\n", u, frame[u, 0], perUnit[u, 0], frame[u, 1], perUnit[u, 1], frame[u, 1] / frame[u, 0]
            }
        }'

# ---- whole matches -----------------------------------------------------------------------------------------------
echo
echo "== Whole matches: the headless runner (kelvoshard-sim), random against random on the shipped data,"
echo "   $matches matches on one job, then on two (matches per processor second is the figure a busy machine keeps)"
"$build/bench_matches" "$matches"

echo
echo "== Network play: processor time of both sides' frames on 127.0.0.1 (network work and one step each) against the"
echo "   same steps without a network; half the difference is what network play adds to one side's frame"
"$build/bench_network" --benchmark_format=csv 2>/dev/null |
    awk -F, '
        /^name,/ { for (i = 1; i <= NF; ++i) { gsub(/"/, "", $i); column[$i] = i } next }
        /^"/ { name = $1; gsub(/"/, "", name); sub(/\/.*/, "", name); time[name] = $(column["cpu_time"]) }
        END {
            printf "%-14s | %12s\n", "case", "us per frame"
            printf "%-14s | %12.2f\n", "NetworkFrame", time["NetworkFrame"]
            printf "%-14s | %12.2f\n", "StepsAlone", time["StepsAlone"]
            printf "%-14s | %12.2f\n", "added per side", (time["NetworkFrame"] - time["StepsAlone"]) / 2
        }'

# ---- the computer opponent ---------------------------------------------------------------------------------------
echo
echo "== The computer opponent: processor time of one decision for red with mana for any card, by units on the field"
"$build/bench_simulation" --benchmark_filter=ComputerDecision --benchmark_format=csv 2>/dev/null |
    awk -F, '
        NR == 1 { for (i = 1; i <= NF; ++i) { gsub(/"/, "", $i); column[$i] = i } next }
        {
            name = $1; gsub(/"/, "", name); split(name, part, "/"); units = part[2]; sub(/units:/, "", units)
            if (!header++) printf "%8s | %16s\n", "units", "us per decision"
            printf "%8s | %16.2f\n", units, $(column["cpu_time"])
        }'
echo
echo "== The computer opponent's win rates: $matches matches with it as red and $matches as blue, on the shipped data"
printf "%-10s | %-30s | %-30s\n" "against" "won as red (95 % interval)" "won as blue (95 % interval)"
# share: the computer's wins in the runner's table, with their interval, as "61.0 % (56.1 % to 65.7 %)".
share() {
    awk -v side="$1" '$1 == side && $2 == "wins" { printf "%s %s (%s %s to %s %s)", $4, $5, $6, $7, $9, $10 }'
}
for opponent in idle random greedy computer; do
    asRed="$("$build/kelvoshard-sim" play --red computer --blue "$opponent" --matches "$matches" --data "$root/data" | share red)"
    asBlue="$("$build/kelvoshard-sim" play --red "$opponent" --blue computer --matches "$matches" --data "$root/data" | share blue)"
    printf "%-10s | %-30s | %-30s\n" "$opponent" "$asRed" "$asBlue"
done

# ---- display for the GL benchmarks -----------------------------------------------------------------------------
xvfbPid=""
cleanup() {
    if [[ -n "$xvfbPid" ]]; then
        kill "$xvfbPid" 2>/dev/null || true
    fi
}
trap cleanup EXIT
if ! { [[ -n "${DISPLAY:-}" ]] && xdpyinfo > /dev/null 2>&1; }; then
    for n in $(seq 120 199); do
        if [[ ! -e "/tmp/.X$n-lock" && ! -e "/tmp/.X11-unix/X$n" ]]; then
            Xvfb ":$n" -screen 0 1920x1080x24 -nolisten tcp > /dev/null 2>&1 &
            xvfbPid=$!
            export DISPLAY=":$n"
            break
        fi
    done
    for _ in $(seq 1 50); do
        xdpyinfo > /dev/null 2>&1 && break
        sleep 0.2
    done
fi

cd "$root/data"

# ---- frames ----------------------------------------------------------------------------------------------------
echo
echo "== Frames at 1280 by 720: milliseconds, $frames frames per row (median of whole frames and that median over the"
echo "   bare frame's, the 95th percentile, their processor time over all threads, then the median of each step with the"
echo "   GPU waited for after it, and under it the median processor time of each step)"
"$build/bench_frames" "$frames" | grep -v -e '^loading' -e '^Loaded' || true

# ---- start-up --------------------------------------------------------------------------------------------------
echo
echo "== Start-up: milliseconds from process start to the first frame shown (median of $startupRuns runs)"
startupLog="$(mktemp)"
for _ in $(seq 1 "$startupRuns"); do
    "$build/bench_startup" | grep -E '^(step|total|peak_resident_mb)' | sed 's/^/steps\t/' >> "$startupLog"
    "$build/bench_startup" --whole | grep -E '^(step|total)' | sed 's/^/whole\t/' >> "$startupLog"
done
awk -F'\t' '
    function median(key) { return middle(values[key]) }
    function middle(list,    n, i, j, t, v) {
        n = split(list, v, " ")
        for (i = 1; i <= n; ++i) for (j = i + 1; j <= n; ++j) if (v[j] + 0 < v[i] + 0) { t = v[i]; v[i] = v[j]; v[j] = t }
        return n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
    }
    $2 == "step" {
        key = $1 SUBSEP $3
        if (!(key in values)) { order[$1, ++count[$1]] = $3; category[key] = $4 }
        values[key] = values[key] " " $5
        resident[key] = resident[key] " " $6
        next
    }
    $2 == "total" { values[$1 SUBSEP "total"] = values[$1 SUBSEP "total"] " " $3; next }
    $2 == "peak_resident_mb" { values["peak"] = values["peak"] " " $3 }
    END {
        printf "%-40s %-20s %10s %12s\n", "step (the game'"'"'s loading, one call group at a time)", "kind", "ms", "resident MB"
        for (i = 1; i <= count["steps"]; ++i) {
            key = "steps" SUBSEP order["steps", i]
            m = median(key)
            printf "%-40s %-20s %10.1f %12.1f\n", order["steps", i], category[key], m, middle(resident[key])
            byKind[category[key]] += m
        }
        total = median("steps" SUBSEP "total")
        printf "%-40s %-20s %10.1f\n", "total to the first frame shown", "", total
        print ""
        printf "%-40s %10s\n", "by kind", "ms"
        for (k in byKind) printf "%-40s %10.1f\n", k, byKind[k]
        # The window kind (windowing library, window and context, GLEW, DevIL) is the floor every start stands on.
        if (byKind["window"] > 0)
            printf "%-40s %10.2f\n", "total over the window kind (x window)", total / byKind["window"]
        print ""
        printf "%-40s %10s\n", "the game'"'"'s own loadScene, in one piece", "ms"
        for (i = 1; i <= count["whole"]; ++i) {
            key = "whole" SUBSEP order["whole", i]
            printf "%-40s %10.1f\n", order["whole", i], median(key)
        }
        printf "%-40s %10.1f\n", "total to the first frame shown", median("whole" SUBSEP "total")
        print ""
        printf "peak resident memory after the first frame: %.1f MB\n", median("peak")
    }' "$startupLog"
rm -f "$startupLog"
