#!/usr/bin/env bash
# Runs clang-tidy with the checks of .clang-tidy over the project's own sources, on the compile
# commands of a clang build (configured into build-tidy/ at every run; configuring is enough,
# nothing is built). Exits 1 when any check reports something.
#
#   scripts/tidy.sh                 filter/, host/, tools/, tests/, fuzz/, bench/, examples/
#   scripts/tidy.sh REGEX…          only the sources whose path matches, e.g. host/ filter/tasks/
#   --jobs N                        files checked at once (default: nproc)
#   --fix                           apply the fixes the checks offer
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${MPP_TIDY_BUILD_DIR:-$top/build-tidy}
jobs=$(nproc)
fix=()
paths=()
while [ $# -gt 0 ]; do
  case "$1" in
    --jobs) jobs=$2; shift ;;
    --jobs=*) jobs=${1#--jobs=} ;;
    --fix) fix=(-fix) ;;
    -h|--help) sed -n '2,10p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    -*) echo "tidy: unknown option $1" >&2; exit 2 ;;
    *) paths+=("$1") ;;
  esac
  shift
done
if [ ${#paths[@]} -eq 0 ]; then
  paths=(filter/ host/ tools/ tests/ fuzz/ bench/ examples/)
fi

# Configured every time (quick once it exists), so that the compile commands follow the build
# files as they change.
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
      -DCMAKE_EXPORT_COMPILE_COMMANDS=ON -DMPP_WERROR=ON >/dev/null

# The sources of the chosen folders, as paths under the top folder.
regex=$(printf '%s|' "${paths[@]}")
regex="^$top/(${regex%|})"
# Diagnostics in our own headers show too, not those of the system's or the build's.
header_filter="^$top/(filter|host|include|tools|tests|fuzz|bench|examples)/"

out=$(mktemp)
trap 'rm -f "$out"' EXIT
status=0
# (run-clang-tidy colours its output; the colour codes are taken out.)
run-clang-tidy -p "$build" -j "$jobs" -quiet -header-filter "$header_filter" "${fix[@]}" "$regex" 2>&1 |
  sed 's/\x1b\[[0-9;]*m//g' >"$out" || status=$?
# clang-tidy repeats a header's finding for every source that includes it: each is shown once.
grep -E '^/.*(warning|error):' "$out" | sort -u || true
findings=$(grep -cE '^/.*(warning|error):' "$out" || true)
if [ "$status" -ne 0 ] || [ "$findings" -ne 0 ]; then
  [ "$findings" -ne 0 ] || tail -n 20 "$out" >&2
  echo "tidy: $(grep -E '^/.*(warning|error):' "$out" | sort -u | wc -l) findings" >&2
  exit 1
fi
echo "tidy: clean"
