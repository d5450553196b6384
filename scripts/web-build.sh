#!/usr/bin/env bash
# Builds the page into build/web: index.html, the program (slosh.js, slosh.wasm), its packed files
# (slosh-files.data with its loader), the manifest, icons and the service worker. Needs
# scripts/install-deps.sh web first and the native build given (default build/release), whose
# generated assets (matcaps, sounds) the page packs: the generators run natively.
#
# The packed files: shaders, the app's assets, the native build's generated assets with every
# sound re-encoded as IMA ADPCM (a quarter of the bytes; libsndfile reads it without extra
# libraries), and the default font's faces cut down to the characters the shipped texts use.
set -euo pipefail
cd "$(dirname "$0")/.."
NATIVE=${1:-build/release}
JOBS=${JOBS:-$(nproc)}
OUT=build/web
STAGE=build/web-stage
export NODE_PATH=/usr/share/nodejs EM_CACHE=$PWD/build/web-deps/em-cache

cmake --preset web >/dev/null
cmake --build build/web-cmake -j "$JOBS" --target slosh
if [ ! -d "$NATIVE/generated/assets/sounds" ]; then
  echo "web-build: no generated assets in $NATIVE (build it first)" >&2
  exit 1
fi

rm -rf "$STAGE" && mkdir -p "$STAGE/shaders" "$STAGE/generated" "$STAGE/fonts" "$OUT"
cp -r shaders/glsl "$STAGE/shaders/glsl"
cp -r assets "$STAGE/assets"
cp -r "$NATIVE/generated/assets" "$STAGE/generated/assets"
for w in "$STAGE"/generated/assets/sounds/*.wav; do
  sox -q "$w" -e ima-adpcm "$w.adpcm.wav" && mv "$w.adpcm.wav" "$w"
done

# Every character a shipped text can show, plus printable ASCII for numbers and names typed in.
/usr/bin/python3 - "$STAGE/fonts/chars.txt" <<'PY'
import glob, sys
chars = set(chr(c) for c in range(0x20, 0x7F))
for path in ["assets/Localization.csv"] + glob.glob("assets/**/*.json", recursive=True):
    chars.update(open(path, encoding="utf-8").read())
chars.update("…·•×–—‘’“”「」『』（）、。！？：；〜ー・")
open(sys.argv[1], "w", encoding="utf-8").write("".join(sorted(c for c in chars if c >= " ")))
PY
subset() {  # subset <font file> <face number> <output>
  /usr/bin/python3 -m fontTools.subset "$1" --font-number="$2" --text-file="$STAGE/fonts/chars.txt" \
    --layout-features='*' --no-hinting --output-file="$3"
}
subset /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf 0 "$STAGE/fonts/latin.ttf"
CJK=/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc
subset "$CJK" 0 "$STAGE/fonts/cjk-ja.otf"
subset "$CJK" 1 "$STAGE/fonts/cjk-ko.otf"
subset "$CJK" 2 "$STAGE/fonts/cjk-zh-cn.otf"
subset "$CJK" 3 "$STAGE/fonts/cjk-zh-tw.otf"
rm "$STAGE/fonts/chars.txt"

/usr/bin/python3 /usr/share/emscripten/tools/file_packager.py "$OUT/slosh-files.data" \
  --preload "$STAGE@/" --js-output="$OUT/slosh-files.js" --no-node >/dev/null
cp build/web-cmake/app/slosh.js build/web-cmake/app/slosh.wasm "$OUT/"
cp web/index.html web/serve.py web/manifest.webmanifest "$OUT/"

# The icons: a look rendered by the native program itself (headless, no buttons, a fresh data
# folder so no one's settings are read or written), square, at the two sizes installs ask for.
ICON_DIR=$(mktemp -d)
for side in 192 512; do
  "$NATIVE/app/slosh" --headless --hide-buttons --frames 150 --seed 3 --size ${side}x${side} --content Sapphire \
    --data-dir "$ICON_DIR/data" --screenshot "$ICON_DIR/icon-$side.png" >/dev/null 2>&1
  # A palette of 256 colours keeps a look's sparkle at a quarter of the bytes.
  convert "$ICON_DIR/icon-$side.png" -colors 256 "PNG8:$OUT/icon-$side.png"
done
rm -rf "$ICON_DIR"

# The service worker caches exactly this build's files, under a name that changes with them.
files=$(cd "$OUT" && ls index.html manifest.webmanifest icon-*.png slosh.js slosh.wasm slosh-files.js slosh-files.data)
build_id=$(cd "$OUT" && cat $files | sha256sum | cut -c1-16)
list=$(printf '"./"'; for f in $files; do printf ', "./%s"' "$f"; done)
sed -e "s|@BUILD@|$build_id|" -e "s|@FILES@|[$list]|" web/sw.js > "$OUT/sw.js"
echo "web-build: $(du -sb "$OUT" | cut -f1) bytes in $OUT"
