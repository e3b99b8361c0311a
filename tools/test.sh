#!/usr/bin/env bash
# Builds Zellaro twice, plainly and with AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs the whole test suite headless in both;
# then runs the fuzzers: the document for a minute, the hand-over request and
# the preferences file for half a minute each.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh
jobs=$(nproc)
status=0
for variant in plain sanitize; do
    dir=build/test-$variant
    sanitize=OFF
    [ $variant = sanitize ] && sanitize=ON
    echo "== $variant build"
    cmake -S . -B $dir -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZELLARO_SANITIZE=$sanitize -DZELLARO_WERROR=ON -DZELLARO_BUILD_BENCH=ON >/dev/null
    cmake --build $dir -j "$jobs"
    echo "== $variant tests"
    # Window tests need a real X server; the others run offscreen. Without
    # -noreset the server resets whenever its last client leaves, and a
    # program connecting meanwhile is turned away.
    xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" ctest --test-dir $dir --output-on-failure -j "$jobs" || status=1
done
echo "== fuzz"
bash tools/fuzz.sh 60 || status=1
exit $status
