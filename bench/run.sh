#!/usr/bin/env bash
# Builds pelk-cli and the division-form driver in Release, times pelk-cli against split, cat and sha256sum in
# interleaved rounds, then the division form against pelk-cli, both on four cores.
# Usage: bench/run.sh [rounds.py options, e.g. --rounds 10 --disk /some/dir]; the tables go to stdout.
# PELK_BENCH_GUI_ROUNDS sets the rounds of the form's comparison (default 9), PELK_BENCH_GUI_CORES its cores
# (default 4).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(dirname "$here")"
build="${PELK_BENCH_BUILD:-$root/build-bench}"

"$root/scripts/setup.sh" # the window's packages, for the form's comparison
need=()
command -v cmake >/dev/null || need+=(cmake)
command -v ninja >/dev/null || need+=(ninja-build)
command -v g++ >/dev/null || need+=(g++)
command -v python3 >/dev/null || need+=(python3)
[ -x /usr/bin/time ] || need+=(time)
command -v openssl >/dev/null || need+=(openssl) # one SHA-256 stream, the floor of a checked run
if [ ${#need[@]} -gt 0 ]; then
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${need[@]}" >/dev/null
fi

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPELK_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target pelk-cli pelk-gui-divide >/dev/null
python3 "$here/rounds.py" --cli "$build/cli/pelk-cli" "$@"
echo
QT_QPA_PLATFORM=offscreen python3 "$here/gui_rounds.py" --gui "$build/bench/pelk-gui-divide" \
    --cli "$build/cli/pelk-cli" --rounds "${PELK_BENCH_GUI_ROUNDS:-9}" --cores "${PELK_BENCH_GUI_CORES:-4}"
