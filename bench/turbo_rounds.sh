#!/bin/bash
# Recovery files against the fastest peer on 1, 2, 4 and every core: protect a 1 GiB set of 16 MiB pieces
# with 64 recovery slices of 2 MiB against `par2-turbo create -s2097152 -c64`, and a join rebuilding two lost
# pieces against a plain join and against `par2-turbo repair` + cat, in paired shuffled rounds (paired.py).
#   bench/turbo_rounds.sh NEW_CLI [OLD_CLI] [ROUNDS] [FIRST_CORE]
# Works in /dev/shm (about 2.5 GiB at most); prints paired.py's tables, one per row and core count.
set -euo pipefail
new=$1
old=${2:-}
rounds=${3:-7}
first=${4:-11}
turbo=${PELK_BENCH_TURBO:-/work/shared/peers/par2-turbo}
bench=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d /dev/shm/pelk-turbo-XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir "$work/set" "$work/joined"
head -c 1G /dev/urandom > "$work/set/big.bin"
(cd "$work/set" && "$new" divide -q --no-sync -b 16M big.bin && rm big.bin)
# The rebuild folders: PELK's recovery files, and turbo's, each with two pieces to lose.
cp -r "$work/set" "$work/pelk"
(cd "$work/pelk" && "$new" protect -q --no-sync -r 12.5% big.PLK)
cp -r "$work/set" "$work/turbo"
(cd "$work/turbo" && "$turbo" create -q -q -s2097152 -c64 t.par2 big.0* > /dev/null)
lose='rm -f big.001 big.063 big.*.1 ../joined/big.bin'
clear="rm -f $work/set/*.par2"
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
for cores in 1 2 4 15; do
    if [ "$cores" = 15 ]; then list=0-14; else list=$first-$((first + cores - 1)); fi
    echo "## $cores cores ($list): protect"
    protect=(turbo="cd $work/set && $turbo create -q -q -s2097152 -c64 t.par2 big.0*"
             new="cd $work/set && $new protect -q --no-sync -r 12.5% big.PLK")
    [ -n "$old" ] && protect+=(old="cd $work/set && $old protect -q --no-sync -r 12.5% big.PLK")
    python3 "$bench/paired.py" --rounds "$rounds" --cores "$list" --prepare "$clear" "${protect[@]}"
    [ "$cores" = 15 ] && break
    echo "## $cores cores ($list): join rebuilding two lost pieces"
    joins=(plain="cd $work/set && $new recombine -q --no-sync -C ../joined big.PLK"
           turbo="cd $work/turbo && $turbo repair -q -q t.par2 > /dev/null && cat big.0* > ../joined/big.bin"
           new="cd $work/pelk && $new recombine -q --no-sync -C ../joined big.PLK")
    [ -n "$old" ] && joins+=(old="cd $work/pelk && $old recombine -q --no-sync -C ../joined big.PLK")
    python3 "$bench/paired.py" --rounds "$rounds" --cores "$list" \
        --prepare "$clear; cd $work/pelk && $lose; cd $work/turbo && $lose" "${joins[@]}"
done
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
