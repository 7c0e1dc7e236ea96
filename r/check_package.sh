#!/bin/sh
# check_package.sh TARBALL README : R CMD check --as-cran on the source tarball, offline: the
# CRAN index and the clock are not asked for, and the PDF manual (which needs LaTeX) is not
# made. Fails on an ERROR or a WARNING, and on a NOTE whose check README does not name.
set -eu
tarball=$1
readme=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
status=0
env -u GRAINMAP_EXECUTABLE -u GRAINMAP_FIXTURES_DIR _R_CHECK_CRAN_INCOMING_REMOTE_=false \
  _R_CHECK_SYSTEM_CLOCK_=0 R CMD check --as-cran --no-manual "$tarball" > check.out 2>&1 ||
  status=$?
log=grainmap.Rcheck/00check.log
if [ ! -f "$log" ]; then
  cat check.out
  echo "R CMD check gave no log (status $status)"
  exit 1
fi
if [ "$status" -ne 0 ] || grep -Eq '\.\.\. *(ERROR|WARNING)' "$log"; then
  cat "$log"
  echo "R CMD check found errors or warnings"
  exit 1
fi
# Each NOTE's check, as "checking ...", must be explained in the package's README.
unexplained=0
grep -E '^\* checking .*\.\.\. *NOTE' "$log" | sed -e 's/^\* //' -e 's/ *\.\.\..*//' > notes.txt || true
while IFS= read -r check; do
  if ! grep -qF "$check" "$readme"; then
    echo "NOTE not explained in $readme: $check"
    unexplained=1
  fi
done < notes.txt
# Each NOTE with what it says, up to the next check.
awk '/^\* checking .*NOTE/ { shown = 1; print; next } /^\* / { shown = 0 } shown' "$log"
grep -E '^Status' "$log"
if [ "$unexplained" -ne 0 ]; then
  cat "$log"
  exit 1
fi
