#!/usr/bin/env bash
# Builds Keyhold (Release) into build-release/, through the compiler cache, and starts it.
# KEYHOLD_WERROR=ON turns compiler warnings into errors (the test command does that).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
source scripts/ccache.sh
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DKEYHOLD_TESTS=OFF \
  -DKEYHOLD_WERROR="${KEYHOLD_WERROR:-OFF}" "${ccache_launcher[@]}" >/dev/null
cmake --build build-release --target keyhold
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "Keyhold is built at build-release/bin/keyhold, but there is no display to show it on."
  echo "Start it from a desktop session, or under xvfb-run."
  exit 0
fi
exec build-release/bin/keyhold "$@"
