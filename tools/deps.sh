#!/usr/bin/env bash
# Installs, with apt, whatever the build and the tests need and this machine
# lacks. Safe to run again: it installs nothing when everything is present.
set -euo pipefail
packages=(cmake g++ clang libclang-rt-14-dev ninja-build qt6-base-dev qt6-base-private-dev qt6-image-formats-plugins qt6-translations-l10n fonts-liberation fonts-dejavu-core
          libbenchmark-dev libacl1-dev libattr1-dev xvfb xauth shared-mime-info desktop-file-utils
          x11-utils xdotool openbox)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
fi
