#!/usr/bin/env bash
# Builds the project in each configuration users make (GCC and clang, each in Debug,
# RelWithDebInfo, Release and with the sanitizers), every one with warnings as errors in its own
# build directory, and runs the tests of each. Every configuration is tried even when one fails;
# the summary at the end gives each one's result and time, and the exit status is 1 when any
# failed.
#
#   scripts/check-builds.sh                 the whole matrix, every configuration with its tests
#   scripts/check-builds.sh --ci            what CI runs after scripts/test.sh (GCC RelWithDebInfo
#                                           with every test): clang Debug and GCC Release (whose
#                                           -O3 warns where -O2 does not), compiled only, so that
#                                           the whole run stays well within its time on two cores
#   scripts/check-builds.sh NAME…           the named configurations, e.g. clang-debug gcc-sanitize
#   --no-tests                              build only
#   --jobs N                                parallel build and test jobs (default: nproc)
#   --list                                  print the configuration names
#
# Build directories are $MPP_CHECK_DIR/NAME (default build-check/NAME beside the sources); they
# are kept, so a second run rebuilds only what changed.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
root=${MPP_CHECK_DIR:-$top/build-check}

compilers=(gcc clang)
types=(debug relwithdebinfo release sanitize)
all=()
for c in "${compilers[@]}"; do for t in "${types[@]}"; do all+=("$c-$t"); done; done

usage() { sed -n '2,19p' "$0" | sed 's/^# \{0,1\}//'; exit 2; }

jobs=$(nproc)
tests=1
ci=0
selected=()
while [ $# -gt 0 ]; do
  case "$1" in
    --ci) ci=1 ;;
    --no-tests) tests=0 ;;
    --jobs) [ $# -ge 2 ] || usage; jobs=$2; shift ;;
    --jobs=*) jobs=${1#--jobs=} ;;
    --list) printf '%s\n' "${all[@]}"; exit 0 ;;
    -h|--help) usage ;;
    -*) echo "check-builds: unknown option $1" >&2; usage ;;
    *)
      found=0
      for n in "${all[@]}"; do [ "$n" = "$1" ] && found=1; done
      [ $found -eq 1 ] || { echo "check-builds: no configuration $1 (--list names them)" >&2; exit 2; }
      selected+=("$1") ;;
  esac
  shift
done

# Each entry: a configuration name and whether its tests run.
plan=()
if [ $ci -eq 1 ]; then
  [ ${#selected[@]} -eq 0 ] || { echo "check-builds: --ci takes no configuration names" >&2; exit 2; }
  plan=("clang-debug 0" "gcc-release 0")
else
  [ ${#selected[@]} -gt 0 ] || selected=("${all[@]}")
  for n in "${selected[@]}"; do plan+=("$n $tests"); done
fi

# CMake arguments of a configuration name.
configure_args() {
  local compiler=${1%-*} type=${1#*-}
  case "$compiler" in
    gcc) echo "-DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++" ;;
    clang) echo "-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++" ;;
  esac
  case "$type" in
    debug) echo "-DCMAKE_BUILD_TYPE=Debug -DMPP_SANITIZE=OFF" ;;
    relwithdebinfo) echo "-DCMAKE_BUILD_TYPE=RelWithDebInfo -DMPP_SANITIZE=OFF" ;;
    release) echo "-DCMAKE_BUILD_TYPE=Release -DMPP_SANITIZE=OFF" ;;
    sanitize) echo "-DCMAKE_BUILD_TYPE=RelWithDebInfo -DMPP_SANITIZE=ON" ;;
  esac
}

results=()
failed=0
for entry in "${plan[@]}"; do
  read -r name run_tests <<<"$entry"
  dir=$root/$name
  log=$dir.log
  mkdir -p "$root"
  start=$SECONDS
  status=ok
  echo "check-builds: $name (log $log)"
  # shellcheck disable=SC2046
  if ! { cmake -S "$top" -B "$dir" -G Ninja -DMPP_WERROR=ON $(configure_args "$name") &&
         cmake --build "$dir" --parallel "$jobs"; } >"$log" 2>&1; then
    status="build FAILED"
  elif [ "$run_tests" -eq 1 ] &&
       ! ctest --test-dir "$dir" --output-on-failure --parallel "$jobs" --timeout 600 >>"$log" 2>&1; then
    status="tests FAILED"
  elif [ "$run_tests" -eq 0 ]; then
    status="ok (built, not tested)"
  fi
  elapsed=$((SECONDS - start))
  if [ "$status" != ok ] && [ "${status#ok }" = "$status" ]; then
    failed=1
    tail -n 30 "$log" | sed "s/^/  $name: /" >&2
  fi
  results+=("$(printf '%-22s %-24s %4dm%02ds' "$name" "$status" $((elapsed / 60)) $((elapsed % 60)))")
done

echo "check-builds: summary"
printf '  %s\n' "${results[@]}"
exit $failed
