#!/usr/bin/env bash
# Builds KELVOSHARD with its tests and runs the whole suite through CTest under a virtual X display.
# Extra arguments go to ctest (for example -R camera).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

if [ -z "${KELVO_UNDER_XVFB:-}" ]; then
  bash "$root/scripts/install-deps.sh" --test
  cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$root/build" -j"$(nproc)"
  export KELVO_UNDER_XVFB=1
  exec xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" bash "$0" "$@"
fi

cd "$root/build"
ctest --output-on-failure -j2 --timeout 600 "$@"
