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
