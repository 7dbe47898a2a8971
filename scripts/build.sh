#!/usr/bin/env bash
# Configures and builds into build/ (or $MPP_BUILD_DIR) with $MPP_JOBS jobs (default: every
# core). Extra arguments go to CMake.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${MPP_BUILD_DIR:-$top/build}
cmake -S "$top" -B "$build" -G Ninja -DMPP_WERROR=ON "$@" >/dev/null
cmake --build "$build" --parallel "${MPP_JOBS:-$(nproc)}"
