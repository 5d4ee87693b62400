#!/usr/bin/env bash
# Benchmark of the game scene: in the window, on each render path (kept, plain, plain with 4x
# multisampling) and each kind of window (SDL's off-screen driver, and an X11 window when a
# display is there; SDL_VIDEODRIVER names one kind alone), the CPU a frame of the whole
# process, frames per second, draw calls, allocations a frame (ours and in total), launch ->
# first frame and anonymous memory; then the game logic's instructions a frame in a headless
# scripted game under callgrind.
#
# Usage: scripts/bench.sh [FRAMES]   (default 900: 15 s at 60 frames a second)
set -euo pipefail
cd "$(dirname "$0")/.."
FRAMES=${1:-900}
BUILD=${BUILD_DIR:-build}
bash scripts/build.sh -j "$(nproc)" >/dev/null
command -v valgrind >/dev/null || { echo "valgrind is missing: apt-get install valgrind" >&2; exit 1; }
cc -O2 -fPIC -shared -o "$BUILD/velnor_alloc_count.so" tests/bench/alloc_count.c
scratch=$(mktemp -d -t velnor-bench.XXXXXX)
trap 'rm -rf "$scratch"' EXIT

export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
export ALSOFT_DRIVERS=${ALSOFT_DRIVERS:-null}
if [ -n "${SDL_VIDEODRIVER:-}" ]; then
  windows=("$SDL_VIDEODRIVER")
else
  windows=(offscreen)
  [ -n "${DISPLAY:-}" ] && windows+=(x11)
fi
for window in "${windows[@]}"; do
  for path in kept plain plain-4x; do
    samples=0 label="$path path"
    [ "$path" = plain-4x ] && samples=4 label="plain path, 4x multisampled"
    echo "== the game scene, $window window, $label, $FRAMES frames (the first are a warm-up)"
    rm -rf "$scratch/data"
    SDL_VIDEODRIVER=$window VELNOR_MSAA=$samples VELNOR_LAUNCH_NS=$(date +%s%N) LD_PRELOAD="$PWD/$BUILD/velnor_alloc_count.so" \
      "$BUILD/velnor" --scene Oyun --data-dir "$scratch/data" --render "${path%-4x}" --bench-frames "$FRAMES" \
      2>"$scratch/window.log" | sed -n '/^steady frames/,$p'
  done
done

# What the platform itself costs: the same window and context, cleared each frame and nothing
# drawn, alone and with the sound device opened as the game opens it.
cc -O2 -o "$BUILD/velnor_bare_window" tests/bench/bare_window.c $(pkg-config --cflags --libs sdl2 openal)
for sound in "" sound; do
  echo "== the same window and context, only cleared${sound:+, with the sound device open}"
  SDL_VIDEODRIVER=${windows[0]} VELNOR_LAUNCH_NS=$(date +%s%N) "$BUILD/velnor_bare_window" 300 $sound
done

echo "== the game logic, headless, under callgrind"
# The scripted game twice, cut short after its first 60 frames and whole: the difference is
# what its steady frames cost, without the scene's loading and set-up in the first ones.
scenario=tests/bench/steady_game.txt
frames=$(awk '$1 == "run" { n += $2 } END { print n }' "$scenario")
collected() {
  valgrind --tool=callgrind --callgrind-out-file="$scratch/callgrind.out" \
    --toggle-collect='eng::Engine::frame(float)' \
    "$BUILD/velnor" --headless --scenario "$1" >/dev/null 2>"$scratch/valgrind.log"
  awk '/Collected :/ { print $NF; exit }' "$scratch/valgrind.log"
}
sed 's/^run .*/run 60/' "$scenario" > "$scratch/start.txt"
ir=$(( $(collected "$scenario") - $(collected "$scratch/start.txt") ))
echo "logic instructions a frame $((ir / (frames - 60))) (frames 60 to $frames of $scenario)"
