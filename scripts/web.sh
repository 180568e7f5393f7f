#!/usr/bin/env bash
# The browser build: installs what it needs, builds an optimised page into build/web/site and
# serves it on 127.0.0.1 (port as the argument, 8080 by default).
#   scripts/web.sh [PORT]      build and serve
#   scripts/web.sh --build     build only
#   scripts/web.sh --test      build, then play the page in headless Chromium (browser test)
# JOBS sets the compile jobs (default: the cores, at most 6).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
serve=1 port=8080 test=0
case "${1:-}" in
  --build) serve=0 ;;
  --test) serve=0 test=1 ;;
  "") ;;
  *) [[ $1 =~ ^[0-9]+$ ]] && [ "$1" -ge 1 ] && [ "$1" -le 65535 ] || { echo "usage: scripts/web.sh [PORT | --build | --test]" >&2; exit 2; }
     port=$1 ;;
esac
export WEB=${WEB:-$root/build/web}
export JOBS=${JOBS:-$(( $(nproc) < 6 ? $(nproc) : 6 ))}

# Debian packages: the desktop build's (their versions pin the libraries built below), the
# compiler, a browser for the test, tclsh for SQLite's single-file source, dpkg-dev to unpack,
# npm for the optimiser's node module.
scripts/deps.sh
packages=(emscripten chromium tcl dpkg-dev python3)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# Debian's node comes without npm (some other node builds carry their own).
command -v npm >/dev/null || missing+=(npm)
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo=""; [ "$(id -u)" -ne 0 ] && sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# Emscripten's optimiser wants the acorn module at -O2 and above: kept in the build folder.
mkdir -p "$WEB/node"
if [ ! -f "$WEB/node/node_modules/acorn/package.json" ]; then
  (cd "$WEB/node" && npm install --no-save --no-audit --no-fund --silent acorn@8)
fi
export NODE_PATH=$WEB/node/node_modules

scripts/web/libs.sh

if [ ! -f "$WEB/game/build.ninja" ]; then
  emcmake cmake -S . -B "$WEB/game" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCROWNLAND_WEB_PREFIX="$WEB/deps/prefix" -DCROWNLAND_TESTS=OFF -DCROWNLAND_BENCH=OFF >/dev/null
fi
# The test needs only the page; the node build is for bench/web.sh.
targets=(); [ $test -eq 1 ] && targets=(--target crownland)
cmake --build "$WEB/game" -j "$JOBS" "${targets[@]}"

site=$WEB/site
mkdir -p "$site"
cp app/web/index.html "$site/"
cp "$WEB"/game/app/crownland.{js,wasm,data} "$site/"
echo "web: page in $site ($(du -sh "$site" | cut -f1), $(cat "$site"/* | gzip -9 | wc -c | awk '{printf "%.1f MB", $1/1e6}') compressed)"

if [ $test -eq 1 ]; then
  exec node scripts/web/browser-test.mjs "$site" "$WEB/test"
fi
if [ $serve -eq 1 ]; then
  echo "web: serving http://127.0.0.1:$port/ (Ctrl-C stops)"
  exec python3 -m http.server --bind 127.0.0.1 --directory "$site" "$port"
fi
