#!/usr/bin/env bash
# Pictures of the main screen and of every dialog in every shipped language, and one sheet of them.
#   scripts/language-shots.sh OUT [BUILD]     (needs imagemagick for the sheet)
set -euo pipefail
OUT=${1:?usage: language-shots.sh OUT [BUILD]}
BUILD=${2:-build/release}
mkdir -p "$OUT"
LANGS=(en ja zh-Hans zh-Hant ko es fr de pt)
SHOTS=(main Exit NoNet PlzUpdate Review)
for lang in "${LANGS[@]}"; do
  for shot in "${SHOTS[@]}"; do
    args=(--headless --frames 20 --lang "$lang" --data-dir "$OUT/data" --screenshot "$OUT/${lang}_${shot}.png")
    [ "$shot" != main ] && args+=(--dialog "$shot")
    "$BUILD/app/slosh" "${args[@]}"
  done
done
if command -v montage >/dev/null; then
  files=()
  for lang in "${LANGS[@]}"; do for shot in "${SHOTS[@]}"; do files+=("$OUT/${lang}_${shot}.png"); done; done
  montage "${files[@]}" -tile "${#SHOTS[@]}x${#LANGS[@]}" -geometry 216x480+2+2 "$OUT/sheet.png"
  echo "$OUT/sheet.png"
fi
