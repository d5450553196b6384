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
echo "No display found: recording 3 seconds headless (180 frames at 540x1200)."
"$bin" --headless --frames 180 --size 540x1200 --stats --record "$out" --screenshot "$out/last.png" "$@"
echo "Pictures of the run are in $out (frame_00001.png ... and last.png)"
