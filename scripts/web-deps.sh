#!/usr/bin/env bash
# The browser build's libraries: Debian's emscripten, and the C libraries the app links built
# from Debian's own source packages with it, into build/web-deps/prefix. Each library is built
# once; a stamp file per library and version keeps a second run quick. Nothing comes from
# anywhere but Debian's archive.
#
# SDL2 is left out (the web platform layer talks to the browser directly), and so is libcurl
# (requests go through the browser's fetch). OpenSSL contributes libcrypto only.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
DEPS=$ROOT/build/web-deps
PREFIX=$DEPS/prefix
JOBS=${JOBS:-$(nproc)}
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive

PACKAGES=(
  emscripten
  dpkg-dev
  tcl
  python3-fonttools
)
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

# Source packages need deb-src entries; a machine set up without them gets a list of its own
# that mirrors its binary sources.
sources_file=/etc/apt/sources.list.d/slosh-web-src.sources
need_update=0
if ! grep -rqs "deb-src" /etc/apt/sources.list /etc/apt/sources.list.d/; then
  tmp=$(mktemp)
  awk '/^Types:/ { print "Types: deb-src"; next } { print }' /etc/apt/sources.list.d/debian.sources > "$tmp"
  $SUDO install -m 644 "$tmp" "$sources_file"
  rm -f "$tmp"
  need_update=1
fi
if [ ${#missing[@]} -gt 0 ] || [ $need_update -eq 1 ]; then
  $SUDO apt-get update -qq
fi
if [ ${#missing[@]} -gt 0 ]; then
  echo "web-deps: installing ${missing[*]}"
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# emscripten's JS tools resolve their modules from Debian's node folder.
export NODE_PATH=/usr/share/nodejs
# The cache of emscripten's prebuilt system libraries lives with the build, not in /usr.
export EM_CACHE=$DEPS/em-cache
mkdir -p "$PREFIX/lib" "$PREFIX/include" "$DEPS/src"
if [ ! -d "$EM_CACHE" ]; then cp -r /usr/share/emscripten/cache "$EM_CACHE"; fi
CFLAGS_WEB="-O2"

# fetch <source package>: unpacks it once into $DEPS/src and prints its folder.
fetch() {
  local pkg=$1 ver dir
  ver=$(apt-cache showsrc "$pkg" | awk '/^Version:/ { print $2; exit }')
  dir=$DEPS/src/$pkg-$ver
  if [ ! -d "$dir" ]; then
    local tmp=$DEPS/src/tmp-$pkg
    rm -rf "$tmp" && mkdir -p "$tmp"
    (cd "$tmp" && apt-get source -qq "$pkg" >/dev/null 2>&1)
    mv "$(find "$tmp" -mindepth 1 -maxdepth 1 -type d | head -1)" "$dir"
    rm -rf "$tmp"
  fi
  echo "$dir"
}

# built <name> <version>: true when the stamp of that build exists.
built() { [ -f "$PREFIX/.stamp-$1-$2" ]; }
stamp() { touch "$PREFIX/.stamp-$1-$2"; }

build_sqlite() {
  local src ver
  src=$(fetch sqlite3)
  ver=$(basename "$src")
  built sqlite "$ver" && return 0
  echo "web-deps: sqlite ($ver)"
  local b=$DEPS/build-sqlite
  rm -rf "$b" && mkdir -p "$b"
  # The amalgamation is made by the source tree's own configure + make (it needs tclsh).
  (cd "$b" && "$src/configure" --disable-tcl >/dev/null && make -s sqlite3.c >/dev/null)
  # No threads in the page; no WAL (browser storage has no shared memory); no extension loading.
  emcc $CFLAGS_WEB -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_OMIT_WAL \
    -DSQLITE_DEFAULT_MEMSTATUS=0 -c "$b/sqlite3.c" -o "$b/sqlite3.o"
  emar rcs "$PREFIX/lib/libsqlite3.a" "$b/sqlite3.o"
  cp "$b/sqlite3.h" "$PREFIX/include/"
  stamp sqlite "$ver"
}

build_freetype() {
  local src ver
  src=$(fetch freetype)
  ver=$(basename "$src")
  built freetype "$ver" && return 0
  echo "web-deps: freetype ($ver)"
  local b=$DEPS/build-freetype
  rm -rf "$b"
  emcmake cmake -S "$src" -B "$b" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$PREFIX" \
    -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON \
    -DFT_DISABLE_BROTLI=ON >/dev/null
  cmake --build "$b" -j "$JOBS" >/dev/null
  cmake --install "$b" >/dev/null
  stamp freetype "$ver"
}

build_libsndfile() {
  local src ver
  src=$(fetch libsndfile)
  ver=$(basename "$src")
  built sndfile "$ver" && return 0
  echo "web-deps: libsndfile ($ver)"
  local b=$DEPS/build-sndfile
  rm -rf "$b"
  # WAV and its kin only: the app's sounds are WAV files it makes itself.
  emcmake cmake -S "$src" -B "$b" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$PREFIX" \
    -DBUILD_SHARED_LIBS=OFF -DBUILD_PROGRAMS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_TESTING=OFF \
    -DENABLE_EXTERNAL_LIBS=OFF -DENABLE_MPEG=OFF -DENABLE_CPACK=OFF -DBUILD_REGTEST=OFF \
    -DINSTALL_PKGCONFIG_MODULE=ON -DCMAKE_DISABLE_FIND_PACKAGE_ALSA=ON -DCMAKE_DISABLE_FIND_PACKAGE_Sqlite3=ON \
    -DCMAKE_DISABLE_FIND_PACKAGE_Speex=ON >/dev/null
  cmake --build "$b" -j "$JOBS" >/dev/null
  cmake --install "$b" >/dev/null
  stamp sndfile "$ver"
}

build_harfbuzz() {
  local src ver
  src=$(fetch harfbuzz)
  ver=$(basename "$src")
  built harfbuzz "$ver" && return 0
  echo "web-deps: harfbuzz ($ver)"
  local b=$DEPS/build-harfbuzz
  rm -rf "$b"
  emcmake cmake -S "$src" -B "$b" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$PREFIX" \
    -DHB_HAVE_FREETYPE=ON -DFREETYPE_INCLUDE_DIRS="$PREFIX/include/freetype2" \
    -DFREETYPE_LIBRARY="$PREFIX/lib/libfreetype.a" -DHB_HAVE_GLIB=OFF -DHB_HAVE_ICU=OFF \
    -DHB_BUILD_SUBSET=OFF -DHB_BUILD_UTILS=OFF -DCMAKE_CXX_FLAGS="-DHB_NO_MT" >/dev/null
  cmake --build "$b" -j "$JOBS" >/dev/null
  cmake --install "$b" >/dev/null
  stamp harfbuzz "$ver"
}

build_libebur128() {
  local src ver
  src=$(fetch libebur128)
  ver=$(basename "$src")
  built ebur128 "$ver" && return 0
  echo "web-deps: libebur128 ($ver)"
  local b=$DEPS/build-ebur128
  rm -rf "$b"
  emcmake cmake -S "$src" -B "$b" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$PREFIX" \
    -DBUILD_SHARED_LIBS=OFF -DENABLE_INTERNAL_QUEUE_H=ON >/dev/null
  cmake --build "$b" -j "$JOBS" >/dev/null
  cmake --install "$b" >/dev/null
  stamp ebur128 "$ver"
}

build_libcrypto() {
  local src ver
  src=$(fetch openssl)
  ver=$(basename "$src")
  built crypto "$ver" && return 0
  echo "web-deps: libcrypto ($ver)"
  local b=$DEPS/build-openssl
  rm -rf "$b" && cp -r "$src" "$b"
  # Plain C, no threads, no sockets, no engines or modules to load: the app needs AES, SHA-1
  # HMAC key derivation, random bytes (the browser's, through getentropy) and base64.
  (cd "$b" && emconfigure ./Configure linux-generic32 no-asm no-threads no-shared no-dso no-engine \
    no-sock no-tests no-module no-async no-ui-console no-afalgeng no-secure-memory \
    --prefix="$PREFIX" --libdir=lib >/dev/null &&
    emmake make -s -j "$JOBS" build_libs CC=emcc AR=emar RANLIB=emranlib >/dev/null 2>&1 &&
    emmake make -s install_dev CC=emcc AR=emar RANLIB=emranlib >/dev/null 2>&1)
  stamp crypto "$ver"
}

# Debian's header-only libraries, each linked into a folder of its own so the browser build can
# see them without the rest of the host's /usr/include.
link_headers() {
  local h=$PREFIX/headers
  mkdir -p "$h"
  for d in fmt nlohmann glm CLI stb; do ln -sfn "/usr/include/$d" "$h/$d"; done
}

link_headers
build_sqlite
build_freetype
build_harfbuzz
build_libsndfile
build_libebur128
build_libcrypto
echo "web-deps: ready in $PREFIX"
