#!/usr/bin/env bash
# Builds Zellaro and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DZELLARO_BUILD_TESTS=OFF -DZELLARO_BUILD_BENCH=OFF
cmake --build build/release
exec build/release/zellaro "$@"
