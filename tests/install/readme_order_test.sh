#!/usr/bin/env bash
# The README's order on a fresh machine: the first command configures and builds the programs
# before the test command has installed emscripten; once emscripten is there, the install
# section's commands build the page too and install it. emscripten "arrives" here as a CMake
# toolchain file (one that includes emscripten's own) appearing where the build looks for it.
# Usage: readme_order_test.sh SOURCE_DIR EMSCRIPTEN_TOOLCHAIN
set -euo pipefail
source_dir=$1
toolchain=$2

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
later="$work/emscripten/Emscripten.cmake"
configure() {
  cmake -S "$source_dir" -B "$work/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DGRAINMAP_BUILD_TESTS=OFF -DGRAINMAP_BUILD_BENCH=OFF "$@" >"$work/configure.log"
}
configure -DGRAINMAP_EMSCRIPTEN_TOOLCHAIN="$later"
if ! grep -q 'grainmap.html for the installation: OFF' "$work/configure.log"; then
  echo "FAIL: without emscripten the page is not switched off:"; cat "$work/configure.log"
  exit 1
fi
mkdir -p "$(dirname "$later")"
echo "include(\"$toolchain\")" >"$later"
configure
if ! grep -q 'grainmap.html for the installation: ON' "$work/configure.log"; then
  echo "FAIL: configuring again after emscripten arrived leaves the page off:"
  cat "$work/configure.log"
  exit 1
fi
cmake --build "$work/build" >"$work/build.log" 2>&1 || { tail -40 "$work/build.log"; exit 1; }
cmake --install "$work/build" --prefix "$work/prefix" >"$work/install.log"
if [ ! -s "$work/prefix/share/grainmap/grainmap.html" ]; then
  echo "FAIL: not installed: share/grainmap/grainmap.html"
  exit 1
fi
echo "the page is installed: share/grainmap/grainmap.html"
