#!/usr/bin/env bash
# pelk-cli.exe under Wine against the Linux pelk-cli on the same divisions and joins, in interleaved rounds
# on tmpfs, beside the least a Windows program does for the same division (bench/wine_floor.cpp, built here
# with the same cross-compiler) and Wine's own `cmd /c copy /b` of the same pieces (the set's batch file,
# which copies them in commands that cmd's line holds). Prints the median seconds of each command and the
# ratios of the medians.
# Usage: bench/windows_rounds.sh LINUX_PELK_CLI PELK_CLI_EXE [ROUNDS] [CASE...]
#   CASE: SOURCE_BYTES:PIECE_BYTES (default: 1 GiB in 1 MiB pieces, 1 GiB in 1,440,000-byte pieces, 10 MB in
#   1,000-byte pieces). The Wine server is kept running (wineserver -p): a run's time includes the start
#   of its Windows process, which `wine pelk-cli.exe --version` shows on its own. With BEFORE_EXE set (an
#   older pelk-cli.exe), its divisions and joins run in the same rounds.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
linux=$(realpath "$1")
exe=$(realpath "$2")
rounds=${3:-5}
shift $(($# < 3 ? $# : 3))
cases=("$@")
[ ${#cases[@]} -gt 0 ] || cases=(1073741824:1048576 1073741824:1440000 10000000:1000)

work=$(mktemp -d /dev/shm/pelk-bench-XXXXXX)
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
trap 'wineserver -k 2> /dev/null || true; rm -rf "$work"' EXIT
mkdir "$work/prefix"
wineserver -p
wine wineboot -i > /dev/null 2>&1 < /dev/null
floor=$work/wine_floor.exe
x86_64-w64-mingw32-g++-posix -std=c++20 -O2 -municode -static -o "$floor" "$here/wine_floor.cpp"

seconds() { # command...: wall seconds of one run in a fresh, empty folder $work/run (the set's folder for cmd)
    rm -rf "$work/run" "$work/set/src.bin" && mkdir "$work/run" && cd "$work/run"
    [ "$1" = wine ] && [ "$2" = cmd ] && cd "$work/set"
    local start=$EPOCHREALTIME
    "$@" > /dev/null 2> "$work/err" < /dev/null || { echo "failed: $*" >&2; cat "$work/err" >&2; exit 1; }
    echo "$EPOCHREALTIME - $start" | bc -l
}
median() { tr ' ' '\n' | grep . | sort -n | awk '{v[NR] = $1} END {printf "%.3f", v[int((NR + 1) / 2)]}'; }

for case in "${cases[@]}"; do
    bytes=${case%%:*}
    piece=${case##*:}
    head -c "$bytes" /dev/urandom > "$work/src.bin"
    # A set to join, made once by the Linux build.
    rm -rf "$work/set" && mkdir "$work/set" && (cd "$work/set" && "$linux" divide -q --no-sync --batch -b "$piece" ../src.bin)
    count=$(find "$work/set" -name 'src.[0-9]*' | wc -l)
    declare -A runs=(
        [linux divide]="$linux divide -q -b $piece ../src.bin"
        [windows divide]="wine $exe divide -q -b $piece ../src.bin"
        [linux divide --no-sync]="$linux divide -q --no-sync -b $piece ../src.bin"
        [windows divide --no-sync]="wine $exe divide -q --no-sync -b $piece ../src.bin"
        [floor direct]="wine $floor direct ../src.bin $piece $(nproc)"
        [floor staged]="wine $floor staged ../src.bin $piece $(nproc)"
        [linux join]="$linux recombine -q ../set/src.PLK"
        [windows join]="wine $exe recombine -q ../set/src.PLK"
        [linux join --no-sync]="$linux recombine -q --no-sync ../set/src.PLK"
        [windows join --no-sync]="wine $exe recombine -q --no-sync ../set/src.PLK"
        [copy /b join]="wine cmd /c src.BAT"
        [windows start]="wine $exe --version"
    )
    if [ -n "${BEFORE_EXE:-}" ]; then
        before=$(realpath "$BEFORE_EXE")
        runs[before divide]="wine $before divide -q -b $piece ../src.bin"
        runs[before divide --no-sync]="wine $before divide -q --no-sync -b $piece ../src.bin"
        runs[before join --no-sync]="wine $before recombine -q --no-sync ../set/src.PLK"
    fi
    declare -A times=()
    for ((round = 0; round < rounds; round++)); do
        while read -r key; do
            # shellcheck disable=SC2086 # each entry is a command line
            took=$(seconds ${runs[$key]}) # a failed run ends the script here
            times[$key]+="$took "
        done < <(printf '%s\n' "${!runs[@]}" | shuf)
    done
    printf '\n%s bytes in pieces of %s (%s pieces), %s rounds, medians in seconds\n' "$bytes" "$piece" "$count" "$rounds"
    for key in "linux divide" "windows divide" "before divide" "linux divide --no-sync" "windows divide --no-sync" \
        "before divide --no-sync" "floor direct" "floor staged" "linux join" "windows join" "linux join --no-sync" \
        "windows join --no-sync" "before join --no-sync" "copy /b join" "windows start"; do
        [ -n "${times[$key]:-}" ] && printf '  %-26s %s\n' "$key" "$(median <<< "${times[$key]}")"
    done
    ratio() { echo "scale=2; $(median <<< "${times[$1]}") / $(median <<< "${times[$2]}")" | bc -l; }
    printf '  windows/linux: divide %s, --no-sync %s, join %s, join --no-sync %s' "$(ratio 'windows divide' 'linux divide')" \
        "$(ratio 'windows divide --no-sync' 'linux divide --no-sync')" "$(ratio 'windows join' 'linux join')" \
        "$(ratio 'windows join --no-sync' 'linux join --no-sync')"
    printf '; windows join --no-sync / copy /b %s\n' "$(ratio 'windows join --no-sync' 'copy /b join')"
    unset runs times
done
