#!/usr/bin/env bash
# cmake --install into a fresh prefix puts the web page where a user looks for it,
# share/grainmap/grainmap.html, byte for byte the page the build made.
# Usage: web_page_test.sh BUILD_DIR BUILT_PAGE
set -euo pipefail
build_dir=$1
built_page=$2

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake --install "$build_dir" --prefix "$work/prefix" >"$work/install.log"
installed="$work/prefix/share/grainmap/grainmap.html"
if [ ! -f "$installed" ]; then
  echo "FAIL: not installed: share/grainmap/grainmap.html"
  exit 1
fi
cmp "$built_page" "$installed"
