#!/usr/bin/env bash
# The whole-process benchmark: generated projects of 1,000, 10,000 and 100,000 tasks in the layout
# of every FileId, each read by mppcat in every output format and by the raw-read floor, runs
# interleaved, medians printed with the ratios. Build first (scripts/build.sh); run on an idle
# machine. Not part of the test suite (ctest only checks that it works at 100 tasks).
#
#   scripts/bench.sh [--build DIR] [--sizes "1000 10000 100000"] [--file-ids "1223 1224 ..."]
#                    [--runs 3] [--keep DIR] [--check] [--cpus LIST]
#   scripts/bench.sh --in-process [--sizes …] [--file-ids …] [--cpus 3]   C++ Read, Python read, to_pandas
#   scripts/bench.sh --corpus ../shared/corpus [--runs 5]   the real files: json/floor per file
set -euo pipefail
exec /usr/bin/python3 "$(dirname "$0")/bench.py" "$@"
