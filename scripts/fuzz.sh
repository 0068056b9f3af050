#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (build-fuzz/) and runs each for SECONDS (default 60), starting
# from its committed seeds and from what earlier runs found. A broken rule stops with the input saved
# under build-fuzz/findings/ and the command that replays it. JOBS sets the build's parallel jobs.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
case $seconds in
'' | *[!0-9]* | 0)
    echo "usage: scripts/fuzz.sh [SECONDS]  (a whole number of seconds per target, at least 1)" >&2
    exit 2
    ;;
esac
./scripts/setup.sh

dir=build-fuzz
cmake -S . -B "$dir" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPELK_BUILD_FUZZERS=ON \
    -DPELK_BUILD_GUI=OFF -DPELK_BUILD_TESTS=OFF > /dev/null
cmake --build "$dir" -j"${JOBS:-$(nproc)}" --target pelk_fuzzers

# The info-file target writes each input into a file: on tmpfs where there is one, as the tests do.
if [ -d /dev/shm ] && [ -w /dev/shm ] && [ "$(stat -f -c %T /dev/shm)" = tmpfs ]; then
    TMPDIR=$(mktemp -d /dev/shm/pelk-fuzz.XXXXXX)
    trap 'rm -rf "$TMPDIR"' EXIT
else
    TMPDIR=$PWD/$dir/tmp
    mkdir -p "$TMPDIR"
fi
export TMPDIR
mkdir -p "$dir/findings"
for target in split_path read_info_file parse_unsigned32 join_batch_text read_recovery_file; do
    echo "== fuzz_$target, $seconds s"
    corpus=$dir/corpus/$target # grows from run to run; the committed seeds are only read
    mkdir -p "$corpus"
    if ! "$dir/tests/fuzz/fuzz_$target" -max_total_time="$seconds" -max_len=4096 -print_final_stats=1 \
        -artifact_prefix="$dir/findings/$target-" "$corpus" "tests/fuzz/corpus/$target" > "$dir/fuzz_$target.log" 2>&1; then
        grep -E -A 12 'rule broken|^==[0-9]+==ERROR|runtime error' "$dir/fuzz_$target.log" >&2 ||
            tail -n 40 "$dir/fuzz_$target.log" >&2
        finding=$(sed -n 's/.*Test unit written to //p' "$dir/fuzz_$target.log" | tail -n 1)
        echo "fuzz_$target broke a rule (log: $dir/fuzz_$target.log). Replay: $dir/tests/fuzz/fuzz_$target $finding" >&2
        exit 1
    fi
    awk '/^stat::number_of_executed_units:/ { print $2 " inputs, every rule held" }' "$dir/fuzz_$target.log"
done
echo "No rule broken."
