#!/usr/bin/env bash
# fuzz/run.sh [SECONDS]: builds the two libFuzzer targets with clang (AddressSanitizer,
# UndefinedBehaviorSanitizer, LeakSanitizer) and runs both at once for SECONDS (default 1800),
# each in two worker processes, seeded with the .mpp files of ../shared/corpus copied to a
# temporary folder (they never enter the repository).
#
# Findings land in $MPP_FUZZ_WORK/findings (default /tmp/mppfilter-fuzz): crash-*, leak-*,
# timeout-* (over 10 s), oom-* (one allocation over 64 MB, far beyond any stream of an input of
# at most 1 MB, or 2 GB resident) and runaway output (the target aborts past 100 times the
# input). Each run's log is $MPP_FUZZ_WORK/TARGET.log. Minimise a finding with
#   $MPP_FUZZ_WORK/build/bin/mpp_fuzz_document -minimize_crash=1 -runs=2000 FINDING
# and keep it under fuzz/regressions/ (mpp_fuzz_replay replays that folder in ctest).
#
# Environment: MPP_FUZZ_WORK (work folder), MPP_CORPUS (seed corpus, default ../shared/corpus),
# MPP_FUZZ_BUILD (build folder, default $MPP_FUZZ_WORK/build), MPP_FUZZ_FORKS (workers, 2).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-1800}
work=${MPP_FUZZ_WORK:-/tmp/mppfilter-fuzz}
corpus=${MPP_CORPUS:-$top/../shared/corpus}
build=${MPP_FUZZ_BUILD:-$work/build}
forks=${MPP_FUZZ_FORKS:-2}

command -v clang++-14 >/dev/null || { echo "run.sh: clang++-14 is missing (scripts/setup.sh installs it)" >&2; exit 2; }
[ -d "$corpus" ] || { echo "run.sh: no seed corpus at $corpus" >&2; exit 2; }

mkdir -p "$work/findings"
CC=clang-14 CXX=clang++-14 cmake -S "$top" -B "$build" -G Ninja -DMPP_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --parallel 3 --target mpp_fuzz_document mpp_fuzz_streams mppfilter

# The seeds, copied flat (the names made unique by their folder).
seeds="$work/seeds"
rm -rf "$seeds" && mkdir -p "$seeds"
find "$corpus" -name '*.mpp' -type f | while read -r f; do
  rel=${f#"$corpus"/}
  cp "$f" "$seeds/${rel//\//__}"
done

# libgsf and glib have no frame pointers: the quick unwinder stops at glib's allocator, too
# short a stack to tell where a leak through glib comes from. While fuzzing, which
# keeps the quick unwinder, leaks allocated through glib are left out; the sweep after the run
# replays every input kept with whole stacks and the exact suppression.
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
{ echo "leak:libglib-2.0.so"; cat "$top/fuzz/lsan.supp"; } >"$work/lsan-fuzzing.supp"
export LSAN_OPTIONS="suppressions=$work/lsan-fuzzing.supp:print_suppressions=0"

pids=()
for target in mpp_fuzz_document mpp_fuzz_streams; do
  mkdir -p "$work/corpus-$target"
  (cd "$work" && exec "$build/bin/$target" "$work/corpus-$target" "$seeds" \
      -fork="$forks" -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 \
      -timeout=10 -malloc_limit_mb=64 -rss_limit_mb=2048 -max_len=1048576 \
      -max_total_time="$seconds" -print_final_stats=1 \
      -artifact_prefix="$work/findings/$target-") >"$work/$target.log" 2>&1 &
  pids+=($!)
done
echo "run.sh: fuzzing for $seconds s (pids ${pids[*]}); logs in $work/*.log, findings in $work/findings"
status=0
for pid in "${pids[@]}"; do wait "$pid" || status=$?; done

echo "run.sh: leak sweep over the inputs kept" >&2
for target in mpp_fuzz_document mpp_fuzz_streams; do
  (cd "$work" && ASAN_OPTIONS=fast_unwind_on_malloc=0:detect_leaks=1 \
      LSAN_OPTIONS="suppressions=$top/fuzz/lsan.supp:print_suppressions=0" \
      exec "$build/bin/mpp_fuzz_document" -runs=0 -timeout=10 -rss_limit_mb=2048 -max_len=1048576 \
      -artifact_prefix="$work/findings/sweep-$target-" "$work/corpus-$target") >"$work/sweep-$target.log" 2>&1 ||
    { echo "run.sh: the sweep of $target found something: $work/sweep-$target.log" >&2; status=1; }
done
ls -l "$work/findings"
exit $status
