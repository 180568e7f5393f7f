#!/usr/bin/env bash
# The browser build against the desktop one, in one run: the same headless levels (autoplayed,
# fixed seeds) timed natively and as WebAssembly under node, as ratios; the page's download
# size, raw and compressed; its time to the first frame in headless Chromium.
#   bench/web.sh [--levels "1 2 5 10"] [--seeds "5"] [--seconds T] [--runs R]
# The default 8 s of game are the same game on both (the traces are compared; the builds'
# maths libraries round differently, and the games part later); --seconds 300 plays them out.
# Needs build/rel (the desktop release build) and build/web (scripts/web.sh --build).
# WASM=FILE.js times another node build of the game (a build with other flags, say);
# NODE_FLAGS go to node; by default all the code is optimised before the first frame (as a
# browser's code cache has it on a second visit), so the frames time optimised code only.
set -euo pipefail
cd "$(dirname "$0")/.."
levels="1 2 5 10" seeds=5 seconds=8 runs=3
usage() { echo 'usage: bench/web.sh [--levels "L..."] [--seeds "S..."] [--seconds T] [--runs R]' >&2; exit 2; }
while [ $# -gt 0 ]; do
  [ $# -ge 2 ] || usage
  case $1 in
    --levels) levels=$2 ;;
    --seeds) seeds=$2 ;;
    --seconds) seconds=$2 ;;
    --runs) runs=$2 ;;
    *) usage ;;
  esac
  shift 2
done
native=build/rel/app/crownland
wasm=${WASM:-build/web/game/app/crownland_node.js}
site=build/web/site
for f in "$native" "$wasm" "$site/crownland.wasm"; do
  [ -e "$f" ] || { echo "bench/web.sh: $f is missing (build build/rel and run scripts/web.sh --build)" >&2; exit 2; }
done

# run CMD...: prints "WALL FRAMES FRAME_WALL OUTCOME" of one run: the process's wall time, the
# sim's own count of frames and their wall time (without start-up and loading), and how the
# level ended.
run() {
  local s t out
  s=$(date +%s.%N)
  out=$("$@" 2>&1 >/dev/null) || { echo "bench/web.sh: failed: $*" >&2; return 1; }
  t=$(echo "$(date +%s.%N) - $s" | bc)
  awk -v t="$t" '
    /^FINISHED$/ { outcome = "won" }
    /^FAILED$/ { outcome = "lost" }
    /^\[Frames\] / { frames = $2; wall = $4 }
    END { if (frames == "") exit 1; print t, frames, wall, (outcome == "" ? "time" : outcome) }' <<<"$out" \
    || { echo "bench/web.sh: no [Frames] line from: $*" >&2; return 1; }
}
# drift A B: the first frame whose trace line differs between two traces, or "none"
drift() {
  local line
  line=$(cmp "$1" "$2" 2>/dev/null | sed -n 's/.* line \([0-9]*\)$/\1/p') || true
  if [ -z "$line" ]; then
    cmp -s "$1" "$2" && echo none || echo end; return
  fi
  # Only the end's numbers (places to the last few bits): the same events on both.
  sed -n "${line}p" "$1" | sed -E 's/^\{"type":"end","frame":([0-9]+).*/\1 (end values only)/; s/.*"frame":([0-9]+).*/\1/'
}
best() {  # best A B: the smaller, A when B is empty
  if [ -z "$2" ] || (( $(echo "$1 < $2" | bc) )); then echo "$1"; else echo "$2"; fi
}

printf 'headless sim, autoplay, up to %s s of game time; best of %s runs each, native and wasm in turn\n' "$seconds" "$runs"
printf '%-6s %-5s | %-28s | %-28s | %-13s | %s\n' level seed "native: end, frames, ms/frame" "wasm (node): same" "ratio a frame" "traces part at frame"
mkdir -p build/web/bench
nt_=build/web/bench/native.jsonl wt_=build/web/bench/wasm.jsonl
nt=0 wt=0 nfw=0 nfn=0 wfw=0 wfn=0 same=0 count=0 logsum=0
for level in $levels; do
  for seed in $seeds; do
    args=(sim --level "$level" --seed "$seed" --autoplay --seconds "$seconds")
    nb="" wb="" nf="" wf=""
    # In turn, so that a busy machine slows both alike; each keeps its fastest.
    for ((i = 0; i < runs; i++)); do
      # The first run of each writes its trace, to see where the two games part.
      trace=(); [ $i -eq 0 ] && trace=(--trace "$nt_")
      read -r t n f no < <(run "$native" "${args[@]}" "${trace[@]}") || exit 1
      nb=$(best "$t" "$nb"); nf=$(best "$f" "$nf"); nn=$n
      # Node's own fetch cannot read the module's file path; the module then reads it from disk.
      [ $i -eq 0 ] && trace=(--trace "$wt_")
      read -r t n f wo < <(run node ${NODE_FLAGS---no-liftoff --no-wasm-lazy-compilation} --no-experimental-fetch "$wasm" "${args[@]}" "${trace[@]}") || exit 1
      wb=$(best "$t" "$wb"); wf=$(best "$f" "$wf"); wn=$n
    done
    npf=$(echo "$nf * 1000 / $nn" | bc -l); wpf=$(echo "$wf * 1000 / $wn" | bc -l)
    r=$(echo "$wpf / $npf" | bc -l); d=$(drift "$nt_" "$wt_")
    printf '%-6s %-5s | %-4s %6d %7.3f ms      | %-4s %6d %7.3f ms      | %5.2fx        | %s\n' \
      "$level" "$seed" "$no" "$nn" "$npf" "$wo" "$wn" "$wpf" "$r" "$d"
    logsum=$(echo "$logsum + l($r)" | bc -l)
    nt=$(echo "$nt + $nb" | bc); wt=$(echo "$wt + $wb" | bc)
    nfw=$(echo "$nfw + $nf" | bc); nfn=$((nfn + nn)); wfw=$(echo "$wfw + $wf" | bc); wfn=$((wfn + wn))
    count=$((count + 1)); case $d in none | *only*) same=$((same + 1)) ;; esac
  done
done
npf=$(echo "$nfw * 1000 / $nfn" | bc -l); wpf=$(echo "$wfw * 1000 / $wfn" | bc -l)
printf 'all runs: native %.2f s (%.3f ms a frame), wasm %.2f s (%.3f ms a frame)\n' "$nt" "$npf" "$wt" "$wpf"
printf 'ratio wasm/native: %.2fx a frame over all frames, %.2fx the mean of the games (geometric), %.2fx whole processes (start-up and loading too)\n' \
  "$(echo "$wpf / $npf" | bc -l)" "$(echo "e($logsum / $count)" | bc -l)" "$(echo "$wt / $nt" | bc -l)"
# The two builds' games part after a while (their maths libraries round differently), so the
# per-frame ratio, over games of the same levels, is the fair one.
printf 'the same events on both: %d of %d games\n' "$same" "$count"

raw=0 gz=0
printf 'page download (%s)\n' "$site"
for f in index.html crownland.js crownland.wasm crownland.data; do
  r=$(stat -c %s "$site/$f"); g=$(gzip -9 -c "$site/$f" | wc -c)
  raw=$((raw + r)); gz=$((gz + g))
  printf '  %-16s %9d bytes, %9d gzip\n' "$f" "$r" "$g"
done
printf '  %-16s %9d bytes, %9d gzip (%.2f MB; %.1f s at 10 Mbit/s)\n' total "$raw" "$gz" \
  "$(echo "$gz / 1000000" | bc -l)" "$(echo "$gz * 8 / 10000000" | bc -l)"
node scripts/web/browser-test.mjs "$site" build/web/bench --first-frame
