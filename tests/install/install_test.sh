#!/usr/bin/env bash
# cmake --install into a fresh prefix, then a project of its own finds the package, links
# grainmap::texture and grainmap::reader, and classifies; the installed programs and man pages
# are where a user looks for them.
# Usage: install_test.sh BUILD_DIR CONSUMER_SOURCE_DIR CXX_COMPILER CXX_FLAGS
set -euo pipefail
build_dir=$1
consumer_source=$2
compiler=$3
flags=$4

# Every run of an installed program has a deadline and a bound on what it may print.
bounded() { timeout 30 "$@" | head -c 65536; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix

cmake --install "$build_dir" --prefix "$prefix" >"$work/install.log"

for file in bin/grainmap bin/grainmap-plot bin/grainmap-check bin/grainmap-table \
            share/man/man1/grainmap.1 share/man/man1/grainmap-plot.1 share/man/man1/grainmap-check.1 \
            share/man/man1/grainmap-table.1 \
            include/grainmap/texture/classify_texture.h include/grainmap/driver/reader/sample_reader.h; do
  if [ ! -e "$prefix/$file" ]; then
    echo "FAIL: not installed: $file"
    exit 1
  fi
done
# Reading samples needs no host library: none is installed, and the package names none.
if ls "$prefix"/lib*/libgrainmap_host* >/dev/null 2>&1 || \
   grep -rq "grainmap::host\|Threads" "$prefix"/lib*/cmake/grainmap/; then
  echo "FAIL: the installed package brings the host library or its threads"
  exit 1
fi
version=$(bounded "$prefix/bin/grainmap-plot" --version)
[ "$version" = "grainmap-plot 0.2.0" ] || { echo "FAIL: installed grainmap-plot says '$version'"; exit 1; }
version=$(bounded "$prefix/bin/grainmap-check" --version)
[ "$version" = "grainmap-check 0.2.0" ] || { echo "FAIL: installed grainmap-check says '$version'"; exit 1; }
# grainmap-map and its man page, where GDAL was there to build it.
if [ -e "$build_dir/grainmap-map" ]; then
  [ -e "$prefix/share/man/man1/grainmap-map.1" ] || { echo "FAIL: not installed: grainmap-map.1"; exit 1; }
  version=$(bounded "$prefix/bin/grainmap-map" --version)
  [ "$version" = "grainmap-map 0.2.0" ] || { echo "FAIL: installed grainmap-map says '$version'"; exit 1; }
fi
version=$(bounded "$prefix/bin/grainmap-table" --version)
[ "$version" = "grainmap-table 0.2.0" ] || { echo "FAIL: installed grainmap-table says '$version'"; exit 1; }

# No C++ standard asked for, here or in the consumer: the compiler's default (C++17 for GCC 12)
# is raised to C++20 by the package's targets alone, as in a user's project.
cmake -S "$consumer_source" -B "$work/consumer" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" \
  -DCMAKE_CXX_COMPILER="$compiler" -DCMAKE_CXX_FLAGS="$flags" >"$work/configure.log" ||
  { cat "$work/configure.log"; exit 1; }
cmake --build "$work/consumer" >"$work/build.log" || { cat "$work/build.log"; exit 1; }

expected=$'40 20 /franco limoso\nbad record 59\n45 27 /franco/franco limoso/franco argiloso'
actual=$(bounded "$work/consumer/consumer")
if [ "$actual" != "$expected" ]; then
  printf 'FAIL: the consumer printed\n%s\ninstead of\n%s\n' "$actual" "$expected"
  exit 1
fi
echo "installed package found, linked and used"
