#!/usr/bin/env bash
# One entry point for players and developers: installs what is missing, builds, then plays or tests.
#   ./pelko.sh play [game arguments...]   build and open the game (the game alone: no tests)
#   ./pelko.sh test                       build and run every test
#   ./pelko.sh bench                      build and run the benchmarks
#   ./pelko.sh test-asan | test-tsan      the tests under ASan+UBSan, or under TSan
#   ./pelko.sh test-fuzz [RUNS]           build the fuzz targets (clang) and run each briefly
#   ./pelko.sh build [preset]             only build (presets: dev, release, bench, asan, tsan)
#   ./pelko.sh package                    build the release and a .deb of it (build/release)
#   ./pelko.sh web                        build the browser version into build/web (a static site)
#   ./pelko.sh serve-web [--port N]       build it if needed and serve it on 127.0.0.1
#   ./pelko.sh test-web                   the web build played in headless Chromium (build/web-test)
set -euo pipefail
cd "$(dirname "$0")"

PACKAGES=(
  build-essential cmake ninja-build pkg-config git
  libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev libsdl2-mixer-dev libx11-dev
  libbox2d-dev libglm-dev nlohmann-json3-dev libcurl4-openssl-dev libsqlite3-dev
  libcpp-httplib-dev
  redis-server redis-sentinel libhiredis-dev libssl-dev curl python3
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth
  dpkg-dev file lintian desktop-file-utils appstream
  clang
)

# What the browser tests need beside the above.
WEB_TEST_PACKAGES=(chromium nodejs imagemagick)
# Debian's npm only where no npm is on the PATH: a Node.js from elsewhere brings its own, and
# Debian's would conflict with it.
command -v npm >/dev/null 2>&1 || WEB_TEST_PACKAGES+=(npm)

install_packages() {
  local missing=()
  for p in "${PACKAGES[@]}" "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "pelko.sh: installing ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
}

# The web build: emscripten, the Debian sources of its libraries (a deb-src entry for the
# machine's own suites) and the host tools that make SQLite's amalgamation.
WEB_PACKAGES=(emscripten nodejs node-acorn tcl dpkg-dev)

# A deb-src twin of the machine's deb822 sources, once; apt-get source needs it.
add_deb_src() {
  local src=/etc/apt/sources.list.d/debian.sources dst=/etc/apt/sources.list.d/debian-src.sources
  grep -rqs "^Types:.*deb-src" /etc/apt/sources.list.d/ && return 0
  [ -f "$src" ] || { echo "pelko.sh: no $src to copy a deb-src entry from" >&2; return 1; }
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  echo "pelko.sh: adding $dst (deb-src of the same suites)"
  sed 's/^Types:.*/Types: deb-src/' "$src" | $sudo tee "$dst" >/dev/null
  $sudo apt-get update -qq
}

install_web_packages() {
  install_packages "${WEB_PACKAGES[@]}"
  add_deb_src
}

build_web() {
  install_web_packages
  mkdir -p build
  tools/web/build-deps.sh build/web-deps.cmake
  local deps
  deps="$(sed -n 's/^set(PELKO_WEB_DEPS "\(.*\)" CACHE.*/\1/p' build/web-deps.cmake)"
  # Debian's emscripten runs its JavaScript tools with the system's node modules.
  export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"
  cmake --preset web -DPELKO_WEB_DEPS="$deps" >/dev/null
  cmake --build --preset web -j"$(nproc)"
  local site=build/web out=build/web-cmake
  rm -rf "$site.new"
  mkdir -p "$site.new"
  cp "$out/pelko.js" "$out/pelko.wasm" "$out/pelko.data" "$site.new/"
  if [ -x web/build-page.sh ]; then
    web/build-page.sh "$site.new" >/dev/null  # the page, its icons and its offline worker
  else
    cp tools/web/fallback-index.html "$site.new/index.html"
  fi
  # Precompressed twins for servers that send them (tools/web/serve.py does).
  for f in "$site.new"/pelko.js "$site.new"/pelko.wasm "$site.new"/pelko.data; do
    gzip -9 -k -n "$f"
  done
  rm -rf "$site"
  mv "$site.new" "$site"
  echo "pelko.sh: the site is in $site"
}

build() {
  local preset="${1:-dev}"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j"$(nproc)"
}

cmd="${1:-play}"
[ $# -gt 0 ] && shift
case "$cmd" in
  play)
    install_packages
    build release
    exec ./build/release/pelko "$@"
    ;;
  test)
    install_packages
    build dev
    ctest --preset dev -j"$(nproc)" "$@"
    ;;
  test-asan)
    install_packages
    build asan
    ctest --preset asan -j"$(nproc)" "$@"
    ;;
  test-tsan)
    install_packages
    build tsan
    ctest --preset tsan -j"$(nproc)" "$@"
    ;;
  test-fuzz)
    install_packages
    cmake --preset fuzz >/dev/null
    cmake --build --preset fuzz -j"$(nproc)"
    fuzz/run-briefly.sh build/fuzz/fuzz "${1:-5000}"
    ;;
  bench)
    install_packages
    build bench
    ./build/bench/bench/pelko_bench "$@"
    ;;
  build)
    install_packages
    build "${1:-dev}"
    ;;
  package)
    install_packages
    build release
    (cd build/release && cpack -G DEB)
    ;;
  web)
    build_web
    ;;
  serve-web)
    [ -f build/web/index.html ] && [ -f build/web/pelko.wasm ] || build_web
    exec python3 tools/web/serve.py "$@"
    ;;
  test-web)
    install_packages "${WEB_TEST_PACKAGES[@]}"
    "$0" web
    web/build-page.sh build/web >/dev/null
    # playwright-core only drives the system's chromium; it never downloads a browser.
    if [ ! -d tests/web/node_modules/playwright-core ] ||
       [ tests/web/package-lock.json -nt tests/web/node_modules/.package-lock.json ]; then
      (cd tests/web && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --ignore-scripts --no-audit --no-fund)
    fi
    PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 node tests/web/run.js --site build/web --out build/web-test "$@"
    ;;
  *)
    echo "usage: $0 play|test|test-asan|test-tsan|test-fuzz|bench|build|package|web|serve-web|test-web [args]" >&2
    exit 2
    ;;
esac
