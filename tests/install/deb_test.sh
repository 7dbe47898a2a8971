#!/bin/bash
# The Debian package as cpack makes it: lintian finds no error in it, its binaries are stripped,
# and unpacked it works where it lies: mppcat reads the sample, Debian's python3 imports the
# package from the folder it is in under /usr and reads the sample too.
# Usage: deb_test.sh BUILD_DIR SAMPLE (exit 77, skipped, without cpack's Debian tools or lintian)
set -euo pipefail
build=$1 sample=$2
for tool in dpkg-deb dpkg-shlibdeps lintian; do
  command -v $tool >/dev/null || { echo "skipped: no $tool (scripts/setup.sh installs it)"; exit 77; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "$*"; exit 1; }
cpack -G DEB -B "$work/out" --config "$build/CPackConfig.cmake" >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log"; exit 1; }
deb=$(ls "$work/out"/*.deb)

# lintian: no error (its warnings are told, not failed).
lintian --fail-on error "$deb" 2>/dev/null || fail "lintian finds errors in $(basename "$deb")"

dpkg-deb -x "$deb" "$work/root"
for f in usr/bin/mppcat usr/lib/libmpphost.so.1 usr/lib/libmppfilter.so.1; do
  file -L "$work/root/$f" | grep -q ', stripped' || fail "$f is not stripped"
done
dpkg-deb -f "$deb" Depends | grep -q 'libgsf' || fail "the package does not depend on libgsf"
"$work/root/usr/bin/mppcat" "$sample" | grep -q opened || fail "the unpacked mppcat does not read the sample"

# Where the package puts the Python package is a folder of Debian's python3 below /usr.
if compgen -G "$build/python/mppfilter/_mppfilter*.so" >/dev/null; then
  init=$(cd "$work/root" && ls usr/lib/python3*/dist-packages/mppfilter/__init__.py)
  site=/${init%/mppfilter/__init__.py}
  /usr/bin/python3 -c 'import sys; sys.exit(sys.argv[1] not in sys.path)' "$site" || fail "$site is not on python3's path"
  env -i PYTHONPATH="$work/root$site" /usr/bin/python3 -c '
import sys, mppfilter
assert mppfilter.__file__.startswith(sys.argv[1]), mppfilter.__file__
assert mppfilter.read(sys.argv[2]).tasks[2]["Name"] == "Lay the foundations"' "$work/root" "$sample" ||
    fail "the unpacked Python package does not read the sample"
fi
echo "$(basename "$deb"): no lintian error, stripped, and it reads the sample unpacked"
