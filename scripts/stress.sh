#!/usr/bin/env bash
# The load test: the corpus read by as many mppcat processes at once as there are cores, over and
# over for SECONDS (default 120), every output byte-identical to a serial reading of the same file.
# Build first (scripts/build.sh). ctest runs a short form (a few seconds, three loops).
#
#   scripts/stress.sh [SECONDS] [JOBS]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${MPP_BUILD_DIR:-$top/build}
exec /usr/bin/python3 "$top/scripts/stress.py" "$build/bin/mppcat" "${MPP_CORPUS_DIR:-$top/../shared/corpus}" \
  "${1:-120}" ${2:+"$2"}
