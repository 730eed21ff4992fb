#!/usr/bin/env bash
# A long monkey round, outside CI: EVENTS (default 1,000,000) seeded random events over every screen
# of the release build (taps, drags, several fingers, trips to the background...), then the autoplay
# finishes the game. Prints the events spent, the simulated and the wall time, and the outcome; the
# program's log stays in $BUILD/monkey/. Exit status: the program's (0: the game was finished).
#   EVENTS=1000000 SEED=1 BUILD=build/release JOBS=4 LOG=0 bash tools/monkey.sh
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD:-build/release}
events=${EVENTS:-1000000}
seed=${SEED:-1}
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DGAME_BUILD_BENCH=ON >/dev/null
fi
cmake --build "$build" -j "${JOBS:-4}" --target toyworkshop content >/dev/null

out=$build/monkey
rm -rf "$out"
mkdir -p "$out/data"
log=()
if [ "${LOG:-0}" = 1 ]; then
  log=(--event-log "$out/events.jsonl")  # about 100 bytes an event
fi
start=$(date +%s.%N)
status=0
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$build/bin/toyworkshop" --headless --seed "$seed" --size 720x1280 \
  --monkey "$events" --data-dir "$out/data" "${log[@]}" 2>"$out/stderr.txt" >/dev/null || status=$?
end=$(date +%s.%N)

spent=$(grep -o 'monkey: [0-9]* events in all' "$out/stderr.txt" | grep -o '[0-9]*' || echo "?")
bursts=$(grep -c 'monkey: [0-9]* events at ' "$out/stderr.txt" || true)
surprises=$(grep -c 'looking at the screen again' "$out/stderr.txt" || true)
outcome=$(grep -E '^autoplay: (finished|stopped)|^autoplay: the whole game' "$out/stderr.txt" | tail -1 || true)
echo "monkey round: seed $seed, $events events asked, $spent spent in $bursts bursts"
echo "autoplay: $surprises surprises got over; ${outcome:-no last word (see $out/stderr.txt)}"
echo "wall time: $(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.1f", b - a }') s; exit status $status"
if grep -q -E 'Sanitizer|runtime error' "$out/stderr.txt"; then
  echo "sanitizer reports in $out/stderr.txt"
fi
exit "$status"
