#!/usr/bin/env bash
# Builds KELVOSHARD and starts it from data/. Optional arguments: window width and height.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/install-deps.sh"
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$root/build" --target kelvoshard -j"$(nproc)"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: KELVOSHARD needs a screen. To run it headless, use: xvfb-run -a -s '-screen 0 1920x1080x24' bash scripts/play.sh" >&2
  exit 1
fi
cd "$root/data"
exec "$root/build/kelvoshard" "$@"
