#!/usr/bin/env bash
# Prints kh-cli's start-up cost for commands that derive no key: `kh-cli --help` and
# `kh-cli generate -n 1`, RUNS runs of each (default 200): the median and the mean of a
# whole run (fork, exec, loading, the command, exit) in milliseconds, as wall time and
# as processor time, and the system calls of one run (strace -c, when strace is
# installed). Judges nothing.
#
#   bench/cli-start.sh [path/to/kh-cli]
#   RUNS=500 bench/cli-start.sh build-release/bin/kh-cli
set -euo pipefail

KHCLI=${1:-${KHCLI:-$(dirname "$0")/../build/bin/kh-cli}}
RUNS=${RUNS:-200}

if [ ! -x "$KHCLI" ]; then
  echo "kh-cli not found at $KHCLI; build it first (cmake --build build --target kh-cli)" >&2
  exit 2
fi
KHCLI=$(realpath "$KHCLI")

# The median and the mean wall time of a run in milliseconds and, with perf installed,
# the mean processor time (perf's task-clock: the figure that a busy machine disturbs least).
time_runs() {
  local times=()
  local start end
  "$KHCLI" "$@" > /dev/null  # warm the page cache
  for ((i = 0; i < RUNS; i++)); do
    # Bash's own clock: reading it starts no process.
    start=${EPOCHREALTIME/[.,]/}
    "$KHCLI" "$@" > /dev/null
    end=${EPOCHREALTIME/[.,]/}
    times+=($((end - start)))
  done
  local processor="no perf"
  if command -v perf > /dev/null; then
    processor=$(perf stat -x, -e task-clock -r "$RUNS" "$KHCLI" "$@" 2>&1 > /dev/null |
      awk -F, '$3 == "task-clock" || $3 ~ /^task-clock/ { printf "%.2f ms", $1 }')
  fi
  printf '%s\n' "${times[@]}" | sort -n | awk -v name="$*" -v processor="$processor" '
    { t[NR] = $1; sum += $1 }
    END {
      median = (NR % 2) ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2
      printf "%-16s wall: median %6.2f ms, mean %6.2f ms   processor: mean %s   (%d runs)\n",
             name, median / 1000, sum / NR / 1000, processor, NR
    }'
}

echo "kh-cli: $KHCLI"
time_runs --help
time_runs generate -n 1
if command -v strace > /dev/null; then
  trace=$(mktemp)
  trap 'rm -f "$trace"' EXIT
  for args in "--help" "generate -n 1"; do
    # shellcheck disable=SC2086
    strace -f -c -o "$trace" "$KHCLI" $args > /dev/null 2>&1
    calls=$(awk '$NF == "total" { print $4 }' "$trace")
    # shellcheck disable=SC2086
    strace -f -e trace=mlock -o "$trace" "$KHCLI" $args > /dev/null 2>&1
    locks=$(grep -c 'mlock(' "$trace" || true)
    printf '%-16s %s system calls, %s of them mlock\n' "$args" "$calls" "$locks"
  done
fi
