#!/bin/sh
# windows_sources.sh TARBALL CXX R_INCLUDE RCPP_INCLUDE : compiles every object that the R
# package's src/Makevars.win lists with the MinGW-w64 compiler CXX (C++20, as Rtools does), the
# package's own files against R's and Rcpp's headers, and links the objects that need no R into
# a DLL: a file the Windows build lacks is an undefined symbol there.
set -eu
tarball=$1
cxx=$2
r_include=$3
rcpp_include=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
tar -xzf "$tarball" -C "$work"
cd "$work/grainmap/src"
objects=$(sed -n '/^OBJECTS/,/^[^ ]/p' Makevars.win.in | tr -d '\\' | tr ' ' '\n' | grep '\.o$')
if [ -z "$objects" ]; then
  echo "src/Makevars.win.in lists no objects"
  exit 1
fi
export cxx r_include rcpp_include
# shellcheck disable=SC2016  # expanded by the shell xargs starts
printf '%s\n' $objects | xargs -P 8 -n 1 sh -c \
  '"$cxx" -std=gnu++20 -O1 -I. -I"$r_include" -I"$rcpp_include" -c "${1%.o}.cpp" -o "$1"' compile
without_r=
for object in $objects; do
  if ! grep -q 'Rcpp\|R_ext\|<R\.h>\|Rinternals' "${object%.o}.cpp"; then
    without_r="$without_r $object"
  fi
done
# shellcheck disable=SC2086  # the objects are words
"$cxx" -shared -static-libgcc -static-libstdc++ -o grainmap_without_r.dll $without_r
echo "compiled:" $objects
echo "linked without R:" $without_r
