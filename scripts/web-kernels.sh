#!/usr/bin/env bash
# The CPU fluid kernels compiled to wasm (the browser build's) must give the same bits as the
# native build's baseline vector form: both run the shared fluid scene and print a digest of
# every particle per frame. Needs scripts/install-deps.sh web first; the native build given
# (default build/release) is configured already.
set -euo pipefail
cd "$(dirname "$0")/.."
NATIVE=${1:-build/release}
JOBS=${JOBS:-$(nproc)}
export NODE_PATH=/usr/share/nodejs EM_CACHE=$PWD/build/web-deps/em-cache
cmake --preset web >/dev/null
cmake --build build/web-cmake -j "$JOBS" --target fluid_digest
cmake --build "$NATIVE" -j "$JOBS" --target fluid_digest
# Node's own fetch would take the wasm file's path for a URL (emscripten 3.1.6 loads by fetch
# where it exists).
for run in "60 4096" "20 16384"; do
  read -r frames particles <<<"$run"
  if ! diff <("$NATIVE/bench/fluid_digest" "$frames" "$particles" --baseline) \
            <(node --no-experimental-fetch build/web-cmake/bench/fluid_digest.js "$frames" "$particles") >/dev/null; then
    echo "web-kernels: the wasm kernels differ from the native baseline form ($frames frames, $particles particles)" >&2
    exit 1
  fi
  echo "web-kernels: wasm gives the native baseline bits ($frames frames, $particles particles)"
done

# Speed beside the native build, in one run on one core: the median frame of each at 8192.
time_of() { "$@" 120 8192 --time 2>&1 >/dev/null | awk '/frame_ms_median/ { print $2 }'; }
base=$(time_of taskset -c 0 "$NATIVE/bench/fluid_digest" --baseline)
vec=$(time_of taskset -c 0 "$NATIVE/bench/fluid_digest")
wasm=$(time_of taskset -c 0 node --no-experimental-fetch build/web-cmake/bench/fluid_digest.js)
awk -v b="$base" -v v="$vec" -v w="$wasm" 'BEGIN { printf "web-kernels: a frame at 8192 particles, one core: native %.2f ms (baseline form %.2f ms), wasm under Node %.2f ms (%.2fx native, %.2fx baseline)\n", v, b, w, w / v, w / b }'
