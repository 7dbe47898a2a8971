#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when any is missing. Quick when
# everything is already there: it asks dpkg first and only calls apt-get for what is absent.
set -euo pipefail

packages=(cmake ninja-build g++ pkg-config libgsf-1-dev libgtest-dev libgmock-dev libbenchmark-dev
          libsqlite3-dev libcli11-dev nlohmann-json3-dev libxml2-dev python3 binutils
          python3-dev pybind11-dev python3-pybind11 python3-pandas python3-pytest python3-dask python3-distributed time
          chromium clang libclang-rt-14-dev clang-tidy clang-format dpkg-dev lintian file)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "setup: installing ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
