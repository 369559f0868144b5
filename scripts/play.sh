#!/usr/bin/env bash
# Builds KELVOSHARD and starts it from data/. Optional arguments: window width and height.
# Without a display it says so at once, before installing or building anything.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: KELVOSHARD needs a screen." >&2
  headless="xvfb-run -a -s '-screen 0 1920x1080x24' bash scripts/play.sh"
  if command -v xvfb-run >/dev/null 2>&1; then
    echo "To run it on a virtual screen, use: $headless" >&2
  else
    echo "To run it on a virtual screen, install Xvfb (sudo apt-get install xvfb xauth libgl1-mesa-dri), then use: $headless" >&2
  fi
  exit 1
fi
bash "$root/scripts/install-deps.sh"
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$root/build" --target kelvoshard -j"$(nproc)"
cd "$root/data"
exec "$root/build/kelvoshard" "$@"
