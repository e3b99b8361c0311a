#!/usr/bin/env bash
# Redraws the 35 built-in pictures and the contact sheet from our generator.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S tools/picturegen -B build/picturegen -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/picturegen
QT_QPA_PLATFORM=offscreen build/picturegen/picturegen resources/pictures
