#!/bin/bash
# battle_app and battle_sim play one battle script with one seed: the window only draws, so both print the
# same course of the battle, the same result and the same state hash.
#   script_hash.sh BATTLE_APP BATTLE_SIM SCRIPT
set -u
app=$1 sim=$2 script=$3
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
"$sim" --script "$script" --seed 23 > "$dir/sim.txt" 2>&1 || { echo "battle_sim failed"; cat "$dir/sim.txt"; exit 1; }
"$app" --script "$script" --seed 23 --size 960x540 > "$dir/app.txt" 2>&1 || { echo "battle_app failed"; cat "$dir/app.txt"; exit 1; }
grep -E '^(at [0-9]+ s:|end:|result:|state hash:)' "$dir/sim.txt" > "$dir/sim.lines"
grep -E '^(at [0-9]+ s:|end:|result:|state hash:)' "$dir/app.txt" > "$dir/app.lines"
if ! grep -q '^state hash: ' "$dir/sim.lines"; then echo "no state hash from battle_sim"; exit 1; fi
if ! diff "$dir/sim.lines" "$dir/app.lines"; then echo "the window changed the battle"; exit 1; fi
tail -2 "$dir/app.lines"
