#!/usr/bin/env bash
# Runs the libFuzzer targets of fuzz/ (see docs/fuzzing.md).
#
#   scripts/fuzz.sh TARGET [SECONDS]   one target: its corpus, then SECONDS
#                                      (default 60) of new inputs
#   scripts/fuzz.sh --all [SECONDS]    every target, several at once: its
#                                      corpus, then SECONDS (default 5) each
#   scripts/fuzz.sh --list             the targets
#
# New inputs that reach new code go to build/fuzz/corpus-work/TARGET, never
# into the repository; a failing input is written to build/fuzz/artifacts/.
# Each run prints its inputs per second.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

targets() {
    for f in fuzz/*.cpp; do basename "$f" .cpp; done
}

usage() {
    sed -n '2,12p' "$0" | sed 's/^# \{0,1\}//'
    exit 2
}

[ $# -ge 1 ] || usage
if [ "$1" = "--list" ]; then
    targets
    exit 0
fi

scripts/install-deps.sh
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$(nproc)" >/dev/null

export ASAN_OPTIONS="detect_leaks=1:${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:suppressions=$root/fuzz/ubsan.supp"
work="$root/build/fuzz/corpus-work"
artifacts="$root/build/fuzz/artifacts"
logs="$root/build/fuzz/logs"
mkdir -p "$work" "$artifacts" "$logs"

# One target: corpus first, then new inputs for the given time. Prints one
# line with its figures; on a finding, the end of its log and a failure.
run() {
    local target=$1 seconds=$2
    local program="$root/build/fuzz/fuzz/fuzz_$target" log="$logs/$target.log"
    [ -x "$program" ] || { echo "$target: no such fuzz target (scripts/fuzz.sh --list)"; return 1; }
    mkdir -p "$work/$target" "fuzz/corpus/$target"
    if "$program" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix="$artifacts/$target-" "$work/$target" "fuzz/corpus/$target" >"$log" 2>&1; then
        local runs rate
        runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
        rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
        printf '%-16s %9s inputs in %ss, %7s inputs/s\n' "$target" "$runs" "$seconds" "$rate"
    else
        echo "$target: FAILED (log: $log)"
        grep -E "ERROR|runtime error|check failed|SUMMARY" "$log" | head -5
        tail -n 5 "$log"
        return 1
    fi
}

if [ "$1" != "--all" ]; then
    run "$1" "${2:-60}"
    exit $?
fi

# Every target, a few at a time: the machine runs other builds too.
seconds=${2:-5}
parallel=$(( $(nproc) / 2 ))
[ "$parallel" -ge 1 ] || parallel=1
failed=0
pids=()
names=()
for target in $(targets); do
    run "$target" "$seconds" &
    pids+=($!)
    names+=("$target")
    while [ "$(jobs -rp | wc -l)" -ge "$parallel" ]; do sleep 0.2; done
done
for i in "${!pids[@]}"; do
    wait "${pids[$i]}" || failed=1
done
exit $failed
