#!/usr/bin/env bash
# Builds the fuzz targets (preset fuzz) and runs each on its seed corpus for the given seconds, one after
# the other; stops at the first finding. New inputs go to build/fuzz/corpus/<name>/ (kept between runs),
# findings to build/fuzz/findings/<name>/.
# Usage: tools/fuzz.sh [seconds] [name...]      (default: 30 s, every fuzz/<name>.cpp)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-30}"
shift || true
[[ "$seconds" =~ ^[0-9]+$ ]] || { echo "fuzz.sh: seconds must be a whole number, not '$seconds'" >&2; exit 64; }

bash tools/setup.sh
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

if [ $# -gt 0 ]; then
  names=("$@")
else
  names=()
  for src in fuzz/*.cpp; do names+=("$(basename "$src" .cpp)"); done
fi

# Slow inputs and runaway memory are findings too; a leak is one as well.
opts=(-max_total_time="$seconds" -timeout=30 -rss_limit_mb=2560 -malloc_limit_mb=2048 -print_final_stats=1)
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$PWD/tools/lsan.supp:print_suppressions=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

for name in "${names[@]}"; do
  bin="build/fuzz/bin/fuzz_$name"
  [ -x "$bin" ] || { echo "fuzz.sh: no target $bin" >&2; exit 1; }
  work="build/fuzz/corpus/$name"
  findings="build/fuzz/findings/$name"
  log="build/fuzz/logs/$name.log"
  mkdir -p "$work" "$findings" "$(dirname "$log")"
  seeds=()
  [ -d "fuzz/corpus/$name" ] && seeds=("fuzz/corpus/$name")
  echo "== fuzz_$name for ${seconds} s"
  if ! "$bin" "${opts[@]}" -artifact_prefix="$findings/" "$work" "${seeds[@]}" >"$log" 2>&1; then
    tail -n 40 "$log"
    echo "fuzz.sh: fuzz_$name found a fault; the input is in $findings/, the whole log in $log" >&2
    exit 1
  fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  last=$(grep -E '^#[0-9]+' "$log" | tail -n 1 || true)
  cov=$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<<"$last")
  ft=$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<<"$last")
  corp=$(sed -n 's/.* corp: \([0-9]*\).*/\1/p' <<<"$last")
  rate=$(sed -n 's/.* exec\/s: \([0-9]*\).*/\1/p' <<<"$last")
  echo "fuzz_$name: ${runs:-0} runs, ${rate:-?} per second, coverage ${cov:-?} edges, ${ft:-?} features," \
       "corpus ${corp:-?} inputs"
done
