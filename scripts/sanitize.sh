#!/usr/bin/env bash
# Builds the whole tree and the suite with clang, AddressSanitizer and UndefinedBehaviorSanitizer
# into ./build-sanitize (with the libFuzzer targets), then runs the suite there. Any sanitizer
# report fails a test, and so the run.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
BUILD_DIR=${SANITIZE_BUILD_DIR:-build-sanitize}
# fuzzer-no-link: coverage for the fuzz targets in the same build. clang 14 cannot build
# coroutines with both that coverage and UBSan's function-type check, so that one check is off.
FLAGS="-fsanitize=address,undefined,fuzzer-no-link -fno-sanitize=function -fno-sanitize-recover=all -fno-omit-frame-pointer"
LINK="-fsanitize=address,undefined"
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DVELNOR_FUZZERS=ON \
  -DCMAKE_C_FLAGS="$FLAGS" -DCMAKE_CXX_FLAGS="$FLAGS" \
  -DCMAKE_EXE_LINKER_FLAGS="$LINK" -DCMAKE_SHARED_LINKER_FLAGS="$LINK" >/dev/null
cmake --build "$BUILD_DIR" "$@"

source scripts/sanitizer-env.sh
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ALSOFT_DRIVERS=null LIBGL_ALWAYS_SOFTWARE=1
cd "$BUILD_DIR"
ctest --output-on-failure -j "$(nproc)" --timeout 300
