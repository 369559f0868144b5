#!/usr/bin/env bash
# Runs one libFuzzer target for a bounded time from its seed corpus.
# Usage: run_fuzzer.sh FUZZER SECONDS SEED_DIR WORK_DIR [extra libFuzzer flags]
# New inputs go to WORK_DIR/corpus (the seeds in the source tree stay as they are); a crash, leak or broken promise
# leaves its input in WORK_DIR/artifacts and fails the run. Re-run one input with: FUZZER WORK_DIR/artifacts/crash-...
set -u
fuzzer="${1:?usage: run_fuzzer.sh FUZZER SECONDS SEED_DIR WORK_DIR}"
seconds="${2:?}"
seeds="${3:?}"
work="${4:?}"
shift 4

mkdir -p "$work/corpus" "$work/artifacts"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
export LSAN_OPTIONS="suppressions=$here/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
export UBSAN_OPTIONS="print_stacktrace=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
# -timeout: one input that takes this long is a hang; -rss_limit_mb: a picture may not make us allocate without bound.
exec "$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$work/artifacts/" "$@" "$work/corpus" "$seeds"
