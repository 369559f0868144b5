#!/usr/bin/env bash
# Compares copies of the data folder by the frame benchmark: runs bench_frames from each folder in turn, ROUNDS times
# over, and prints for each folder the median and the lowest "x bare" figure of every scenario. Taking the folders in
# turn keeps the machine's drift out of the comparison, where one run's figure alone swings by about a tenth.
#
#   bash scripts/compare-data.sh [--frames N] ROUNDS FOLDER...
#
# Each FOLDER is a whole copy of data/ with the files under test changed (a shader, a model, a picture). It needs a
# display (under none: xvfb-run -a -s '-screen 0 1920x1080x24' bash scripts/compare-data.sh ...) and the benchmarks
# that scripts/bench.sh builds (in build-bench/, or KELVO_BENCH_BUILD).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${KELVO_BENCH_BUILD:-$root/build-bench}"
frames=30
if [[ "${1:-}" == "--frames" ]]; then
    frames="${2:?--frames needs a number}"
    shift 2
fi
if [[ $# -lt 2 ]]; then
    echo "usage: bash scripts/compare-data.sh [--frames N] ROUNDS FOLDER..." >&2
    exit 2
fi
rounds="$1"
shift
if [[ ! -x "$build/bench_frames" ]]; then
    echo "No $build/bench_frames: bash scripts/bench.sh --quick builds it." >&2
    exit 1
fi
if [[ -z "${DISPLAY:-}" ]]; then
    echo "No display: use xvfb-run -a -s '-screen 0 1920x1080x24' bash scripts/compare-data.sh ..." >&2
    exit 1
fi
folders=()
for folder in "$@"; do
    if [[ ! -d "$folder" ]]; then
        echo "No folder $folder" >&2
        exit 1
    fi
    folders+=("$(cd "$folder" && pwd)")
done

results="$(mktemp)"
trap 'rm -f "$results"' EXIT
for ((round = 1; round <= rounds; ++round)); do
    for i in "${!folders[@]}"; do
        # The scenario rows name their frame in two to four words; the x bare figure follows the median.
        (cd "${folders[$i]}" && "$build/bench_frames" "$frames" 2>&1) | awk -v folder="$i" '
            /^empty battlefield /  { print folder, "empty", $4 }
            /^start of a match /   { print folder, "match", $6 }
            /^fight of [0-9]+ units/ { print folder, "fight", $6 }' >> "$results"
    done
    echo "round $round of $rounds done" >&2
done

printf "%-40s | %-17s | %-17s | %-17s\n" "x bare: median (lowest)" "empty battlefield" "start of a match" "fight"
for i in "${!folders[@]}"; do
    printf "%-40s" "$(basename "${folders[$i]}")"
    for scenario in empty match fight; do
        printf " | %-17s" "$(awk -v folder="$i" -v scenario="$scenario" '$1 == folder && $2 == scenario { print $3 }' "$results" |
            sort -g | awk '{ value[NR] = $1 }
                END {
                    if (NR == 0) { print "none"; exit }
                    median = NR % 2 ? value[(NR + 1) / 2] : (value[NR / 2] + value[NR / 2 + 1]) / 2
                    printf "%.2f (%.2f)", median, value[1]
                }')"
    done
    printf "\n"
done
