#!/bin/bash
# Installs the build (stripped) into a temporary prefix and uses it as a user would: the installed
# mppcat and its man page, a small program built against it once through pkg-config and once
# through find_package(mppfilter), and the Python package imported by Debian's python3 from
# where that interpreter looks under the prefix. The shipped libmpphost exports the public API
# and the filter's services only.
# Usage: install_test.sh BUILD_DIR SAMPLE
set -euo pipefail
build=$1 sample=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" --strip >/dev/null
fail() { echo "$*"; exit 1; }

# Debian's python3 looks in lib/python3.N/dist-packages below /usr/local (and /usr): the same
# place below the prefix.
site=$(/usr/bin/python3 -c 'import sys; print([p for p in sys.path if p.startswith("/usr/local/")][0])')
site=$prefix/${site#/usr/local/}
for f in bin/mppcat include/mppfilter/mppfilter.h include/mpp/filter.h lib/libmpphost.so.1 lib/libmppfilter.so.1 \
         lib/pkgconfig/mppfilter.pc lib/cmake/mppfilter/mppfilterConfig.cmake share/man/man1/mppcat.1.gz \
         share/doc/mppfilter/copyright; do
  [ -e "$prefix/$f" ] || fail "not installed: $f"
done
# The Python package is built where Debian's pybind11 is installed.
python=no
if compgen -G "$build/python/mppfilter/_mppfilter*.so" >/dev/null; then
  python=yes
  [ -e "$site/mppfilter/__init__.py" ] || fail "the Python package is not in $site"
fi
"$prefix/bin/mppcat" --version | grep -qx "mppcat [0-9.]*" || fail "installed mppcat --version fails"
"$prefix/bin/mppcat" "$sample" | grep -q "opened" || fail "installed mppcat does not read the sample"

# Stripped binaries, and versioned sonames.
for f in bin/mppcat lib/libmpphost.so.1 lib/libmppfilter.so.1; do
  readelf -S "$prefix/$f" | grep -q '\.debug_info' && fail "$f keeps its debug information"
done
readelf -d "$prefix/lib/libmpphost.so.1" | grep -q 'SONAME.*\[libmpphost\.so\.1\]' || fail "libmpphost has no soname .so.1"
readelf -d "$prefix/lib/libmppfilter.so.1" | grep -q 'SONAME.*\[libmppfilter\.so\.1\]' || fail "the filter has no soname .so.1"

# What libmpphost exports: the namespace mppfilter (functions, vtables, type information) and the
# services the filter imports by name; nothing of the host's inside (mpp::host).
exported=$(nm -DC --defined-only "$prefix/lib/libmpphost.so.1" | cut -d' ' -f3-)
others=$(grep -Ev '^(mppfilter::|(vtable|typeinfo|typeinfo name) for mppfilter::|(FA|IO|SYS|UT|_UT)[A-Za-z]+$)' <<<"$exported" || true)
[ -z "$others" ] || fail "libmpphost exports more than its API: $(head -5 <<<"$others")"
grep -q '^mppfilter::Read(' <<<"$exported" || fail "libmpphost does not export mppfilter::Read"
for name in $(nm -D --undefined-only "$prefix/lib/libmppfilter.so.1" | awk '{print $2}' | grep -E '^(FA|IO|SYS|UT|_UT)'); do
  grep -qx "$name" <<<"$exported" || fail "libmpphost lacks the service $name"
done

# The man page renders without a warning.
warnings=$(LC_ALL=C MANWIDTH=80 man --warnings -l "$prefix/share/man/man1/mppcat.1.gz" 2>&1 >/dev/null)
[ -z "$warnings" ] || fail "man -l warns: $warnings"
page=$(LC_ALL=C MANWIDTH=80 man -l "$prefix/share/man/man1/mppcat.1.gz" 2>/dev/null)
for heading in NAME SYNOPSIS DESCRIPTION OPTIONS FORMATS "EXIT STATUS" EXAMPLES FILES; do
  grep -qx "$heading" <<<"$page" || fail "the man page has no $heading"
done
# Every option and format of mppcat's own table is told there.
help=$("$prefix/bin/mppcat" --help)
for option in $(grep -oE -- '--[a-z][a-z-]+' <<<"$help" | sort -u); do
  grep -q -- "$option" <<<"$page" || fail "the man page lacks $option"
done
for format in $(grep -oE -- '--format TEXT:\{[a-z,]+\}' <<<"$help" | sed 's/.*{//; s/}//; s/,/ /g'); do
  grep -qE "^       $format( |\$)" <<<"$page" || fail "the man page's FORMATS lack $format"
done

# Python: the installed package from Debian's interpreter with nothing of the build around.
[ $python = yes ] && version=$(env -i PYTHONPATH="$site" /usr/bin/python3 -c '
import sys, mppfilter
assert mppfilter.__file__.startswith(sys.argv[1]), mppfilter.__file__
print(mppfilter.__version__, mppfilter.read(sys.argv[2]).tasks[2]["Name"])' "$prefix" "$sample")
[ $python = no ] || [ "$version" = "$("$prefix/bin/mppcat" --version | cut -d' ' -f2) Lay the foundations" ] ||
  fail "the installed Python package reads: $version"

cat > "$work/tasks.cpp" <<'CPP'
#include <iostream>
#include "mppfilter/mppfilter.h"
int main(int argc, char** argv) {
    if (argc != 2) return 2;
    const mppfilter::Project project = mppfilter::Read(argv[1]);
    const mppfilter::Table* tasks = project.Find("tasks");
    if (tasks == nullptr) return 1;
    for (size_t row = 0; row < tasks->size(); ++row)
        if (const auto name = tasks->Get(row, "Name")) std::cout << name->text << "\n";
    return 0;
}
CPP
expected="Lay the foundations"

# pkg-config gives the include path and the library, not the language standard: the program's
# build chooses it (C++20 or later).
cflags=$(PKG_CONFIG_PATH="$prefix/lib/pkgconfig" pkg-config --cflags mppfilter)
case "$cflags" in *-std=*) fail "the .pc file sets the standard: $cflags" ;; esac
g++ -std=c++20 -o "$work/tasks-pc" "$work/tasks.cpp" $(PKG_CONFIG_PATH="$prefix/lib/pkgconfig" pkg-config --cflags --libs mppfilter)
"$work/tasks-pc" "$sample" | grep -q "$expected" || fail "the pkg-config build does not read the sample"

# The README's example as it stands: it reads the sample, and a file that is missing is one line
# on stderr and exit 1, no uncaught exception.
awk '/^## The C\+\+ library/ {lib = 1} lib && /^```cpp$/ {code = 1; next} code && /^```$/ {exit} code' \
  "$(dirname "$0")/../../README.md" > "$work/readme.cpp"
grep -q 'catch (const mppfilter::Error' "$work/readme.cpp" || fail "the README's C++ example catches no error"
g++ -std=c++20 -o "$work/readme" "$work/readme.cpp" $(PKG_CONFIG_PATH="$prefix/lib/pkgconfig" pkg-config --cflags --libs mppfilter)
"$work/readme" "$sample" | grep -q "hours (shown as" || fail "the README's example does not read the sample"
status=0
"$work/readme" "$work/missing.mpp" 2>"$work/readme.err" || status=$?
[ $status = 1 ] && grep -q "missing.mpp: No such file" "$work/readme.err" ||
  fail "the README's example on a missing file: exit $status, $(cat "$work/readme.err")"

# find_package
mkdir "$work/consumer"
cp "$work/tasks.cpp" "$work/consumer/"
cat > "$work/consumer/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.25)
project(consumer CXX)
find_package(mppfilter 0.1 REQUIRED)
add_executable(tasks tasks.cpp)
target_link_libraries(tasks PRIVATE mppfilter::mppfilter)
CMAKE
cmake -S "$work/consumer" -B "$work/consumer/build" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build "$work/consumer/build" >/dev/null
"$work/consumer/build/tasks" "$sample" | grep -q "$expected" || fail "the find_package build does not read the sample"
readelf -d "$work/consumer/build/tasks" | grep -q 'NEEDED.*\[libmpphost\.so\.1\]' || fail "the program does not need libmpphost.so.1"
echo "installed, and mppcat, both builds and the Python package read the sample"
