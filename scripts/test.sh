#!/usr/bin/env bash
# Installs what is missing, builds PELK twice (warnings as errors; then with AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs every test in both builds, then the engine's tests under
# ThreadSanitizer, then the Windows build's tests under Wine, then fuzzes each parser briefly.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh

jobs=$(nproc)
run_suite() { # build directory, extra cmake arguments...
    local dir=$1
    shift
    cmake -S . -B "$dir" -DPELK_WERROR=ON "$@" > /dev/null
    cmake --build "$dir" -j"$jobs"
    ctest --test-dir "$dir" -j"$jobs" --output-on-failure
}

echo "== build and tests"
run_suite build-test -DCMAKE_BUILD_TYPE=RelWithDebInfo
echo "== sanitizer build and tests"
run_suite build-sanitize -DCMAKE_BUILD_TYPE=Debug -DPELK_WITH_SANITIZERS=ON
echo "== engine and pelk-cli under ThreadSanitizer"
run_suite build-tsan -DCMAKE_BUILD_TYPE=Debug -DPELK_WITH_TSAN=ON -DPELK_BUILD_GUI=OFF
echo "== Windows build of the engine and pelk-cli, under Wine"
./scripts/test_windows.sh build-test/cli/pelk-cli
echo "== fuzz targets, 10 s each"
./scripts/fuzz.sh 10
echo "All tests passed."
