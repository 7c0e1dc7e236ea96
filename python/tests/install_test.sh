#!/usr/bin/env bash
# cmake --install of the Python package into a fresh prefix: the interpreter imports it from
# there (PYTHONPATH naming the prefix's package directory), with its stub and py.typed beside
# it, and it classifies.
# Usage: install_test.sh BUILD_DIR PYTHON PACKAGE_DIR (relative to the prefix)
set -euo pipefail
build_dir=$1
python=$2
package_dir=$3

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix

cmake --install "$build_dir" --component python --prefix "$prefix" >"$work/install.log"

for file in __init__.py _grainmap.pyi _tables.py py.typed; do
  if [ ! -e "$prefix/$package_dir/grainmap/$file" ]; then
    echo "FAIL: not installed: $package_dir/grainmap/$file"
    exit 1
  fi
done

cd "$work"
PYTHONPATH="$prefix/$package_dir" "$python" - "$prefix/$package_dir" <<'PYTHON'
import os
import sys

import grainmap

installed = os.path.realpath(sys.argv[1])
where = os.path.realpath(grainmap._grainmap.__file__)
if not where.startswith(installed + os.sep):
    sys.exit(f"FAIL: grainmap imported from {where}, not from {installed}")
label = grainmap.classify(45, 27)
if label != "franco/franco limoso/franco argiloso":
    sys.exit(f"FAIL: the installed grainmap gives {label!r}")
print("installed package imported from", installed)
PYTHON
