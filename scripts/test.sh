#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer + UBSan and runs every test, then
# builds the browser page and plays it in headless Chromium (CROWNLAND_WEB_TEST=0 leaves that out).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
build=build/asan
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCROWNLAND_SANITIZE=ON
cmake --build "$build"
# The GCC 12 runtime can take a GL driver's dynamic TLS block for an old glibc header and
# crash the leak check's thread tracer at exit; skipping that interceptor avoids it.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" "$@"
# The browser build, played in headless Chromium: first frame, start, a claim, reload.
if [ "${CROWNLAND_WEB_TEST:-1}" != 0 ]; then
  scripts/web.sh --test
fi
