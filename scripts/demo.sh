#!/usr/bin/env bash
# Set-up, build, and mppcat on the sample project the build generates.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh"
"$top/scripts/build.sh"
build=${MPP_BUILD_DIR:-$top/build}
sample="$build/samples/sample-project2010.mpp"
echo "\$ mppcat $(basename "$sample")"
"$build/bin/mppcat" "$sample"
echo
echo "\$ mppcat --trace $(basename "$sample")"
"$build/bin/mppcat" --trace "$sample"
