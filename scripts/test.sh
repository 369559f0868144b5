#!/usr/bin/env bash
# Builds KELVOSHARD three ways and runs every test through CTest under a virtual X display:
#   build/           Release: the whole suite, the window checks and the soak included
#   build-sanitize/  AddressSanitizer and UndefinedBehaviorSanitizer: the whole suite except the slow window checks
#                    (label e2e), plus the game against hostile data files and the leak check of whole matches
#   build-fuzz/      clang's libFuzzer: each data reader fuzzed from its seed corpus, a fixed seed and count of inputs
# Extra arguments go to every ctest run (for example -R camera). Each tree is only rebuilt where sources changed.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

if [ -z "${KELVO_UNDER_XVFB:-}" ]; then
  bash "$root/scripts/install-deps.sh" --test
  cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$root/build" -j"$(nproc)"
  cmake -S "$root" -B "$root/build-sanitize" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELVO_SANITIZE=ON \
    -DKELVO_BENCH=OFF >/dev/null
  cmake --build "$root/build-sanitize" -j"$(nproc)"
  cmake -S "$root" -B "$root/build-fuzz" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELVO_FUZZ=ON -DKELVO_TESTS=OFF \
    -DKELVO_BENCH=OFF -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
  cmake --build "$root/build-fuzz" -j"$(nproc)" --target kelvo_fuzzers
  export KELVO_UNDER_XVFB=1
  exec xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" bash "$0" "$@"
fi

failed=""

echo "=== Release build"
# The hostile data files run in the sanitizer tree, where a slip shows at once.
(cd "$root/build" && ctest --output-on-failure -j2 --timeout 600 -LE hostile_data "$@") || failed="$failed release"

echo "=== AddressSanitizer and UndefinedBehaviorSanitizer build"
# The game keeps what it loads at start until the process ends, by design, so leak reports at exit would only list
# those; leaks while playing are checked by e2e_match_leaks, which asks for its own report. No suppressions are used.
(cd "$root/build-sanitize" &&
  ASAN_OPTIONS="detect_leaks=0" \
  UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
  ctest --output-on-failure -j2 --timeout 1500 -LE e2e "$@") || failed="$failed sanitize"

echo "=== Fuzzing"
(cd "$root/build-fuzz" && ctest --output-on-failure -j2 --timeout 600 "$@") || failed="$failed fuzz"

if [ -n "$failed" ]; then
  echo "Tests failed in:$failed"
  exit 1
fi
echo "All test runs passed."
