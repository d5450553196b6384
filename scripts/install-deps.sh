#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the benchmarks need.
# Idempotent: packages already present are left alone, so a second run is quick.
# Arguments add the packages of an optional build: `clang` (the tree built with clang), `fuzz`
# (clang with libFuzzer, for `make fuzz`), `web` (emscripten, then scripts/web-deps.sh builds the
# browser build's libraries), `extras` (the tools some README commands use: Xvfb and xdotool for
# the window check, ImageMagick for contact sheets, SoX for spectrograms).
set -euo pipefail
WEB=0

PACKAGES=(
  build-essential cmake ninja-build pkg-config git
  libsdl2-dev libepoxy-dev libegl-dev libgl-dev libgles-dev libegl-mesa0 libgl1-mesa-dri libgbm1
  libglm-dev libfmt-dev nlohmann-json3-dev libssl-dev libcurl4-openssl-dev libsqlite3-dev
  libfreetype-dev fonts-dejavu-core fonts-droid-fallback fonts-noto-cjk libstb-dev libcli11-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev libcpp-httplib-dev
  libsndfile1-dev
  libavcodec-dev
  libavformat-dev
  libavfilter-dev
  libavutil-dev
  libswscale-dev
  zlib1g-dev
  libx11-dev
  debootstrap
  libebur128-dev
  libharfbuzz-dev
  libfontconfig-dev
  libicu-dev
  libunibreak-dev
)

for extra in "$@"; do
  case "$extra" in
    clang)
      PACKAGES+=(
        clang-14
      )
      ;;
    fuzz)
      PACKAGES+=(
        clang-14
        libclang-rt-14-dev
        libfuzzer-14-dev
      )
      ;;
    extras)
      PACKAGES+=(
        xvfb
        xdotool
        imagemagick
        sox
      )
      ;;
    web) WEB=1 ;;
    *) echo "install-deps: unknown build '$extra' (known: clang, fuzz, extras, web)" >&2; exit 2 ;;
  esac
done

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  if [ $WEB -eq 1 ]; then exec bash "$(dirname "$0")/web-deps.sh"; fi
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
if [ $WEB -eq 1 ]; then exec bash "$(dirname "$0")/web-deps.sh"; fi
