#!/usr/bin/env bash
# Installs the Debian packages that building, playing and testing KELVOSHARD need; quiet and quick when all are present.
#   --test      also what the test suite needs (virtual display, window tools, sox, clang for fuzzing, package tools)
#   --package   also what building the Debian package needs (scripts/package.sh)
set -euo pipefail

packages=(
  cmake g++ make pkg-config
  libglfw3-dev libglew-dev libglm-dev libdevil-dev libassimp-dev libfreetype-dev
  libopenal-dev libsndfile1-dev libenet-dev libcli11-dev libsodium-dev libsqlite3-dev
  glslang-dev glslang-tools
  libgtest-dev libgmock-dev libbenchmark-dev
)
# cpack's DEB generator finds the libraries to depend on with dpkg-shlibdeps (dpkg-dev) and file.
package_tools=(dpkg-dev file)
if [ "${1:-}" = "--test" ]; then
  packages+=(xvfb xauth libgl1-mesa-dri x11-utils xdotool imagemagick sox clang libclang-rt-14-dev "${package_tools[@]}")
elif [ "${1:-}" = "--package" ]; then
  packages+=("${package_tools[@]}")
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
