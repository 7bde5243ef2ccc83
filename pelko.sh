#!/usr/bin/env bash
# One entry point for players and developers: installs what is missing, builds, then plays or tests.
#   ./pelko.sh play [game arguments...]   build and open the game (the game alone: no tests)
#   ./pelko.sh test                       build and run every test
#   ./pelko.sh bench                      build and run the benchmarks
#   ./pelko.sh test-asan | test-tsan      the tests under ASan+UBSan, or under TSan
#   ./pelko.sh build [preset]             only build (presets: dev, release, bench, asan, tsan)
#   ./pelko.sh package                    build the release and a .deb of it (build/release)
#   ./pelko.sh test-web                   the web build played in headless Chromium (build/web-test)
set -euo pipefail
cd "$(dirname "$0")"

PACKAGES=(
  build-essential cmake ninja-build pkg-config git
  libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev libsdl2-mixer-dev
  libbox2d-dev libglm-dev nlohmann-json3-dev libcurl4-openssl-dev libsqlite3-dev
  libcpp-httplib-dev
  redis-server redis-sentinel libhiredis-dev libssl-dev curl python3
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth
  dpkg-dev file lintian desktop-file-utils appstream
)

# What the browser tests need beside the above.
WEB_TEST_PACKAGES=(chromium nodejs npm imagemagick)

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
    echo "usage: $0 play|test|test-asan|test-tsan|bench|build|package|test-web [args]" >&2
    exit 2
    ;;
esac
