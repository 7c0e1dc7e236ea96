#!/bin/sh
# Runs a command without the rights to override permission bits, as an ordinary user has none:
# wine, run by root, writes read-only files all the same.
# Usage: without_override.sh COMMAND [ARGUMENT...]
set -eu
if [ "$(id -u)" -eq 0 ]; then
  exec setpriv --inh-caps=-all --bounding-set=-dac_override,-dac_read_search -- "$@"
fi
exec "$@"
