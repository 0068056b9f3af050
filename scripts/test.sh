#!/usr/bin/env bash
# Installs what is missing, then builds PELK three times and runs every test of each build: warnings as
# errors (preset werror); AddressSanitizer and UndefinedBehaviorSanitizer (asan); the engine and pelk-cli
# under ThreadSanitizer (tsan). Then cross-builds the engine and pelk-cli for Windows and runs their tests
# under Wine, and fuzzes each parser briefly. The presets are in CMakePresets.json.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh

jobs=$(nproc)
run_suite() { # preset
    local started=$SECONDS
    cmake --preset "$1" > /dev/null
    cmake --build --preset "$1" -j"$jobs"
    ctest --preset "$1" -j"$jobs"
    echo "== $1: $((SECONDS - started)) s"
}

echo "== build and tests"
run_suite werror
echo "== sanitizer build and tests"
run_suite asan
echo "== engine and pelk-cli under ThreadSanitizer"
run_suite tsan
echo "== Windows build of the engine and pelk-cli, under Wine"
started=$SECONDS
./scripts/test_windows.sh build-test/cli/pelk-cli
echo "== windows: $((SECONDS - started)) s"
echo "== fuzz targets, 10 s each"
./scripts/fuzz.sh 10
echo "All tests passed in $SECONDS s."
