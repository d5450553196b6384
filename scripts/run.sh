#!/usr/bin/env bash
# make run: a window where there is a display, otherwise a short headless run.
set -euo pipefail
build=$1; shift || true
bin="$build/app/slosh"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "$bin" "$@"
fi
out="$build/run-record"
rm -rf "$out"; mkdir -p "$out"
echo "No display found: recording 5 seconds headless (300 frames at 540x1200, with sound)."
"$bin" --headless --frames 300 --size 540x1200 --stats --record "$out/run.mp4" --screenshot "$out/last.png" "$@"
echo "The run is in $out/run.mp4 (and its last frame in last.png)"
