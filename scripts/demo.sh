#!/usr/bin/env bash
# Set-up, build, and mppcat on the sample project the build generates.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh"
"$top/scripts/build.sh"
build=${MPP_BUILD_DIR:-$top/build}
mppcat="$build/bin/mppcat"
sample="$build/samples/sample-project2010.mpp"
cd "$(dirname "$sample")"
name=$(basename "$sample")
# The views below are cut short with head, which closes the pipe early: that is not a failure.
set +o pipefail

echo "\$ mppcat $name"
"$mppcat" "$name"
echo
echo "\$ mppcat --format csv --section tasks $name | cut -c1-120 | head -6"
"$mppcat" --format csv --section tasks "$name" | cut -c1-120 | head -6
echo
echo "\$ mppcat --format json $name | head -c 600"
"$mppcat" --format json "$name" | head -c 600
echo
echo
echo "\$ mppcat --format jsonl --section tasks $name | head -3 | cut -c1-330   # dates with their time, null where a task has none"
"$mppcat" --format jsonl --section tasks "$name" | head -3 | cut -c1-330
echo
db="$build/samples/sample-project2010.db"
echo "\$ mppcat --format sqlite --out $db $name"
"$mppcat" --format sqlite --out "$db" "$name"
echo
page="$build/samples/sample-project2010.html"
echo "\$ mppcat --format html --out $page $name"
"$mppcat" --format html --out "$page" "$name"
echo
echo "\$ mppcat --trace $name | head -25   # every output-routine call, one a line"
"$mppcat" --trace "$name" | head -25
echo
echo "The demo built mppcat and its libraries in $build/bin and read the generated sample project"
echo "$sample. It made:"
echo "  $db    the SQLite database of its tables"
echo "  $page  the HTML schedule with its Gantt chart: open it in a browser"
echo "Next: $mppcat --help, or $mppcat YOUR-FILE.mpp"
