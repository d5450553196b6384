#!/usr/bin/env bash
# Window smoke check: runs slosh in a real window on a private X server and checks what a person
# at the screen would see. A developer tool, not part of `make test` (CI has no display).
#
# Checks:
#   - the window opens phone-shaped and portrait, fitted to the display, and shows the fluid;
#   - a mouse drag stirs the fluid (far more change than while the mouse only hovers);
#   - F12 writes a PNG of the window's size into the working folder;
#   - SIGINT quits with status 0 and the preferences record is saved;
#   - --size gives that window (shrunk to fit when too large), --fullscreen fills the display;
#   - a size the user gives the window is the next run's, and a --size run does not store one;
#   - F11 makes the window full screen and back; F9 twice writes a clip ffprobe can read;
#   - --screensaver fills the display, ignores a small nudge of the mouse and quits on a key;
#   - --root draws into the root window;
#   - an unreachable display fails at once with status 1 instead of running unseen.
# Pictures are kept in $OUT for a look (before/idle/after drag, the F12 shot, diffs).
#
# Needs: Xvfb, xdotool, imagemagick (import, compare, convert), x11-utils, ffmpeg (ffprobe).
#   apt-get install xvfb xdotool imagemagick x11-utils ffmpeg
# Usage: scripts/window-smoke.sh [BUILD_DIR]        (default build/release)
#   OUT=/tmp/slosh-window-smoke   where the pictures go
#   SMOKE_DISPLAY=:99             the X display number to start Xvfb on
set -euo pipefail

build=${1:-build/release}
bin=$(realpath "$build/app/slosh")
out=${OUT:-/tmp/slosh-window-smoke}
disp=${SMOKE_DISPLAY:-:99}
screen_w=1280 screen_h=1024
fails=0

for tool in Xvfb xdotool import compare convert identify ffprobe; do
  command -v "$tool" >/dev/null || { echo "window-smoke: $tool is missing" >&2; exit 2; }
done
[ -x "$bin" ] || { echo "window-smoke: no program at $bin (build first)" >&2; exit 2; }

rm -rf "$out"; mkdir -p "$out"
Xvfb "$disp" -screen 0 "${screen_w}x${screen_h}x24" -nolisten tcp >"$out/xvfb.log" 2>&1 &
xvfb_pid=$!
app_pid=
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  kill "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT
export DISPLAY=$disp
for _ in $(seq 50); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done
kill -0 "$xvfb_pid" 2>/dev/null || { echo "window-smoke: Xvfb did not start on $disp (taken?)" >&2; exit 2; }

pass() { echo "ok   $*"; }
fail() { echo "FAIL $*"; fails=$((fails + 1)); }

# Starts slosh (extra arguments appended) in $out, waits for its window; sets app_pid and wid.
start() {
  (cd "$out" && exec "$bin" --data-dir "${start_data:-$out/data}" --particles 4096 "$@" >>"$out/slosh.log" 2>&1) &
  app_pid=$!
  wid=
  for _ in $(seq 100); do
    wid=$(xdotool search --name '^Slosh$' 2>/dev/null | head -1 || true)
    [ -n "$wid" ] && break
    sleep 0.2
  done
  [ -n "$wid" ] || { fail "no window appeared ($*)"; return 1; }
  sleep 4  # loading scene and the first frames of the fluid
}
# Stops slosh with SIGINT and returns its exit status.
stop() {
  kill -INT "$app_pid"
  local rc=0
  wait "$app_pid" || rc=$?
  app_pid=
  return $rc
}
geometry() { xdotool getwindowgeometry "$wid" | sed -n 's/.*Geometry: //p'; }
shot() { import -window "$wid" "$out/$1.png"; }
# Pixels whose neighbourhood changed between two pictures. The blur hides the shimmer of single
# particles, so what counts is fluid that moved.
changed() {
  convert "$out/$1.png" -colorspace gray -blur 0x6 "$out/.a.png"
  convert "$out/$2.png" -colorspace gray -blur 0x6 "$out/.b.png"
  compare -metric AE -fuzz 5% "$out/.a.png" "$out/.b.png" null: 2>&1 | cut -d' ' -f1 || true
}

# --- The default window --------------------------------------------------------------------
if start; then
  geo=$(geometry); w=${geo%x*}; h=${geo#*x}
  if [ "$h" -gt "$w" ] && [ "$h" -le "$screen_h" ] && [ $((h * 9)) -ge $((w * 19)) ]; then
    pass "phone-shaped portrait window $geo on a ${screen_w}x${screen_h} display"
  else
    fail "window is $geo"
  fi
  shot before
  mean=$(convert "$out/before.png" -colorspace gray -format '%[fx:mean]' info:)
  awk "BEGIN{exit !($mean > 0.03)}" && pass "the fluid shows (mean grey $mean)" || fail "window is nearly black ($mean)"

  # The same path twice: hovering (the fluid left alone), then dragging with the button down.
  wiggle() {
    for i in $(seq 1 15); do
      xdotool mousemove --window "$wid" $((w / 4 + (i % 2) * w / 8)) $((h / 4 + i * h / 30)); sleep 0.1
    done
  }
  xdotool mousemove --window "$wid" $((w / 4)) $((h / 4)); wiggle; shot idle
  xdotool mousemove --window "$wid" $((w / 4)) $((h / 4)) mousedown 1; wiggle; xdotool mouseup 1
  shot after
  still=$(changed before idle); stirred=$(changed idle after)
  convert "$out/idle.png" "$out/after.png" -compose difference -composite -auto-level "$out/diff_drag.png"
  if [ "$stirred" -gt $((still * 2 + 500)) ]; then
    pass "a drag stirs the fluid ($stirred pixels moved, $still while hovering)"
  else
    fail "a drag moved $stirred pixels, $still while hovering"
  fi

  xdotool key --window "$wid" F12; sleep 1.5
  f12=$(ls "$out"/slosh_shot_*.png 2>/dev/null | head -1 || true)
  if [ -n "$f12" ] && [ "$(identify -format '%wx%h' "$f12")" = "$geo" ]; then
    pass "F12 saved $(basename "$f12") ($geo)"
  else
    fail "F12 saved no picture of the window's size (${f12:-none})"
  fi

  if stop; then pass "SIGINT quits with status 0"; else fail "SIGINT: exit status $?"; fi
  if "$bin" --data-dir "$out/data" --dump-prefs 2>/dev/null | grep -q '"LchCnt":1'; then
    pass "the preferences were saved"
  else
    fail "no preferences record after quitting"
  fi
fi

# --- Sizes ---------------------------------------------------------------------------------
check_size() {
  local want=$1; shift
  if start "$@"; then
    local geo; geo=$(geometry)
    [ "$geo" = "$want" ] && pass "$* gives a $geo window" || fail "$* gives $geo, expected $want"
    local name="size $*"; shot "${name//[^a-z0-9]/_}"
    stop || fail "$*: exit status $?"
  fi
}
check_size 300x600 --size 300x600
check_size 424x942 --size 1080x2400
check_size "${screen_w}x${screen_h}" --fullscreen

# --- The window's size is kept across restarts --------------------------------------------------
# A size the user gives the window is the next run's; --size wins for its run and, left alone,
# stores nothing.
start_data="$out/kept-data"
if start; then
  xdotool windowsize "$wid" 500 820; sleep 2
  stop || fail "after a resize: exit status $?"
  if start; then
    geo=$(geometry)
    [ "$geo" = 500x820 ] && pass "a resized window (500x820) opens at that size next time" \
      || fail "after a resize to 500x820 the next window is $geo"
    stop || true
  fi
  if start --size 360x640; then
    geo=$(geometry)
    [ "$geo" = 360x640 ] && pass "--size wins over the kept size ($geo)" || fail "--size 360x640 gave $geo"
    stop || true
  fi
  if start; then
    geo=$(geometry)
    [ "$geo" = 500x820 ] && pass "a --size run left alone keeps the kept size" \
      || fail "after a --size run the window is $geo, expected 500x820"
    stop || true
  fi
fi
start_data=

# --- Full screen, clips, screensaver, root window -----------------------------------------------
export XDG_PICTURES_DIR="$out/pics"
if start; then
  before=$(geometry)
  xdotool key --window "$wid" F11; sleep 2
  full=$(geometry)
  xdotool key --window "$wid" F11; sleep 2
  back=$(geometry)
  if [ "$full" = "${screen_w}x${screen_h}" ] && [ "$back" = "$before" ]; then
    pass "F11 goes full screen ($full) and back ($back)"
  else
    fail "F11: $before -> $full -> $back"
  fi
  xdotool key --window "$wid" F9; sleep 3; xdotool key --window "$wid" F9; sleep 2
  clip=$(ls "$out"/pics/slosh_*.mp4 2>/dev/null | head -1 || true)
  frames=$( [ -n "$clip" ] && ffprobe -v error -count_frames -select_streams v:0 \
    -show_entries stream=nb_read_frames -of csv=p=0 "$clip" 2>/dev/null || echo 0)
  streams=$( [ -n "$clip" ] && ffprobe -v error -show_entries stream=codec_name -of csv=p=0 "$clip" | tr '\n' ' ')
  if [ "${frames:-0}" -gt 30 ]; then
    pass "F9 twice wrote $(basename "$clip") ($frames frames; $streams)"
  else
    fail "F9 twice wrote no playable clip (${clip:-none}, ${frames:-0} frames)"
  fi
  stop || fail "after F9/F11: exit status $?"
fi
xdotool mousemove 600 500
if start --screensaver; then
  geo=$(geometry)
  [ "$geo" = "${screen_w}x${screen_h}" ] && pass "--screensaver fills the display" || fail "--screensaver window is $geo"
  xdotool mousemove 603 502; sleep 0.5; xdotool mousemove 598 499; sleep 1
  if kill -0 "$app_pid" 2>/dev/null; then pass "--screensaver stays on a nudge of the mouse"; else fail "--screensaver quit on a nudge"; fi
  xdotool key --window "$wid" a 2>/dev/null || true
  rc=0; for _ in $(seq 50); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.2; done
  if kill -0 "$app_pid" 2>/dev/null; then
    fail "--screensaver did not quit on a key"; stop || true
  else
    wait "$app_pid" || rc=$?; app_pid=
    [ "$rc" = 0 ] && pass "--screensaver quits on a key (status 0)" || fail "--screensaver quit with status $rc"
  fi
fi
(cd "$out" && exec "$bin" --data-dir "$out/data" --particles 4096 --root >>"$out/slosh.log" 2>&1) &
app_pid=$!
sleep 6
import -window root "$out/root.png"
stop || true
mean=$(convert "$out/root.png" -colorspace gray -format '%[fx:mean]' info:)
awk "BEGIN{exit !($mean > 0.03)}" && pass "--root draws the fluid on the root window (mean grey $mean)" \
  || fail "--root left the root window dark ($mean)"

# --- No display ----------------------------------------------------------------------------
rc=0
DISPLAY=:987 timeout 60 "$bin" --data-dir "$out/data" --frames 100000 >"$out/nodisplay.log" 2>&1 || rc=$?
[ "$rc" = 1 ] && pass "an unreachable display fails with status 1" || fail "an unreachable display gave status $rc"

echo "pictures in $out"
[ "$fails" = 0 ] && echo "window smoke: all passed" || echo "window smoke: $fails failed"
exit $((fails > 0))
