#!/usr/bin/env bash
# Builds everything and runs every test, in five stages:
#   start     the README's first command: scripts/run.sh builds the Release program
#             (warnings as errors) and starts it under a virtual display
#   normal    the whole suite in build/ (RelWithDebInfo)
#   sync      two Syncthing instances on 127.0.0.1 share a folder; a password file edited
#             on both while apart becomes a conflict copy, which build/'s kh-cli merges
#             (scripts/sync-test.sh, under a hard deadline)
#   sanitize  the whole suite again in build-asan/, under AddressSanitizer,
#             UndefinedBehaviorSanitizer and LeakSanitizer
#   fuzz      the fuzz targets in build-fuzz/ (clang, libFuzzer): every corpus and
#             regression case replayed, then each target fuzzed for a short while
# With no argument all five run; name stages to run only those (scripts/test.sh normal).
# Any failure, sanitizer report or fuzzing finding ends the run with an error.
# Every build compiles through ccache (scripts/ccache.sh); each stage's time and the
# cache's hits and misses are printed.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

# Seconds of fresh fuzzing per target; the replay of the committed cases always runs.
fuzz_seconds=${KEYHOLD_FUZZ_SECONDS:-60}

stages=("$@")
[ ${#stages[@]} -eq 0 ] && stages=(start normal sync sanitize fuzz)
for stage in "${stages[@]}"; do
  case $stage in start|normal|sync|sanitize|fuzz) ;; *) echo "unknown stage: $stage (start, normal, sync, sanitize, fuzz)" >&2; exit 2 ;; esac
done

scripts/deps.sh
source scripts/ccache.sh
# This run's own cache figures, apart from those of other builds sharing the cache.
ccache_log=
if [ ${#ccache_launcher[@]} -gt 0 ]; then
  ccache_log=$(mktemp)
  export CCACHE_STATSLOG=$ccache_log
  trap 'rm -f "$ccache_log"' EXIT
fi

# One compile job per core, so that the machine stays usable.
jobs=${KEYHOLD_JOBS:-$(nproc)}
# Tests at a time. Each test keeps its files, settings and display to itself (a temporary
# folder of its own, a private XDG_CONFIG_HOME, the offscreen platform), so they run side
# by side; tests that share something say so in their CMakeLists.txt (RESOURCE_LOCK).
test_jobs=${KEYHOLD_TEST_JOBS:-$(nproc)}

run_start() {
  echo "== scripts/run.sh as a newcomer runs it"
  scripts/check-start.sh
}

configure_normal() {
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKEYHOLD_WERROR=ON "${ccache_launcher[@]}"
}

run_normal() {
  echo "== normal build and tests"
  configure_normal
  cmake --build build -j"$jobs"
  ctest --test-dir build --output-on-failure -j"$test_jobs"
}

# Seconds the whole sync stage may take; each of its waits has a deadline of its own.
sync_seconds=${KEYHOLD_SYNC_SECONDS:-300}

run_sync() {
  echo "== two Syncthing instances on 127.0.0.1: a conflict copy merged by kh-cli (at most ${sync_seconds}s)"
  [ -f build/build.ninja ] || configure_normal
  cmake --build build -j"$jobs" --target kh-cli
  # timeout signals the script's whole process group, Syncthing included, and kills what
  # is left 30 s later.
  timeout -k 30 "$sync_seconds" scripts/sync-test.sh build/bin/kh-cli
}

# Every finding is fatal: the first report ends the test process with an error.
sanitizer_env() {
  export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:detect_stack_use_after_return=1:check_initialization_order=1"
  export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
  export LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp:print_suppressions=0"
}

run_sanitize() {
  echo "== sanitizer build and tests (ASan, UBSan, LSan)"
  cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKEYHOLD_SANITIZE=ON -DKEYHOLD_BENCH=OFF -DKEYHOLD_WERROR=ON \
    "${ccache_launcher[@]}"
  (
    # The build lists the tests by running them, so it runs under the same rules.
    sanitizer_env
    # Only what the tests run; the normal stage builds the rest (screenshot tools).
    cmake --build build-asan -j"$jobs" --target keyhold_all_tests
    ctest --test-dir build-asan --output-on-failure -j"$test_jobs"
  )
}

run_fuzz() {
  echo "== fuzz targets: replay, then ${fuzz_seconds}s of fuzzing each"
  cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER=clang++-14 -DKEYHOLD_FUZZ=ON -DKEYHOLD_TESTS=OFF -DKEYHOLD_BENCH=OFF -DKEYHOLD_WERROR=ON \
    "${ccache_launcher[@]}"
  cmake --build build-fuzz -j"$jobs" --target fuzz/all
  (
    sanitizer_env
    local found=0
    for target in build-fuzz/bin/*_fuzz; do
      [ -x "$target" ] || continue
      found=1
      local name corpus dict scratch
      name=$(basename "$target")
      corpus=fuzz/corpus/$name
      dict=fuzz/$name.dict
      scratch=$(mktemp -d)
      mkdir -p build-fuzz/findings
      echo "-- $name: replaying $(find "$corpus" -type f 2>/dev/null | wc -l) cases"
      local options=(-rss_limit_mb=2048 -timeout=10 -artifact_prefix="$root/build-fuzz/findings/$name-")
      local seeds=()
      [ -d "$corpus" ] && seeds=("$corpus")
      if [ ${#seeds[@]} -gt 0 ] && ! "$target" "${options[@]}" -runs=0 "${seeds[@]}" >"$scratch/replay.log" 2>&1; then
        tail -n 60 "$scratch/replay.log"
        echo "$name: a committed case fails" >&2
        exit 1
      fi
      [ -f "$dict" ] && options+=(-dict="$dict")
      # New cases go to a scratch folder, never into the committed corpus.
      if ! "$target" "${options[@]}" -max_total_time="$fuzz_seconds" -print_final_stats=1 "$scratch" "${seeds[@]}" \
          >"$scratch/fuzz.log" 2>&1; then
        tail -n 60 "$scratch/fuzz.log"
        echo "$name: fuzzing found a failure; the input is in build-fuzz/findings/" >&2
        exit 1
      fi
      grep -E '^stat::(number_of_executed_units|average_exec_per_sec|peak_rss_mb)' "$scratch/fuzz.log" | sed "s/^/   $name /"
      # Inputs per second over the whole run (libFuzzer's "Done N runs in S second(s)"):
      # what the fuzzer reaches in its time.
      awk -v name="$name" '/^Done [0-9]+ runs in [0-9]+ second/ {
        printf "   %s inputs per second: %.0f (%d in %d s)\n", name, $2 / ($5 > 0 ? $5 : 1), $2, $5 }' "$scratch/fuzz.log"
      rm -rf "$scratch"
    done
    if [ "$found" -eq 0 ]; then
      if compgen -G 'fuzz/*_fuzz.cpp' >/dev/null; then
        echo "fuzz targets exist in fuzz/ but none was built" >&2
        exit 1
      fi
      echo "-- no fuzz targets in fuzz/ yet"
    fi
  )
}

# m:ss of a number of seconds.
duration() { printf '%d:%02d' $(($1 / 60)) $(($1 % 60)); }

# Hits and misses of this run's compiles, from its start.
cache_line() {
  [ -n "$ccache_log" ] || { echo "no compiler cache (ccache not found)"; return; }
  local stats hits misses
  stats=$(ccache --show-log-stats 2>/dev/null) || true
  hits=$(awk '/^ *Hits:/ {print $2; exit}' <<<"$stats")
  misses=$(awk '/^ *Misses:/ {print $2; exit}' <<<"$stats")
  echo "compiler cache: ${hits:-0} hits, ${misses:-0} misses (ccache in $CCACHE_DIR)"
}

times=()
run_began=$SECONDS
for stage in "${stages[@]}"; do
  began=$SECONDS
  "run_$stage"
  took=$(duration $((SECONDS - began)))
  times+=("$stage $took")
  echo "== stage $stage took $took"
  echo "   $(cache_line)"
done
echo "== stage times:"
printf '   %s\n' "${times[@]}"
echo "   total $(duration $((SECONDS - run_began)))"
echo "== $(cache_line)"
echo "== all passed: ${stages[*]}"
