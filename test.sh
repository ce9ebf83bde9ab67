#!/usr/bin/env bash
# Sets up, builds and runs every test, then each benchmark once with a tiny minimum time (not under asan,
# whose slowdown says nothing about speed).
# Usage: ./test.sh [release|dev|ci|asan]   (default: dev)
set -euo pipefail
cd "$(dirname "$0")"
preset="${1:-dev}"
bash tools/setup.sh
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset"
ctest --preset "$preset"
[ "$preset" = asan ] && exit 0
if [ "$preset" = release ]; then bindir=build/bin; else bindir="build/$preset/bin"; fi
for b in "$bindir"/bench_*; do
  [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  "$b" --benchmark_min_time=0.001 >/dev/null
done
