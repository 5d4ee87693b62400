#!/usr/bin/env bash
# Builds the game for the browser and serves its page on 127.0.0.1 (it prints the address).
#   bash scripts/web.sh [--build-only] [--lan] [--port N]
#   --build-only  build the page (build-web/page) and stop
#   --lan         serve on every interface, for a phone on the same network
#   --port N      the page's port (default 8080)
# A local score server is started beside it (as scripts/run.sh does) unless VELNOR_SERVER is
# set; the page asks it from its own origin, which the server is told to allow.
# Needs Debian's emscripten (scripts/deps.sh installs it) and a desktop build's assets
# (made here in build/ when missing).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build_only=0 lan=0 port=8080
while [ $# -gt 0 ]; do
  case "$1" in
    --build-only) build_only=1 ;;
    --lan) lan=1 ;;
    --port) port="$2"; shift ;;
    *) echo "unknown option $1"; exit 2 ;;
  esac
  shift
done
jobs=${VELNOR_JOBS:-8}
native=${BUILD_DIR:-build}
web=${WEB_BUILD_DIR:-build-web}

bash scripts/deps.sh
# The assets (and the score server) come from a desktop build.
if [ ! -f "$native/CMakeCache.txt" ]; then
  cmake -S . -B "$native" -G Ninja -DCMAKE_BUILD_TYPE=Release
fi
targets=(velnor_assets)
[ "$build_only" = 1 ] || [ -n "${VELNOR_SERVER:-}" ] || targets+=(velnor-server)
cmake --build "$native" -j"$jobs" --target "${targets[@]}"

bash scripts/web-deps.sh "$web"
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"  # Debian's emcc finds its acorn only here
if [ ! -f "$web/CMakeCache.txt" ]; then
  cmake -S . -B "$web" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE=/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake \
    -DCMAKE_CROSSCOMPILING_EMULATOR="/usr/bin/node;--no-experimental-fetch" \
    -DVELNOR_WEB=ON -DVELNOR_BUILD_SERVER=OFF -DBUILD_TESTING=OFF \
    -DVELNOR_WEB_ASSETS="$root/$native/assets"
fi
cmake --build "$web" -j"$jobs" --target velnor_page
echo "page built in $web/page"
[ "$build_only" = 1 ] && exit 0

host=127.0.0.1
[ "$lan" = 1 ] && host=0.0.0.0
exec node scripts/web-serve.mjs --root "$web/page" --host "$host" --port "$port" \
  ${VELNOR_SERVER:+--no-score-server} --score-server "$native/server/velnor-server"
