#!/usr/bin/env bash
# Sets up, builds the release tree and runs the headless battle runner with the given arguments.
set -euo pipefail
cd "$(dirname "$0")"
bash tools/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release --target battle_sim terrain_blob >/dev/null
exec build/bin/battle_sim "$@"
