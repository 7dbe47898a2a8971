#!/usr/bin/env bash
# Formats the project's C++ sources (the .cpp and .h files git tracks) with .clang-format.
#
#   scripts/format.sh                  rewrites every file that is not formatted
#   scripts/format.sh --check          changes nothing: lists each file that is not formatted
#                                      with the number of its lines that would change, and
#                                      exits 1 when there is any
#   scripts/format.sh [--check] PATH…  only the files under these paths
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
check=0
paths=()
while [ $# -gt 0 ]; do
  case "$1" in
    --check) check=1 ;;
    -h|--help) sed -n '2,9p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    -*) echo "format: unknown option $1" >&2; exit 2 ;;
    *) paths+=("$1") ;;
  esac
  shift
done
[ ${#paths[@]} -gt 0 ] || paths=(.)

mapfile -t files < <(git ls-files -- "${paths[@]}" | grep -E '\.(cpp|h)$' || true)
[ ${#files[@]} -gt 0 ] || { echo "format: no C++ files under ${paths[*]}" >&2; exit 2; }

if [ $check -eq 0 ]; then
  printf '%s\0' "${files[@]}" | xargs -0 -n 20 clang-format -i --style=file
  exit 0
fi

unformatted=0
lines=0
for f in "${files[@]}"; do
  # Lines of the file that the formatted text replaces or drops.
  n=$(clang-format --style=file "$f" | diff -U0 "$f" - | tail -n +3 | grep -c '^-' || true)
  if [ "$n" -ne 0 ]; then
    echo "$f: $n lines"
    unformatted=$((unformatted + 1))
    lines=$((lines + n))
  fi
done
if [ $unformatted -ne 0 ]; then
  echo "format: $unformatted of ${#files[@]} files not formatted, $lines lines would change" >&2
  exit 1
fi
echo "format: ${#files[@]} files formatted"
