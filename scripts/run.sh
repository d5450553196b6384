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
echo "No display found: running headless for 4 seconds (240 frames)."
if "$bin" --help 2>/dev/null | grep -q -- '--record'; then
  "$bin" --headless --frames 240 --stats --record "$out" "$@"
  echo "Pictures of the run are in $out"
else
  "$bin" --headless --frames 240 "$@"
fi
