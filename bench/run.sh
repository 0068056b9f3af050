#!/usr/bin/env bash
# Builds pelk-cli in Release and times it against split and cat in interleaved rounds.
# Usage: bench/run.sh [rounds.py options, e.g. --rounds 10 --disk /some/dir]; the table goes to stdout.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(dirname "$here")"
build="${PELK_BENCH_BUILD:-$root/build-bench}"

need=()
command -v cmake >/dev/null || need+=(cmake)
command -v ninja >/dev/null || need+=(ninja-build)
command -v g++ >/dev/null || need+=(g++)
command -v python3 >/dev/null || need+=(python3)
[ -x /usr/bin/time ] || need+=(time)
if [ ${#need[@]} -gt 0 ]; then
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${need[@]}" >/dev/null
fi

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPELK_BUILD_GUI=OFF -DPELK_BUILD_TESTS=OFF \
    >/dev/null
cmake --build "$build" --target pelk-cli >/dev/null
exec python3 "$here/rounds.py" --cli "$build/cli/pelk-cli" "$@"
