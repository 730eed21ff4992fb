#!/usr/bin/env bash
# Builds the game (release) and plays it: in a window where there is a display, headless otherwise
# (then it writes a few screenshots into build/release/screenshots/). Extra options go to the program.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh

cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" --target toyworkshop content

bin=build/release/bin/toyworkshop
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ "${HEADLESS:-0}" != 1 ]; then
  exec "$bin" "$@"
fi
shots=build/release/screenshots
mkdir -p "$shots"
echo "No display: playing headless; screenshots go to $shots/"
exec "$bin" --headless --seed 1 --screenshot "2:$shots/at-2s.png" --screenshot "6:$shots/at-6s.png" \
  --screenshot "12:$shots/at-12s.png" --quit-at 12.5 "$@"
