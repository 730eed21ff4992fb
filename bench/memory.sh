#!/usr/bin/env bash
# Memory over a whole game. Plays the whole game once in-process (toy_player writes its touches as a
# script), then replays that script:
#   - in game_memory_bench: the textures resident at any moment (the texture cache's high-water mark),
#     per screen, and the resident set of the same run;
#   - in the program itself, headless: the process's peak resident set (target: at most 150 MB), the
#     program playing by itself (--autoplay) where it can;
#   - beside it, a round of --monkey N events (default 1,000,000; 0: none) in the same program, the
#     autoplay finishing the game after it: a long run must stay within the whole game's peak plus a
#     few MB (neither the touches nor the sounds may pile up);
#   - with --window S, also in a window under SDL_VIDEODRIVER=dummy for the first S seconds of the
#     script: a window draws every frame, in software there, at about a quarter of real speed at
#     720x1280, so a whole game would take about an hour; 25 s covers the loading and home screens
#     and the first selector, where the textures peak.
#
#   bash bench/memory.sh [BUILD_DIR] [--size WxH] [--seed N] [--monkey EVENTS] [--window SECONDS]
#
# BUILD_DIR is a release build with -DGAME_BUILD_BENCH=ON (default build/release).
set -euo pipefail

build=build/release
size=720x1280
seed=1
window=0
monkey=1000000
while [[ $# -gt 0 ]]; do
    case "$1" in
        --size) size=$2; shift 2 ;;
        --seed) seed=$2; shift 2 ;;
        --window) window=$2; shift 2 ;;
        --monkey) monkey=$2; shift 2 ;;
        -*) echo "memory.sh: unknown option $1" >&2; exit 2 ;;
        *) build=$1; shift ;;
    esac
done
bin=$(cd "$build" && pwd)/bin  # absolute: the player resolves assets under the root it is given
for exe in toyworkshop toy_player game_memory_bench; do
    [[ -x $bin/$exe ]] || { echo "memory.sh: no $bin/$exe (build with -DGAME_BUILD_BENCH=ON)" >&2; exit 2; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The peak resident set of a child process, in MiB, as the kernel counted it.
peak_rss() {
    /usr/bin/python3 - "$@" <<'EOF'
import resource, subprocess, sys
rc = subprocess.call(sys.argv[1:], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
peak = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss / 1024.0
print("%.1f MiB (exit status %d)" % (peak, rc))
EOF
}

"$bin/toy_player" --seed "$seed" --size "$size" --resources "$bin/Resources" --data-dir "$work/player" \
    --script "$work/touches.txt" > "$work/player.log" 2>&1 ||
    { cat "$work/player.log" >&2; echo "memory.sh: the player could not play the whole game" >&2; exit 1; }
quit=$(sed -n 's/^# quit-at //p' "$work/touches.txt")
echo "whole game: $(grep -c -v '^#' "$work/touches.txt") touches, $quit s of play, size $size, seed $seed"

"$bin/game_memory_bench" --script="$work/touches.txt" --size="$size" --seed="$seed" --benchmark_format=console

# The program plays by itself where it can (--autoplay), else it replays the player's script.
run=(--seed "$seed" --size "$size")
if "$bin/toyworkshop" --help | grep -q -- '--autoplay'; then
    run+=(--autoplay)
    how=autoplay
else
    run+=(--touch-script "$work/touches.txt")
    how="the player's script"
fi
whole=()
[[ $how == autoplay ]] || whole=(--quit-at "$quit")
game_peak=$(peak_rss "$bin/toyworkshop" --headless "${run[@]}" --data-dir "$work/headless" "${whole[@]}")
echo "program ($how), headless, peak resident set: $game_peak"
if [[ $monkey != 0 ]]; then
    monkey_peak=$(peak_rss "$bin/toyworkshop" --headless --seed "$seed" --size "$size" --monkey "$monkey" \
        --data-dir "$work/monkey")
    echo "program (--monkey $monkey), headless, peak resident set: $monkey_peak"
    echo "peak resident set side by side: whole game ${game_peak%% MiB*} MiB, $monkey-event monkey ${monkey_peak%% MiB*} MiB" \
        "($(awk -v a="${game_peak%% MiB*}" -v b="${monkey_peak%% MiB*}" 'BEGIN { printf "%+.1f", b - a }') MiB)"
fi
if [[ $window != 0 ]]; then
    echo "program ($how), window (SDL_VIDEODRIVER=dummy), first $window s, peak resident set: $(SDL_VIDEODRIVER=dummy \
        SDL_AUDIODRIVER=dummy peak_rss "$bin/toyworkshop" "${run[@]}" --data-dir "$work/window" --quit-at "$window")"
fi
