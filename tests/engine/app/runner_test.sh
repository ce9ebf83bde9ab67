#!/usr/bin/env bash
# The battle_sim command line against the built binary and the shipped content: exit codes, the output's
# shape, and that a run repeats. Usage: runner_test.sh <path to battle_sim>
set -uo pipefail
sim="$1"
data="$(mktemp -d)"
trap 'rm -rf "$data"' EXIT
export WW_DATA_DIR="$data/env"
fail=0

expect_code() {  # expect_code <code> <args...>
  local want="$1"; shift
  "$sim" "$@" >"$data/out" 2>"$data/err"
  local got=$?
  if [ "$got" != "$want" ]; then
    echo "FAIL: battle_sim $* exited $got, expected $want"; cat "$data/out" "$data/err"; fail=1
  fi
}

# No arguments: the shipped mixed battle's script; the last two lines are the result and the hash. Until
# the battle end is part of the game the script runs to its time limit (exit 2), after that it ends (0).
"$sim" >"$data/out" 2>"$data/err"
got=$?
if [ "$got" != 0 ] && [ "$got" != 2 ]; then echo "FAIL: battle_sim exited $got"; cat "$data/out" "$data/err"; fail=1; fi
head -n 1 "$data/out" | grep -q '^scene Scene_SampleBattle, level Sample_3, seed ' || { echo "FAIL: script head"; cat "$data/out"; fail=1; }
tail -n 2 "$data/out" | head -n 1 | grep -Eq '^result: (none|(Victory|Defeat) at [0-9.]+ s, own losses [0-9]+, stars [0-3], gold -?[0-9]+)$' \
  || { echo "FAIL: result line"; tail -n 2 "$data/out"; fail=1; }
tail -n 1 "$data/out" | grep -Eq '^state hash: [0-9a-f]{16}$' || { echo "FAIL: script hash line"; cat "$data/out"; fail=1; }
if [ "$got" = 2 ]; then tail -n 2 "$data/out" | head -n 1 | grep -q '^result: none$' || { echo "FAIL: exit 2 without result: none"; fail=1; }; fi
cp "$data/out" "$data/script1"
"$sim" >"$data/out" 2>"$data/err"
cmp -s "$data/script1" "$data/out" || { echo "FAIL: script runs differ"; diff "$data/script1" "$data/out"; fail=1; }
"$sim" --scans plain >"$data/out" 2>"$data/err"
[ "$(tail -n 1 "$data/out")" = "$(tail -n 1 "$data/script1")" ] || { echo "FAIL: plain scans end elsewhere"; fail=1; }
expect_code 64 --scans sideways
expect_code 1 --script "$data/no-such-script.json"

# A scene for the default time, then the summary and a 16-digit hash.
expect_code 0 --scene Scene_Lobby
grep -q '^summary: frames 300, game time 5.000 s, scene Scene_' "$data/out" || { echo "FAIL: summary"; cat "$data/out"; fail=1; }
tail -n 1 "$data/out" | grep -Eq '^state hash: [0-9a-f]{16}$' || { echo "FAIL: hash line"; cat "$data/out"; fail=1; }
[ -d "$data/env" ] || { echo "FAIL: WW_DATA_DIR was not used"; fail=1; }

# The same run twice prints the same thing.
expect_code 0 --scene Scene_Menu --frames 30 --seed 9 --data "$data/d"
cp "$data/out" "$data/first"
expect_code 0 --scene Scene_Menu --frames 30 --seed 9 --data "$data/d"
cmp -s "$data/first" "$data/out" || { echo "FAIL: runs differ"; diff "$data/first" "$data/out"; fail=1; }

expect_code 0 --scene Scene_Lobby --seconds 0.5 --dt 0.05 --data "$data/d"
grep -q '^summary: frames 10,' "$data/out" || { echo "FAIL: --seconds over --dt"; cat "$data/out"; fail=1; }
expect_code 2 --scene Scene_Lobby --until-log "no such line" --frames 5 --data "$data/d"
expect_code 1 --scene Scene_Nowhere --frames 1 --data "$data/d"
expect_code 64 --frames
expect_code 64 --frames 3 --seconds 1
expect_code 0 --help
exit $fail
