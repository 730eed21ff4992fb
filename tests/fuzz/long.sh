#!/usr/bin/env bash
# Long fuzzing rounds, outside CI: every target (or those named) for SECONDS each, several at once, each
# on its own copy of its seeds, so the committed corpus changes only when someone copies entries back.
# Usage: tests/fuzz/long.sh <build dir> [seconds per target, default 600] [target ...]
#   FUZZ_JOBS  targets running at once (default: the machine's cores)
#   FUZZ_SEED  the mutations' seed (default: a new one each round, printed so a round replays)
#   FUZZ_WORK  the folder for the round's corpora, logs and findings (default: a new temporary one)
# At the end it prints per target: seconds run, executions, executions per second, coverage and
# features, corpus size, crashes, and the new inputs that reach coverage the committed seeds do not
# (kept in <work>/<target>/new), and a few small ones of those that add the most (<work>/<target>/pick,
# chosen by pick.py: the candidates to copy into tests/fuzz/corpus/<target>).
set -euo pipefail
build=${1:?usage: long.sh <build dir> [seconds] [target ...]}
seconds=${2:-600}
shift $(( $# >= 2 ? 2 : 1 ))
here=$(cd "$(dirname "$0")" && pwd)
jobs=${FUZZ_JOBS:-$(nproc)}
seed=${FUZZ_SEED:-$(( $(od -An -N4 -tu4 /dev/urandom) % 4294967295 + 1 ))}
work=${FUZZ_WORK:-$(mktemp -d /tmp/fuzz-long.XXXXXX)}
mkdir -p "$work"
# Targets that read files keep them here, on the memory file system when there is one: the settings
# store flushes every write to disk.
scratch=$(mktemp -d "$(if [ -d /dev/shm ]; then echo /dev/shm; else echo "${TMPDIR:-/tmp}"; fi)/fuzz-scratch.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
export FUZZ_TMPDIR="$scratch"
case "$seconds$jobs$seed" in
    *[!0-9]*)
        echo "long.sh: seconds, FUZZ_JOBS and FUZZ_SEED must be whole numbers" >&2
        exit 2
        ;;
esac
if [ $# -gt 0 ]; then
    targets=("$@")
else
    mapfile -t targets <"$here/targets.txt"
fi

run_one() {
    local target=$1 exe dir start
    exe=$(find "$build" -name "fuzz_$target" -type f -perm -u+x | head -n 1)
    dir=$work/$target
    rm -rf "$dir"
    mkdir -p "$dir/corpus" "$dir/merged" "$dir/new" "$dir/pick"
    if [ -z "$exe" ]; then
        echo "missing" >"$dir/status"
        return
    fi
    cp -R "$here/corpus/$target/." "$dir/corpus/"
    start=$(date +%s)
    local status=0
    "$exe" -seed="$seed" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 -detect_leaks=1 \
        -print_final_stats=1 -artifact_prefix="$dir/" "$dir/corpus" >"$dir/log" 2>&1 || status=$?
    echo "$status" >"$dir/status"
    echo $(( $(date +%s) - start )) >"$dir/seconds"
    # Which of the round's inputs reach coverage the committed seeds do not: merge them over a copy of
    # the seeds, and whatever the merge adds is new.
    cp -R "$here/corpus/$target/." "$dir/merged/"
    "$exe" -merge=1 -merge_control_file="$dir/merge.control" -rss_limit_mb=2048 -timeout=10 "$dir/merged" \
        "$dir/corpus" >"$dir/merge.log" 2>&1 || true
    local f
    for f in "$dir/merged"/*; do
        [ -e "$here/corpus/$target/$(basename "$f")" ] || mv "$f" "$dir/new/"
    done
    rm -rf "$dir/merged"
    # A few small ones of those, the candidates for the committed seeds.
    python3 "$here/pick.py" "$dir/merge.control" "$here/corpus/$target" "$dir/pick" >"$dir/pick.log" 2>&1 || true
    echo "fuzz: $target done (status $status)"
}

echo "fuzz: ${#targets[@]} targets, ${seconds}s each, $jobs at once, seed $seed (replay with FUZZ_SEED=$seed), work in $work"
running=0
for target in "${targets[@]}"; do
    if [ "$running" -ge "$jobs" ]; then
        wait -n || true
        running=$((running - 1))
    fi
    echo "fuzz: $target started"
    run_one "$target" &
    running=$((running + 1))
done
wait

stat() { sed -n "s/^stat::$1: *//p" "$2" | tail -n 1; }
bytes() { find "$1" -type f -printf '%s\n' | awk '{ n += $1 } END { print n + 0 }'; }
failed=0
printf '\n%-12s %7s %12s %8s %7s %8s %14s %7s %12s %10s\n' target seconds executions exec/s cov features corpus \
    crashes "new (bytes)" "picked"
for target in "${targets[@]}"; do
    dir=$work/$target
    if [ "$(cat "$dir/status")" = missing ]; then
        printf '%-12s not built in %s\n' "$target" "$build"
        failed=1
        continue
    fi
    last=$(grep -E '^#[0-9]+.* cov: ' "$dir/log" | tail -n 1 || true)
    cov=$(echo "$last" | sed -n 's/.* cov: \([0-9]*\).*/\1/p')
    ft=$(echo "$last" | sed -n 's/.* ft: \([0-9]*\).*/\1/p')
    crashes=$(find "$dir" -maxdepth 1 -type f \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' \
        -o -name 'oom-*' \) | wc -l)
    if [ "$(cat "$dir/status")" != 0 ] && [ "$crashes" -eq 0 ]; then
        crashes="exit $(cat "$dir/status")"
    fi
    [ "$crashes" = 0 ] || failed=1
    printf '%-12s %7s %12s %8s %7s %8s %14s %7s %12s %10s\n' "$target" "$(cat "$dir/seconds")" \
        "$(stat number_of_executed_units "$dir/log")" "$(stat average_exec_per_sec "$dir/log")" "${cov:-?}" \
        "${ft:-?}" "$(find "$dir/corpus" -type f | wc -l) ($(bytes "$dir/corpus"))" "$crashes" \
        "$(find "$dir/new" -type f | wc -l) ($(bytes "$dir/new"))" "$(find "$dir/pick" -type f | wc -l) ($(bytes "$dir/pick"))"
done
if [ "$failed" -ne 0 ]; then
    echo "fuzz: findings and logs are in $work/<target>/ (seed $seed)" >&2
fi
exit $failed
