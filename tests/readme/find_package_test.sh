#!/usr/bin/env bash
# The find_package example of README.md's "Install" section, built as written against a fresh
# installation: a user's project whose CMakeLists.txt is its code block, after the project and
# its target, compiled with the compiler's default C++ standard; its source includes the headers
# the section names (quoted ".h" names) and nothing else of grainmap's.
# Usage: find_package_test.sh README BUILD_DIR TOOL_SOURCE CXX_COMPILER CXX_FLAGS
set -euo pipefail
readme=$1
build_dir=$2
tool_source=$3
compiler=$4
flags=$5

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "FAIL: $*"
  exit 1
}

# Runs a command with a deadline, its output (standard output and error together) kept in a log
# of at most 1 MiB: a command that passes either bound is ended and fails.
bounded() {
  local log=$1
  shift
  {
    local ended=0
    timeout --kill-after=10 120 "$@" 2>&1 || ended=$?
    echo "$ended" >"$log.status"
  } | head -c 1048576 >"$log"
  local status
  status=$(cat "$log.status")
  if [ "$status" -ne 0 ]; then
    cat "$log"
    [ "$status" -eq 124 ] && fail "$1 did not end within 120 s"
    fail "$* ended with status $status"
  fi
}

# The section from its heading to the next one.
section=$(awk '/^## / { inside = ($0 == "## Install") } inside' "$readme")
[ -n "$section" ] || fail "README.md has no section \"## Install\""

# Its code block that calls find_package, without the block's four blanks.
block=$(printf '%s\n' "$section" | awk '
  /^    / { text = text blanks substr($0, 5) "\n"; blanks = ""; next }
  /^ *$/ { if (text != "") blanks = blanks "\n"; next }
  { if (text ~ /find_package\(/) found = found text; text = ""; blanks = "" }
  END { if (text ~ /find_package\(/) found = found text; printf "%s", found }')
[ -n "$block" ] || fail "the \"Install\" section has no code block that calls find_package"
target=$(printf '%s\n' "$block" | sed -n 's/^target_link_libraries( *\([A-Za-z0-9_.+-]*\).*/\1/p' |
  head -1)
[ -n "$target" ] || fail "the find_package example links no target of its own"
headers=$(printf '%s\n' "$section" | grep -o '"[^" ]*\.h"' | sort -u)
[ -n "$headers" ] || fail "the \"Install\" section names no header"

project=$work/project
mkdir "$project"
{
  echo 'cmake_minimum_required(VERSION 3.25)'
  echo "project(readme_example LANGUAGES CXX)"
  echo "add_executable($target my_tool.cpp)"
  printf '%s\n' "$block"
} >"$project/CMakeLists.txt"
printf '#include %s\n' $headers >"$project/readme_headers.h"
cp "$tool_source" "$project/my_tool.cpp"

prefix=$work/prefix
bounded "$work/install.log" cmake --install "$build_dir" --prefix "$prefix"
bounded "$work/configure.log" cmake -S "$project" -B "$work/build" -G Ninja \
  -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_CXX_COMPILER="$compiler" -DCMAKE_CXX_FLAGS="$flags"
bounded "$work/build.log" cmake --build "$work/build"

printf '40 20\nabc\n45 27\n' >"$work/samples.txt"
bounded "$work/run.log" "$work/build/$target" <"$work/samples.txt"
expected=$'/franco limoso\nbad record\n/franco/franco limoso/franco argiloso'
if [ "$(cat "$work/run.log")" != "$expected" ]; then
  printf 'FAIL: %s printed\n%s\ninstead of\n%s\n' "$target" "$(cat "$work/run.log")" "$expected"
  printf 'with this CMakeLists.txt:\n%s\n' "$(cat "$project/CMakeLists.txt")"
  exit 1
fi
echo "README.md's find_package example builds and classifies"
