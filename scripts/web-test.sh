#!/usr/bin/env bash
# Tests the page in Debian's Chromium: serves build/web on 127.0.0.1 with the cross-origin
# isolation headers and drives it headless with puppeteer-core (from the npm registry, pointed at
# /usr/bin/chromium; no browser is downloaded). Needs `make web` first and the native build given
# (default build/release), whose picture of the same look, seed and size the page is compared with.
# WEB_SHOTS=DIR keeps the pictures, at a phone's 412x915 CSS pixels and DPR 2.625.
set -euo pipefail
cd "$(dirname "$0")/.."
NATIVE=${1:-build/release}
NODE_DIR=build/web-test-node
if [ ! -f build/web/index.html ]; then
  echo "web-test: no page in build/web (make web first)" >&2
  exit 1
fi
mkdir -p "$NODE_DIR"
cp web/test/package.json web/test/*.mjs "$NODE_DIR/"
if [ ! -d "$NODE_DIR/node_modules/puppeteer-core" ]; then
  (cd "$NODE_DIR" && PUPPETEER_SKIP_DOWNLOAD=1 npm install --no-audit --no-fund --loglevel=error)
fi

WORK=$(mktemp -d)
SERVER_PID=""
cleanup() {
  if [ -n "$SERVER_PID" ]; then kill "$SERVER_PID" 2>/dev/null || true; fi
  rm -rf "$WORK"
}
trap cleanup EXIT

# The native picture: the same look and seed at the page's size in pixels, after ten seconds.
SIZE=412x915
if [ -n "${WEB_SHOTS:-}" ]; then SIZE=1082x2402; fi  # DPR 2.625
"$NATIVE/app/slosh" --headless --seed 7 --content Water --size $SIZE --frames 600 \
  --data-dir "$WORK/data" --screenshot "$WORK/native.png" >/dev/null 2>&1

python3 web/serve.py build/web 0 > "$WORK/url" &
SERVER_PID=$!
for _ in $(seq 50); do [ -s "$WORK/url" ] && break; sleep 0.1; done
URL=$(head -1 "$WORK/url")
if [ -n "${WEB_SHOTS:-}" ]; then mkdir -p "$WEB_SHOTS"; fi
node "$NODE_DIR/web_test.mjs" "$URL" "$WORK/native.png" ${WEB_SHOTS:+"$(realpath "$WEB_SHOTS")"}
