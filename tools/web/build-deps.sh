#!/usr/bin/env bash
# Builds the web build's C/C++ libraries from Debian's source packages with the installed
# emscripten, once per package version and toolchain. Each library is a prefix of its own:
#   ~/.cache/pelko-web/<toolchain>/<package>-<version>/{include,lib}
# A warm cache builds nothing. Writes the CMake settings that find them to the file named by
# the first argument (default: stdout). Needs a deb-src entry (./pelko.sh web adds it), not root.
#
# Emscripten's ports download from outside, so none is used; what a library would vendor is
# turned off. SDL2_image reads PNGs through its own stb_image and writes them through its own
# miniz, so neither libpng nor zlib is needed; SDL2_ttf renders Georgian without HarfBuzz (the
# script needs no complex shaping); SDL2_mixer carries no codec (every sound is synthesised).
set -euo pipefail

out="${1:-/dev/stdout}"
jobs="${PELKO_WEB_JOBS:-6}"
toolchain="emscripten-$(emcc --version | sed -n '1s/.* \([0-9][0-9.]*\) .*/\1/p')"
cache="${PELKO_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/pelko-web}/$toolchain"
mkdir -p "$cache"

log() { echo "build-deps: $*" >&2; }

# The candidate version of a source package (what `apt-get source` fetches).
source_version() {
  local v
  v="$(apt-cache showsrc "$1" 2>/dev/null | awk '/^Version:/ {print $2}' | sort -V | tail -1)"
  if [ -z "$v" ]; then
    log "no source package '$1': is a deb-src entry configured (apt-get update)?"
    exit 1
  fi
  # Epochs ("1:") make poor folder names.
  echo "${v#*:}"
}

# Fetches and unpacks a source package in a scratch folder; prints the unpacked tree.
fetch_source() {
  local pkg="$1" work="$2"
  mkdir -p "$work"
  (cd "$work" && apt-get source -qq --only-source "$pkg" >/dev/null 2>"$work/apt.log") || {
    cat "$work/apt.log" >&2
    exit 1
  }
  find "$work" -mindepth 1 -maxdepth 1 -type d | head -1
}

prefixes=()

# build_pkg PACKAGE FUNCTION: runs FUNCTION SRC PREFIX unless the prefix is already complete.
build_pkg() {
  local pkg="$1" fn="$2" version prefix work src
  version="$(source_version "$pkg")"
  prefix="$cache/$pkg-$version"
  prefixes+=("$prefix")
  [ -f "$prefix/.complete" ] && return 0
  log "building $pkg $version into $prefix"
  rm -rf "$prefix"
  work="$(mktemp -d "$cache/.work-$pkg.XXXXXX")"
  src="$(fetch_source "$pkg" "$work")"
  local start=$SECONDS
  if ! "$fn" "$src" "$prefix" >"$work/build.log" 2>&1; then
    tail -40 "$work/build.log" >&2
    log "$pkg failed; the whole log is $work/build.log"
    exit 1
  fi
  touch "$prefix/.complete"
  rm -rf "$work"
  log "$pkg done in $((SECONDS - start)) s"
}

# The prefixes built so far, as a CMake list (each library finds the ones it depends on).
roots() {
  local IFS=';'
  echo "${prefixes[*]}"
}

cmake_pkg() {
  local src="$1" prefix="$2"
  shift 2
  emcmake cmake -S "$src" -B "$src/_build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_FIND_ROOT_PATH="$(roots)" \
    -DCMAKE_PREFIX_PATH="$(roots)" -DBUILD_SHARED_LIBS=OFF "$@"
  cmake --build "$src/_build" -j"$jobs"
  cmake --install "$src/_build"
}

build_sdl2() {
  cmake_pkg "$1" "$2" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF
}

build_freetype() {
  cmake_pkg "$1" "$2" -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_ZLIB=ON \
    -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_BROTLI=ON
}

build_sdl2_ttf() {
  cmake_pkg "$1" "$2" -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_SAMPLES=OFF
}

build_sdl2_image() {
  cmake_pkg "$1" "$2" -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_DEPS_SHARED=OFF \
    -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_PNG_SAVE=ON -DSDL2IMAGE_SVG=ON \
    -DSDL2IMAGE_JPG=OFF -DSDL2IMAGE_JPG_SAVE=OFF -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JXL=OFF \
    -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_GIF=OFF -DSDL2IMAGE_LBM=OFF \
    -DSDL2IMAGE_PCX=OFF -DSDL2IMAGE_PNM=OFF -DSDL2IMAGE_QOI=OFF -DSDL2IMAGE_TGA=OFF \
    -DSDL2IMAGE_XCF=OFF -DSDL2IMAGE_XPM=OFF -DSDL2IMAGE_XV=OFF -DSDL2IMAGE_BMP=ON
}

build_sdl2_mixer() {
  cmake_pkg "$1" "$2" -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_DEPS_SHARED=OFF \
    -DSDL2MIXER_CMD=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MP3=OFF \
    -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS=OFF -DSDL2MIXER_WAVE=ON
}

build_box2d() {
  cmake_pkg "$1" "$2" -DBOX2D_BUILD_TESTBED=OFF -DBOX2D_BUILD_UNIT_TESTS=OFF \
    -DBOX2D_BUILD_DOCS=OFF
}

# SQLite's amalgamation is generated from its tree by host tools (tclsh and a host compiler),
# then compiled alone with emcc. One thread: the browser build has no others.
build_sqlite3() {
  local src="$1" prefix="$2"
  mkdir -p "$src/_host"
  (cd "$src/_host" && CC=cc ../configure --disable-tcl >/dev/null && make -j"$jobs" sqlite3.c)
  mkdir -p "$prefix/include" "$prefix/lib"
  emcc -O2 -c "$src/_host/sqlite3.c" -o "$src/_host/sqlite3.o" -DSQLITE_THREADSAFE=0 \
    -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_DEFAULT_MEMSTATUS=0 -DSQLITE_DQS=0
  emar rcs "$prefix/lib/libsqlite3.a" "$src/_host/sqlite3.o"
  cp "$src/_host/sqlite3.h" "$src/_host/sqlite3ext.h" "$prefix/include/"
}

# Header-only libraries come from the system's own packages (not /usr/include as a whole:
# glibc's headers there break the build).
build_headers() {
  local prefix="$cache/headers-$(dpkg-query -W -f='${Version}' nlohmann-json3-dev)-$(dpkg-query -W -f='${Version}' libglm-dev)"
  prefixes+=("$prefix")
  [ -f "$prefix/.complete" ] && return 0
  rm -rf "$prefix"
  mkdir -p "$prefix/include"
  cp -r /usr/include/nlohmann /usr/include/glm "$prefix/include/"
  touch "$prefix/.complete"
}

command -v emcc >/dev/null || { log "emcc not found: install emscripten"; exit 1; }
build_headers
build_pkg libsdl2 build_sdl2
build_pkg freetype build_freetype
build_pkg libsdl2-ttf build_sdl2_ttf
build_pkg libsdl2-image build_sdl2_image
build_pkg libsdl2-mixer build_sdl2_mixer
build_pkg box2d build_box2d
build_pkg sqlite3 build_sqlite3

{
  echo "# Written by tools/web/build-deps.sh: the web build's libraries ($toolchain)."
  echo "set(PELKO_WEB_DEPS \"$(roots)\" CACHE STRING \"\" FORCE)"
} >"$out"
