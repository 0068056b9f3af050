#!/usr/bin/env bash
# pelk-cli.exe under Wine against the Linux pelk-cli on the same divisions and joins, and against Wine's own
# `cmd /c copy /b` of the same pieces, in interleaved rounds on tmpfs; prints the median seconds of each.
# Usage: bench/windows_rounds.sh LINUX_PELK_CLI PELK_CLI_EXE [MIB] [ROUNDS] [FLAGS...]
set -euo pipefail
linux=$(realpath "$1")
exe=$(realpath "$2")
mib=${3:-1024}
rounds=${4:-5}
shift $(($# < 4 ? $# : 4))
flags=("$@") # e.g. --no-sync
work=$(mktemp -d /dev/shm/pelk-bench-XXXXXX)
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
trap 'wineserver -k 2> /dev/null || true; rm -rf "$work"' EXIT
mkdir "$work/prefix"
wineserver -p
wine wineboot -i > /dev/null 2>&1 < /dev/null
mkdir "$work/d" && cd "$work/d"
head -c $((mib << 20)) /dev/urandom > src.bin

seconds() { # command...: wall seconds of one run
    local start=$EPOCHREALTIME
    "$@" > /dev/null 2>&1 < /dev/null
    echo "$EPOCHREALTIME - $start" | bc -l
}
median() { sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }
clean() { rm -f src.[0-9][0-9][0-9] src.PLK src.BAT joined/src.bin; }
mkdir joined
declare -A times
for ((round = 0; round < rounds; round++)); do
    for who in linux windows; do
        clean
        [ "$who" = linux ] && run=("$linux") || run=(wine "$exe")
        times[$who-divide]+="$(seconds "${run[@]}" divide -q -b 100M --batch "${flags[@]}" src.bin) "
        times[$who-join]+="$(seconds "${run[@]}" recombine -q -C joined "${flags[@]}" src.PLK) "
        cmp -s src.bin joined/src.bin
    done
    rm -f joined/src.bin
    pieces=$(printf '..\\%s+' src.[0-9][0-9][0-9])
    times[copy-join]+="$(cd joined && seconds wine cmd /c "copy /b ${pieces%+} src.bin") "
    cmp -s src.bin joined/src.bin
done
printf '%s MiB, %s rounds, pieces of 100 MiB %s\n' "$mib" "$rounds" "${flags[*]}"
for key in linux-divide windows-divide linux-join windows-join copy-join; do
    printf '%-16s %s s\n' "$key" "$(tr ' ' '\n' <<< "${times[$key]}" | grep . | median)"
done
