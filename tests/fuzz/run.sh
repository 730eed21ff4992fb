#!/bin/sh
# Runs every fuzz target for a bounded time on its seed corpus; fails when one crashes or leaks.
# Usage: tests/fuzz/run.sh <build dir> <seconds per target>
# The mutations follow a fixed seed, so a red run replays: FUZZ_SEED=N picks another one.
set -eu
build=${1:?usage: run.sh <build dir> <seconds>}
seconds=${2:?usage: run.sh <build dir> <seconds>}
here=$(cd "$(dirname "$0")" && pwd)
seed=${FUZZ_SEED:-1}
case $seed in
    '' | *[!0-9]* | 0 | 0*)
        echo "fuzz: FUZZ_SEED must be a whole number from 1 (0 would let libFuzzer pick one at random)" >&2
        exit 2
        ;;
esac
if [ "${#seed}" -gt 10 ] || [ "$seed" -gt 4294967295 ]; then
    echo "fuzz: FUZZ_SEED must be at most 4294967295" >&2
    exit 2
fi
echo "fuzz: seed $seed (replay a run with FUZZ_SEED=$seed)"
# Targets that read files keep them here (on the memory file system when there is one), so a crashed
# run leaves nothing behind.
scratch=$(mktemp -d "$(if [ -d /dev/shm ]; then echo /dev/shm; else echo "${TMPDIR:-/tmp}"; fi)/fuzz-scratch.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
export FUZZ_TMPDIR="$scratch"
status=0
for target in $(cat "$here/targets.txt"); do
    exe=$(find "$build" -name "fuzz_$target" -type f -perm -u+x | head -n 1)
    if [ -z "$exe" ]; then
        echo "fuzz: fuzz_$target not built in $build" >&2
        status=1
        continue
    fi
    # New inputs go to a scratch folder; the committed seeds stay as they are.
    work=$(mktemp -d)
    echo "fuzz: $target for ${seconds}s"
    if ! "$exe" -seed="$seed" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 -detect_leaks=1 \
            -artifact_prefix="$work/" "$work" "$here/corpus/$target" >"$work/log" 2>&1; then
        echo "fuzz: $target FAILED" >&2
        tail -n 40 "$work/log" >&2
        echo "fuzz: the failing input and the whole log are kept in $work (seed $seed)" >&2
        status=1
    else
        grep -E "Done [0-9]+ runs" "$work/log" | tail -n 1 || true
        rm -rf "$work"
    fi
done
exit $status
