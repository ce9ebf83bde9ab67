#!/usr/bin/env bash
# Runs a test's server (the rest of the command line) in this process group and ends the whole group, the
# server's own children included, as soon as either the server exits or standard input reaches its end.
# The test holds the other end of that pipe, so the group goes away with the test however the test ends.
# Usage: guard.sh <log file> <command> [args...]
set -u
log="$1"
shift
exec 3<&0
"$@" </dev/null >>"$log" 2>&1 &
server=$!
cat <&3 >/dev/null &
watch=$!
wait -n "$server" "$watch"
trap '' TERM
kill -TERM 0 2>/dev/null
sleep 0.2
kill -KILL 0 2>/dev/null
