#!/bin/sh
# Runs the fuzz targets: fuzz/run.sh BUILD_DIR SECONDS [TARGET...]
#
# Each target (all of them when none is named) runs for SECONDS, FUZZ_JOBS (default 2) at
# a time. It starts from its seeds in fuzz/corpus/TARGET (the scene target also from the
# shared corpus, ../shared/corpus/scenes, when it is there) and keeps what it finds new in
# BUILD_DIR/corpus/TARGET, never in the repository. Logs go to BUILD_DIR/logs/TARGET.log,
# one line of figures per run is added to BUILD_DIR/fuzz-stats.tsv. Any crash, hang, leak
# or sanitizer report fails the run and names the reproducer.
set -u
cd "$(dirname "$0")/.."

if [ $# -lt 2 ]; then
    echo "usage: fuzz/run.sh BUILD_DIR SECONDS [TARGET...]" >&2
    exit 2
fi
build=$1
seconds=$2
shift 2
targets=${*:-"scene meganum text_variables icon config command_line"}
jobs=${FUZZ_JOBS:-2}

mkdir -p "$build/logs" "$build/corpus" "$build/artifacts"
export ASAN_OPTIONS="${ASAN_OPTIONS:-halt_on_error=1:detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}"

run_one() {
    t=$1
    corpus="$build/corpus/$t"
    artifacts="$build/artifacts/$t"
    mkdir -p "$corpus" "$artifacts"
    seeds="fuzz/corpus/$t"
    options=""
    if [ "$t" = scene ]; then
        if [ -d ../shared/corpus/scenes ]; then seeds="$seeds ../shared/corpus/scenes"; fi
        # Replaying a long scene takes long; the few seeds beyond this are cut for
        # mutation (the test suite replays them whole).
        options="-max_len=16384"
    fi
    # shellcheck disable=SC2086
    "$build/fuzz_$t" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=4096 -print_final_stats=1 $options \
        -artifact_prefix="$artifacts/" "$corpus" $seeds >"$build/logs/$t.log" 2>&1
    echo $? >"$build/logs/$t.status"
}

figure() {  # figure NAME LOG: a value of the final statistics
    sed -n "s/^stat::$1: *//p" "$2" | tail -n 1
}

for t in $targets; do
    if [ ! -x "$build/fuzz_$t" ]; then
        echo "fuzz: no target $build/fuzz_$t" >&2
        exit 2
    fi
done

echo "Fuzzing for ${seconds} s a target, $jobs at a time: $targets"
running=0
for t in $targets; do
    run_one "$t" &
    running=$((running + 1))
    if [ "$running" -ge "$jobs" ]; then
        wait
        running=0
    fi
done
wait

passed=0
failed=0
for t in $targets; do
    log="$build/logs/$t.log"
    status=$(cat "$build/logs/$t.status" 2>/dev/null || echo 1)
    execs=$(figure number_of_executed_units "$log")
    rate=$(figure average_exec_per_sec "$log")
    printf '%s\t%s\t%s\t%s\t%s\t%s\n' "$(date -u +%Y-%m-%dT%H:%M:%SZ)" "$t" "$seconds" "${execs:-0}" "${rate:-0}" \
        "$status" >>"$build/fuzz-stats.tsv"
    if [ "$status" -eq 0 ]; then
        passed=$((passed + 1))
        echo "fuzz_$t: ${execs:-?} runs in ${seconds} s (${rate:-?}/s), nothing found"
    else
        failed=$((failed + 1))
        echo "fuzz_$t: FAILED (exit $status); the end of $log:"
        tail -n 40 "$log" | sed 's/^/    /'
        found=$(ls "$build/artifacts/$t" 2>/dev/null)
        if [ -n "$found" ]; then
            for f in $found; do echo "    reproducer: $build/artifacts/$t/$f"; done
            echo "    replay one with: $build/fuzz_$t FILE ; minimise with: $build/fuzz_$t -minimize_crash=1 -runs=10000 FILE"
        fi
    fi
done
echo "fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
