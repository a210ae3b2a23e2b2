#!/usr/bin/env bash
# Proves the README's first command as a newcomer meets it: scripts/run.sh builds
# Keyhold (warnings as errors) and says so when there is no display; under a virtual
# display it starts Keyhold, whose main window shows and which ends cleanly on Exit.
set -euo pipefail
cd "$(dirname "$0")/.."

fail() { echo "check-start: $*" >&2; exit 1; }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# A fresh user: no settings, no recent file to offer.
export HOME=$scratch/home XDG_CONFIG_HOME=$scratch/config XDG_RUNTIME_DIR=$scratch/runtime
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
export KEYHOLD_WERROR=ON

echo "-- scripts/run.sh without a display"
out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM scripts/run.sh 2>&1) || { echo "$out" | tail -n 40; fail "scripts/run.sh failed"; }
grep -q "no display to show it on" <<<"$out" || { echo "$out" | tail -n 20; fail "scripts/run.sh did not say that there is no display"; }
[ -x build-release/bin/keyhold ] || fail "scripts/run.sh built no build-release/bin/keyhold"
# Every program of the release, not only the one run.sh starts, builds with warnings as errors.
cmake --build build-release --target kh-cli kh-generator || fail "the Release build of kh-cli or kh-generator failed"

echo "-- scripts/run.sh under xvfb-run"
xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
  set -u
  scripts/run.sh >"$1/keyhold.log" 2>&1 &
  pid=$!
  win=
  for _ in $(seq 1 300); do
    win=$(xdotool search --onlyvisible --name "^Keyhold" 2>/dev/null | head -n 1) || true
    [ -n "$win" ] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.2
  done
  if [ -z "$win" ]; then
    cat "$1/keyhold.log"; echo "check-start: the main window did not show" >&2
    kill "$pid" 2>/dev/null; exit 1
  fi
  echo "   main window: $(xdotool getwindowname "$win")"
  # Exit (Ctrl+Q) with no file open ends the program without a question.
  xdotool windowfocus --sync "$win" key --clearmodifiers ctrl+q
  for _ in $(seq 1 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.2
  done
  if kill -0 "$pid" 2>/dev/null; then
    cat "$1/keyhold.log"; echo "check-start: Keyhold did not end on Exit" >&2
    kill "$pid"; exit 1
  fi
  wait "$pid"; status=$?
  if [ "$status" -ne 0 ]; then
    cat "$1/keyhold.log"; echo "check-start: Keyhold ended with status $status" >&2; exit 1
  fi
  echo "   ended cleanly"
' check-start "$scratch"
