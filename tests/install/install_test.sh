#!/bin/bash
# Installs the build into a temporary prefix and builds a small program against it, once through
# pkg-config and once through find_package(mppfilter); both must read the sample's tasks, and the
# installed mppcat with its man page must work from there.
# Usage: install_test.sh BUILD_DIR SAMPLE
set -euo pipefail
build=$1 sample=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null

for f in bin/mppcat include/mppfilter/mppfilter.h include/mpp/filter.h lib/libmpphost.so lib/libmppfilter.so \
         lib/pkgconfig/mppfilter.pc lib/cmake/mppfilter/mppfilterConfig.cmake share/man/man1/mppcat.1; do
  [ -e "$prefix/$f" ] || { echo "not installed: $f"; exit 1; }
done
"$prefix/bin/mppcat" --version | grep -qx "mppcat [0-9.]*" || { echo "installed mppcat --version fails"; exit 1; }
grep -q -- '\\-\\-format' "$prefix/share/man/man1/mppcat.1" || { echo "the man page lacks --format"; exit 1; }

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

# pkg-config
g++ -o "$work/tasks-pc" "$work/tasks.cpp" $(PKG_CONFIG_PATH="$prefix/lib/pkgconfig" pkg-config --cflags --libs mppfilter)
"$work/tasks-pc" "$sample" | grep -q "$expected" || { echo "the pkg-config build does not read the sample"; exit 1; }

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
"$work/consumer/build/tasks" "$sample" | grep -q "$expected" || { echo "the find_package build does not read the sample"; exit 1; }
echo "installed, and both builds read the sample"
