#!/usr/bin/env bash
# Installs what is missing, builds an optimised game and plays it in a window.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
build=build/release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" --target crownland
exec "$build/app/crownland" play "$@"
