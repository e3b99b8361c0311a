#!/usr/bin/env bash
# Builds the fuzzers with clang (libFuzzer with AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs each in a temporary working folder from
# its seed inputs in tests/fuzz/corpus/<fuzzer>: the document fuzzer for 60
# seconds, or as many as given, the hand-over request and the preferences
# file for half that each. Fails on any crash, leak, input that takes over
# 10 s or run above 2 GB (a single allocation above 64 MB for the two small
# readers); the input that failed is kept in build/fuzz-crashes/<fuzzer>.
# Prints how many inputs each ran.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
root=$PWD
dir=build/test-fuzz
# Warnings are errors in the gcc builds; clang's own extra warnings do not
# stop the fuzzer.
cmake -S . -B $dir -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
    -DZELLARO_FUZZ=ON -DZELLARO_BUILD_BENCH=OFF >/dev/null
cmake --build $dir -j "${JOBS:-$(nproc)}" --target fuzz_document fuzz_handover fuzz_preferences

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0

# fuzz NAME SECONDS [LIBFUZZER OPTION...]
fuzz() {
    local name=$1 time=$2 result=0
    shift 2
    local crashes=$root/build/fuzz-crashes/$name
    mkdir -p "$crashes" "$work/$name/corpus"
    (cd "$work/$name" && LSAN_OPTIONS=suppressions=$root/tests/lsan.supp:print_suppressions=0 \
        "$root/$dir/tests/fuzz/fuzz_$name" -max_total_time="$time" -timeout=10 -rss_limit_mb=2048 \
        -artifact_prefix="$crashes/" -print_final_stats=1 "$@" \
        corpus "$root/tests/fuzz/corpus/$name") >"$work/$name/log" 2>&1 || result=$?
    local runs
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/$name/log")
    echo "fuzz $name: ${runs:-0} inputs executed in $time s"
    if [ $result -ne 0 ]; then
        grep -v '^"' "$work/$name/log" | tail -60
        echo "fuzz $name: FAILED; the input is in $crashes"
        status=1
    fi
}

fuzz document "$seconds" -dict="$root/tests/fuzz/document.dict"
fuzz handover $(((seconds + 1) / 2)) -malloc_limit_mb=64
fuzz preferences $(((seconds + 1) / 2)) -malloc_limit_mb=64
exit $status
