#!/usr/bin/env bash
# The browser build against the desktop one, in one run: the same headless level (autoplayed,
# fixed seed) timed natively and as WebAssembly under node, as a ratio; the page's download
# size, raw and compressed; its time to the first frame in headless Chromium.
#   bench/web.sh [--seconds T] [--level N] [--seed S] [--runs R]
# Needs build/rel (the desktop release build) and build/web (scripts/web.sh --build).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=300 level=1 seed=1 runs=3
while [ $# -gt 0 ]; do
  case $1 in
    --seconds) seconds=$2; shift 2 ;;
    --level) level=$2; shift 2 ;;
    --seed) seed=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    *) echo "usage: bench/web.sh [--seconds T] [--level N] [--seed S] [--runs R]" >&2; exit 2 ;;
  esac
done
native=build/rel/app/crownland
wasm=build/web/game/app/crownland_node.js
site=build/web/site
for f in "$native" "$wasm" "$site/crownland.wasm"; do
  [ -e "$f" ] || { echo "bench/web.sh: $f is missing (build build/rel and run scripts/web.sh --build)" >&2; exit 2; }
done
args=(sim --level "$level" --seed "$seed" --autoplay --seconds "$seconds")

best() {  # best wall time in seconds of $runs runs of the command
  local b="" t
  for ((i = 0; i < runs; i++)); do
    local s=$(date +%s.%N)
    "$@" >/dev/null 2>&1 || { echo "bench/web.sh: failed: $*" >&2; exit 1; }
    t=$(echo "$(date +%s.%N) - $s" | bc)
    if [ -z "$b" ] || (( $(echo "$t < $b" | bc) )); then b=$t; fi
  done
  echo "$b"
}
# Node's own fetch cannot read the module's file path; the module then reads it from disk.
tn=$(best "$native" "${args[@]}")
tw=$(best node --no-experimental-fetch "$wasm" "${args[@]}")
printf 'headless level %s, seed %s, up to %s s of game time (best of %s)\n' "$level" "$seed" "$seconds" "$runs"
printf '  native      %8.3f s\n  wasm (node) %8.3f s\n  ratio       %8.2fx\n' "$tn" "$tw" "$(echo "$tw / $tn" | bc -l)"

raw=0 gz=0
printf 'page download (%s)\n' "$site"
for f in index.html crownland.js crownland.wasm crownland.data; do
  r=$(stat -c %s "$site/$f"); g=$(gzip -9 -c "$site/$f" | wc -c)
  raw=$((raw + r)); gz=$((gz + g))
  printf '  %-16s %9d bytes, %9d gzip\n' "$f" "$r" "$g"
done
printf '  %-16s %9d bytes, %9d gzip (%.2f MB)\n' total "$raw" "$gz" "$(echo "$gz / 1000000" | bc -l)"
node scripts/web/browser-test.mjs "$site" build/web/bench --first-frame
