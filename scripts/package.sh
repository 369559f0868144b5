#!/usr/bin/env bash
# Builds the Debian package kelvoshard_<version>_amd64.deb in a fresh build tree (build-package/, removed first) and
# prints its path. Install it with: sudo apt-get install ./build-package/kelvoshard_<version>_amd64.deb
# When lintian is installed, the package is linted too (errors fail the script).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build-package"

bash "$root/scripts/install-deps.sh" --package
if [ -n "$(git -C "$root" status --porcelain 2>/dev/null)" ]; then
  echo "Note: the working tree has uncommitted changes; they go into the package."
fi
rm -rf "$build"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DKELVO_TESTS=OFF -DKELVO_BENCH=OFF >/dev/null
# Everything the installation takes: the programs and the compressed manual pages and changelog.
cmake --build "$build" -j"$(nproc)" --target kelvoshard kelvoshard-sim kelvoshard-server kelvo_package_docs
(cd "$build" && cpack -G DEB -B "$build" >/dev/null)
deb="$(ls "$build"/kelvoshard_*_amd64.deb)"
if command -v lintian >/dev/null 2>&1; then
  lint="$(lintian "$deb" 2>&1 || true)"
  [ -z "$lint" ] || echo "$lint"
  if grep -q '^E:' <<<"$lint"; then
    echo "lintian found errors in $deb" >&2
    exit 1
  fi
fi
echo "$deb"
