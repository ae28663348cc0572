#!/usr/bin/env bash
# Installs the Debian packages Kast builds and tests with. Safe to run again: it only
# asks apt for what is missing. Runs as root, or through sudo when there is one.
set -euo pipefail

packages=(
    g++ cmake make pkg-config
    clang libclang-rt-14-dev llvm
    libbox2d-dev
    libsdl2-dev libsdl2-ttf-dev libsdl2-mixer-dev libsdl2-image-dev
    nlohmann-json3-dev libsqlite3-dev
    libcurl4-openssl-dev libcpp-httplib-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    fonts-dejavu-core
    libimgui-dev
    xvfb xauth
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

echo "setup: installing ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then
    sudo="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
