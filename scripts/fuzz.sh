#!/usr/bin/env bash
# Hostile data against the optimised game: 5,000 mutated level, template and project files
# through `crownland validate`, then 300 short autoplayed games on mutants that validate.
# Prints crashes, hangs and the peak memory of a run; exits 1 on any crash, hang or run over
# 200 MB. Failing cases are kept in build/fuzz. Extra arguments go to scripts/fuzz.py
# (--files, --games, --jobs, --seed, ...).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
command -v python3 >/dev/null || { echo "fuzz.sh needs python3 (apt-get install python3)"; exit 2; }
build=build/rel
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$build"
python3 scripts/fuzz.py --binary "$build/app/crownland" --keep build/fuzz "$@"
