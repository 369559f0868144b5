#!/usr/bin/env bash
# Installs the Debian packages that building, playing and testing KELVOSHARD need; quiet and quick when all are present.
set -euo pipefail

packages=(
  cmake g++ make pkg-config
  libglfw3-dev libglew-dev libglm-dev libdevil-dev libassimp-dev libfreetype-dev
  libgtest-dev libgmock-dev libbenchmark-dev
)
if [ "${1:-}" = "--test" ]; then
  packages+=(xvfb xauth libgl1-mesa-dri x11-utils xdotool imagemagick clang libclang-rt-14-dev)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "Installing: ${missing[*]}"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
