#!/bin/sh
# test_package.sh TARBALL TESTS : installs the R package from its source tarball, as a user
# does (R CMD INSTALL), into a library of its own, and runs the testthat tests in TESTS on it.
# The environment names the program (GRAINMAP_EXECUTABLE) and the fixtures
# (GRAINMAP_FIXTURES_DIR) that the tests hold the package to.
set -eu
tarball=$1
tests=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/library"
if ! R CMD INSTALL --library="$work/library" "$tarball" > "$work/install.log" 2>&1; then
  cat "$work/install.log"
  echo "R CMD INSTALL $tarball failed"
  exit 1
fi
grep '^grainmap: ' "$work/install.log"  # the compiler and the options configure chose
# The package exports R's entry points, never the host's fault seam, which only tests may arm:
# the dynamic symbols of the installed object.
seams=$(nm -D --defined-only "$work/library/grainmap/libs/grainmap.so" | c++filt |
        grep 'grainmap::host::' || true)
if [ -n "$seams" ]; then
  echo "the installed package exports the host's own symbols:"
  echo "$seams"
  exit 1
fi
cd "$tests"
GRAINMAP_LIBRARY="$work/library" Rscript -e '
.libPaths(c(Sys.getenv("GRAINMAP_LIBRARY"), .libPaths()))
library(testthat)
library(grainmap)
results <- as.data.frame(test_dir(".", package = "grainmap", load_package = "installed",
                                  reporter = "summary", stop_on_failure = TRUE))
if (any(results$skipped)) stop("tests were skipped: ", paste(results$test[results$skipped], collapse = "; "))'
