#!/bin/sh
# The interrupt key as wine delivers it: SIGINT sent to the process group of a program under
# wine reaches its console-event handler as CTRL_C_EVENT. The launcher in front of the program
# takes no notice of it and tells the program's full exit status.
# Usage: interrupt_test.sh WINE_RUN PREFIX LAUNCHER
set -eu
wine_run=$1
prefix=$2
launcher=$3

work=$(mktemp -d)
pid=
cleanup() {
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then kill -KILL "-$pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
cd "$work"

# A process group of its own (setsid), so that the signal reaches only the launcher and the program.
setsid "$wine_run" "$prefix" "$launcher" --ignore-interrupt --timeout=60 --stdout=file:out.txt \
  --status=status.txt host_child.exe await-event </dev/null >launcher.log 2>&1 &
pid=$!

within_a_minute() {
  for _ in $(seq 600); do
    if "$@"; then return 0; fi
    sleep 0.1
  done
  return 1
}
program_listens() { grep -q listening out.txt 2>/dev/null; }
launcher_ended() { ! kill -0 "$pid" 2>/dev/null; }

if ! within_a_minute program_listens; then
  echo "the program never said it listens"; cat launcher.log; exit 1
fi
kill -INT "-$pid"
if ! within_a_minute launcher_ended; then
  echo "the program did not end after SIGINT"; exit 1
fi
wait "$pid" || { echo "the launcher failed"; cat launcher.log; exit 1; }

printf 'listening\r\nInterrupt\r\n' >expected_out.txt
printf 'C000013A\n' >expected_status.txt
cmp out.txt expected_out.txt || { echo "standard output:"; od -c out.txt; exit 1; }
cmp status.txt expected_status.txt || { echo "exit status:"; cat status.txt; exit 1; }
