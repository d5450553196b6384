#!/usr/bin/env bash
# Pictures of every menu page at the phone and tablet sizes, in two languages, and one contact
# sheet of them (needs ImageMagick's montage for the sheet). Usage:
#   scripts/menu-sheet.sh [BUILD_DIR] [OUT_DIR]
set -euo pipefail
build=${1:-build/release}
out=${2:-$build/menu-sheet}
bin="$build/app/slosh"
mkdir -p "$out"
shots=()
for dev in "phone-hd" "phone" "phone@3" "tablet"; do
  name=${dev%@*}
  orient=1
  [[ $dev == *@3 ]] && orient=3
  for lang in English Japanese; do
    for menu in main looks settings debug; do
      file="$out/${name}_o${orient}_${lang}_${menu}.png"
      args=(--headless --frames 60 --particles 8192 --device "$name" --orientation "$orient" --lang "$lang"
            --debug --data-dir "$out/data" --screenshot "$file")
      [[ $menu != main ]] && args+=(--menu "$menu")
      "$bin" "${args[@]}" >/dev/null 2>&1 || echo "failed: $file" >&2
      shots+=("$file")
    done
  done
done
if command -v montage >/dev/null; then
  montage "${shots[@]}" -resize 360x360 -tile 8x -geometry +6+6 -background '#202020' "$out/sheet.png"
  echo "sheet: $out/sheet.png"
fi
