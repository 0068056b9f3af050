#!/usr/bin/env bash
# Cross-builds the engine and pelk-cli for 64-bit Windows (build-windows/, with pelk-cli-VERSION-win64.zip)
# and runs their tests under Wine in a fresh prefix of this run's own. With a Linux pelk-cli given
# (scripts/test.sh passes its own build's), sets are also joined across the two builds.
# Usage: scripts/test_windows.sh [LINUX_PELK_CLI]
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh

jobs=$(nproc)
linux_cli=${1:+$(realpath "$1")}
cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DCMAKE_BUILD_TYPE=Release \
    -DPELK_WERROR=ON > /dev/null
cmake --build build-windows -j"$jobs"

prefix=$(mktemp -d)
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
trap 'wineserver -k 2> /dev/null || true; rm -rf "$prefix"' EXIT
# One server for every test; the prefix is made before the tests start, so that the services it starts
# hold none of ctest's pipes open.
wineserver -p
wine wineboot -i > /dev/null 2>&1 < /dev/null
PELK_CLI=$linux_cli ctest --test-dir build-windows -j"$jobs" --output-on-failure
