#!/usr/bin/env bash
# Builds the document fuzzer with clang (libFuzzer with AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs it for 60 seconds, or as many as given,
# in a temporary working folder, from the seed documents in tests/fuzz/corpus.
# Fails on any crash, leak, input that takes over 10 s or run above 2 GB; the
# input that failed is kept in build/fuzz-crashes. Prints how many inputs ran.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
root=$PWD
dir=build/test-fuzz
# Warnings are errors in the gcc builds; clang's own extra warnings do not
# stop the fuzzer.
cmake -S . -B $dir -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
    -DZELLARO_FUZZ=ON -DZELLARO_BUILD_BENCH=OFF >/dev/null
cmake --build $dir -j "${JOBS:-$(nproc)}" --target fuzz_document

crashes=$root/build/fuzz-crashes
mkdir -p "$crashes"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/corpus"
status=0
(cd "$work" && LSAN_OPTIONS=suppressions=$root/tests/lsan.supp:print_suppressions=0 \
    "$root/$dir/tests/fuzz/fuzz_document" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -dict="$root/tests/fuzz/document.dict" -artifact_prefix="$crashes/" -print_final_stats=1 \
    corpus "$root/tests/fuzz/corpus") >"$work/log" 2>&1 || status=$?
runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/log")
echo "fuzz: ${runs:-0} inputs executed in ${seconds} s"
if [ $status -ne 0 ]; then
    grep -v '^"' "$work/log" | tail -60
    echo "fuzz: FAILED; the input is in $crashes"
fi
exit $status
