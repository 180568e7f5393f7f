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

# run CMD...: prints "WALL FRAMES FRAME_WALL" of one run: the process's wall time and the sim's
# own count of frames and their wall time (without start-up and loading).
run() {
  local s t line
  s=$(date +%s.%N)
  line=$("$@" 2>&1 >/dev/null | grep '^\[Frames\]') || { echo "bench/web.sh: failed: $*" >&2; exit 1; }
  t=$(echo "$(date +%s.%N) - $s" | bc)
  echo "$t $(echo "$line" | sed -E 's/^\[Frames\] ([0-9]+) frames, ([0-9.]+) s of wall time.*/\1 \2/')"
}
# The two alternate, so a busy machine slows both alike; each keeps its fastest run and its
# fastest frames. Their games drift apart (the two libm differ), so the per-frame ratio is
# the fair one.
nb="" wb="" nf="" wf="" nn=0 wn=0
for ((i = 0; i < runs; i++)); do
  read -r t n f < <(run "$native" "${args[@]}"); [ -n "${f:-}" ] || exit 1
  if [ -z "$nb" ] || (( $(echo "$t < $nb" | bc) )); then nb=$t; fi
  pf=$(echo "$f * 1000 / $n" | bc -l)
  if [ -z "$nf" ] || (( $(echo "$pf < $nf" | bc) )); then nf=$pf nn=$n; fi
  # Node's own fetch cannot read the module's file path; the module then reads it from disk.
  read -r t n f < <(run node --no-experimental-fetch "$wasm" "${args[@]}"); [ -n "${f:-}" ] || exit 1
  if [ -z "$wb" ] || (( $(echo "$t < $wb" | bc) )); then wb=$t; fi
  pf=$(echo "$f * 1000 / $n" | bc -l)
  if [ -z "$wf" ] || (( $(echo "$pf < $wf" | bc) )); then wf=$pf wn=$n; fi
done
printf 'headless level %s, seed %s, up to %s s of game time (best of %s)\n' "$level" "$seed" "$seconds" "$runs"
printf '  native      %8.3f s  %6.3f ms a frame (%d frames)\n' "$nb" "$nf" "$nn"
printf '  wasm (node) %8.3f s  %6.3f ms a frame (%d frames)\n' "$wb" "$wf" "$wn"
printf '  ratio       %8.2fx %6.2fx a frame\n' "$(echo "$wb / $nb" | bc -l)" "$(echo "$wf / $nf" | bc -l)"

raw=0 gz=0
printf 'page download (%s)\n' "$site"
for f in index.html crownland.js crownland.wasm crownland.data; do
  r=$(stat -c %s "$site/$f"); g=$(gzip -9 -c "$site/$f" | wc -c)
  raw=$((raw + r)); gz=$((gz + g))
  printf '  %-16s %9d bytes, %9d gzip\n' "$f" "$r" "$g"
done
printf '  %-16s %9d bytes, %9d gzip (%.2f MB)\n' total "$raw" "$gz" "$(echo "$gz / 1000000" | bc -l)"
node scripts/web/browser-test.mjs "$site" build/web/bench --first-frame
