#!/usr/bin/env bash
# Set-up, build, and every test through ctest. Real project files are read from ../shared/corpus
# when it is there; the tests that need them say so and skip when it is not.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh"
"$top/scripts/build.sh"
build=${MPP_BUILD_DIR:-$top/build}
ctest --test-dir "$build" --output-on-failure --parallel "$(nproc)" --timeout 600
