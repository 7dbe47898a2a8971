#!/usr/bin/env bash
# The conformance report: mppcat's tables of the generated corpus against Microsoft Project's XML
# exports. Runs the build's mppcat ($MPP_BUILD_DIR, default build/); every argument goes to
# scripts/conformance.py (see --help).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${MPP_BUILD_DIR:-$top/build}
exec /usr/bin/python3 "$top/scripts/conformance.py" --mppcat "$build/bin/mppcat" "$@"
