#!/usr/bin/env bash
# pelk-cli.exe from the outside, under Wine: divisions and joins, checksums, first-piece joins, pipes, a
# Japanese name, names Windows refuses, long paths, interrupted runs, the batch file run by Wine's cmd,
# recovery files (made, verified by par2, used by joins and repair, pieces found by content, recovery files
# named or in another folder), and sets with and without recovery
# files that the Linux build (PELK_CLI, when given) and the Windows build join and rebuild for each other.
set -u
exe=$(realpath "${PELK_CLI_EXE:?set PELK_CLI_EXE to pelk-cli.exe}")
linux=${PELK_CLI:-}
[ -n "$linux" ] || echo "PELK_CLI not set: sets are not joined across the Linux and Windows builds"
command -v wine > /dev/null || { echo "wine is not installed"; exit 77; }
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
work=$(mktemp -d)
own_prefix=0
if [ -z "${WINEPREFIX:-}" ]; then
    # A fresh prefix of this run's own; its services start with no terminal or pipe of ours held open.
    export WINEPREFIX=$work/prefix
    own_prefix=1
    wineserver -p
    wine wineboot -i > /dev/null 2>&1 < /dev/null
fi
cleanup() {
    [ "$own_prefix" -eq 1 ] && wineserver -k
    rm -rf "$work"
}
trap cleanup EXIT
. "$(dirname "${BASH_SOURCE[0]}")/../cli/check.sh"
mkdir "$work/t" && cd "$work/t" || exit 1
# A Windows program's standard output and error end their lines in CR LF; the checks compare lines.
win() {
    wine "$exe" "$@" < /dev/null | tr -d '\r'
    return "${PIPESTATUS[0]}"
}
lines() { tr -d '\r' < "$1"; }
times_of() { stat -c '%y' "$@" | paste -sd' '; } # last-write times, to the nanosecond
hidden_left() { find . -name '.pelk-*' | wc -l; }

# Times Windows keeps exactly (100 ns steps), so that a copied time compares equal.
stamp='2019-05-06 07:08:09.123456700'
head -c 2500000 /dev/urandom > data.bin
touch -d "$stamp" data.bin

echo "== divide, join, checksums"
out=$(win divide -v -b 1000000 --batch --checksum data.bin 2> err); rc=$?
check "divide exits 0" 0 "$rc"
check "divide -v names each piece, then finished" "data.001|data.002|data.003|finished" \
    "$(printf '%s\n' "$out" | tail -n 4 | paste -sd'|')"
check "... after the free space" "free space:" "$(head -n 1 <<< "$out" | cut -d' ' -f1-2)"
check "no progress line when standard error is no console" "" "$(lines err)"
check "info file in CR LF" "data.bin|3|" "$(tr -d '\n' < data.PLK | tr '\r' '|')"
check "pieces carry the source's time" "$(times_of data.bin data.bin data.bin)" "$(times_of data.00?)"
check "batch file" 'copy /b "data.001"+"data.002"+"data.003" "data.bin"' "$(tr -d '\r\n' < data.BAT)"
sha256sum --quiet -c data.sha256 --ignore-missing; check "checksum file read by sha256sum" 0 $?
check "no hidden file left" 0 "$(hidden_left)"

mkdir out
out=$(win recombine -q -C out data.PLK); rc=$?
check "recombine -q -C prints nothing" "0 " "$rc $out"
cmp -s data.bin out/data.bin; check "joined file equals the source" 0 $?
check "joined file carries the last piece's time" "$(times_of data.003)" "$(times_of out/data.bin)"
out=$(win recombine -q -C out data.PLK 2> err); rc=$?
check "an existing joined file is never replaced" "1 |pelk-cli: the joined file exists already: out/data.bin" \
    "$rc $out|$(lines err)"
out=$(win verify data.PLK | tail -n 1); rc=$?
check "verify of a whole set" "every piece is whole" "$out"
rm data.sha256
out=$(win checksum data.PLK | tail -n 1)
check "checksum writes the checksum file again" "finished" "$out"
sha256sum --quiet -c data.sha256 --ignore-missing; check "... which sha256sum accepts" 0 $?
cp data.002 keep.002 && damage_byte data.002 5000
out=$(win verify data.PLK 2> err); rc=$?
check "verify finds a damaged piece" "1 pelk-cli: the set is damaged: data.PLK" "$rc $(lines err)"
mv keep.002 data.002

echo "== first-piece joins"
mkdir first && split -b 700000 -d -a 3 --numeric-suffixes=1 data.bin first/data.bin.
out=$(cd first && win recombine -q data.bin.001); rc=$?
check "a set named by its first piece joins" "0 " "$rc $out"
cmp -s data.bin first/data.bin; check "... into the original bytes" 0 $?

echo "== pipes"
out=$(win divide -v -b 1000000 data.bin | cat); rc=$?
check "status lines through a pipe" "data.001|data.002|data.003|finished" \
    "$(printf '%s\n' "$out" | tail -n 4 | paste -sd'|')"
rm -f data.00?
# A pipe whose reader is gone before the first line.
python3 -c 'import os, subprocess, sys
r, w = os.pipe()
os.close(r)
sys.exit(subprocess.call(sys.argv[1:], stdin=subprocess.DEVNULL, stdout=w))' \
    wine "$exe" divide -v -b 100000 data.bin 2> err; rc=$?
check "a reader that has left fails the run" 1 "$rc"
check "... saying so" "pelk-cli: cannot write to standard output" "$(lines err | tail -n 1)"
check "... with every piece written whole" "25 2500000" "$(ls data.0?? | wc -l) $(cat data.0?? | wc -c)"
rm -f data.0?? data.PLK
win divide -q -b 1000000 --batch data.bin > /dev/null

echo "== names"
name='報告書 2019.doc'
cp data.bin "$name"
out=$(win divide -q -b 1000000 "$name"); rc=$?
check "a Japanese name divides" "0 " "$rc $out"
check "... into pieces named in UTF-8" "報告書 2019.001 報告書 2019.002 報告書 2019.003" \
    "$(ls '報告書 2019.'0?? | paste -sd' ')"
check "... and an info file naming it" "$name|3|" "$(tr -d '\n' < '報告書 2019.PLK' | tr '\r' '|')"
mkdir ja && out=$(win recombine -q -C ja '報告書 2019.PLK'); rc=$?
check "... that joins back" "0 " "$rc $out"
cmp -s data.bin "ja/$name"; check "... byte for byte" 0 $?
mkdir ja-bat && cp data.bin "ja-bat/$name"
out=$(cd ja-bat && win divide -q -b 1000000 --batch "$name"); rc=$?
check "a Japanese name's batch file" "0 @chcp 65001 > nul|copy /b \"報告書 2019.001\"+\"報告書 2019.002\"+\"報告書 2019.003\" \"$name\"|" \
    "$rc $out$(lines "ja-bat/報告書 2019.BAT" | paste -sd'|')|"
# Only a real Windows joins with it: Wine's cmd reads a batch file in its own code page whatever chcp sets.

for refused in con.doc 'NUL.txt' 'aux' 'com1.bin' 'name.' 'name ' 'a?b.doc' 'a*b.doc' 'a<b.doc' 'a"b.doc' 'a|b.doc'; do
    cp data.bin "$refused"
    before=$(ls -a | wc -l)
    out=$(win divide -q "$refused" 2> err); rc=$?
    check "'$refused' is refused" 1 "$rc"
    check "... saying why" 1 "$(lines err | grep -c 'Windows cannot hold this name')"
    check "... writing nothing" "$before" "$(ls -a | wc -l)"
    rm -f -- "$refused"
done
printf 'nul.doc\r\n1\r\n' > devnul.PLK && cp data.001 devnul.001
out=$(win recombine -q devnul.PLK 2> err); rc=$?
check "a set whose joined name Windows refuses" 1 "$rc"
check "... says why" 1 "$(lines err | grep -c 'Windows cannot hold this name')"
check "... and leaves nothing" 0 "$(hidden_left)"
env LC_ALL=ja_JP.UTF-8 wine "$exe" recombine -q devnul.PLK < /dev/null > /dev/null 2> err
check "... in Japanese too" 1 "$(lines err | grep -c 'Windows ではこの名前のファイルを作れません')"
rm devnul.*

# A folder whose path passes the old 260-character limit.
deep=$work/t/$(printf 'folder-with-a-long-name-%02d/' $(seq 1 12))
mkdir -p "$deep"
out=$(win divide -q -b 1000000 -C "$deep" data.bin); rc=$?
check "divide into a folder past 260 characters" "0  ${#deep}>260" "$rc $out ${#deep}>260"
out=$(win recombine -q -C "$deep" "$deep/data.PLK"); rc=$?
check "... and join there" "0 " "$rc $out"
cmp -s data.bin "$deep/data.bin"; check "... byte for byte" 0 $?

echo "== the batch file, run by cmd"
mkdir bat && cp data.00? data.BAT bat/
(cd bat && wine cmd /c data.BAT > /dev/null 2>&1 < /dev/null)
cmp -s data.bin bat/data.bin; check "cmd /c data.BAT joins the pieces" 0 $?

echo "== interrupted runs"
# A large sparse source on this folder gives a run long enough to be stopped once its first piece shows.
truncate -s 2G big.bin
stop_when_first_piece() { # signal, then the divide's arguments
    local signal=$1 pid i
    shift
    wine "$exe" "$@" < /dev/null > stop.out 2> stop.err &
    pid=$!
    # The pieces wait in the set's hidden staging folder until the whole set is published.
    for ((i = 0; i < 6000; i++)); do
        [ -n "$(find . -path './.pelk-*/*' -print -quit)" ] && break
        sleep 0.01
    done
    kill "-$signal" "$pid"
    { wait "$pid"; } 2> /dev/null
}
stop_when_first_piece INT divide -q --no-sync -b 10M big.bin; rc=$?
check "Ctrl+C stops a division with 130" 130 "$rc"
check "... saying so" "pelk-cli: interrupted:" "$(lines stop.err | cut -d' ' -f1-2)"
check "... removing what it was writing" 0 "$(hidden_left)"
check "... no piece and no info file: the folder as it was" "0 absent" \
    "$(find . -name 'big.0*' | wc -l) $([ -e big.PLK ] && echo present || echo absent)"
rm -f big.0*
# Status lines leave at once: the first is read while the run goes on, which Ctrl+C then stops.
mkfifo lines
wine "$exe" divide -v --no-sync -b 10M big.bin < /dev/null > lines 2> /dev/null &
pid=$!
exec {lines}< lines
read -r -u "$lines" first
check "the first status line arrives while the run goes on" "free space: running" \
    "$(cut -d' ' -f1-2 <<< "$first") $(kill -0 "$pid" 2> /dev/null && echo running)"
kill -INT "$pid"
wait "$pid"; rc=$?
check "... and Ctrl+C then stops it" 130 "$rc"
exec {lines}<&-
rm -f big.0* lines
stop_when_first_piece KILL divide -q --no-sync -b 10M big.bin
check "a killed division leaves only whole pieces under final names" 0 "$(find . -name 'big.0*' ! -size 10240k | wc -l)"
# What is left beside the pieces is one hidden entry at most (the staging folder, whatever it holds).
check "... and at most its hidden staging folder" 1 "$(($(find . -maxdepth 1 -name '.pelk-*' | wc -l) <= 1))"
check "... and no info file" absent "$([ -e big.PLK ] && echo present || echo absent)"
wine "$exe" divide -q --no-sync -b 10M big.bin < /dev/null > /dev/null 2>&1; rc=$?
check "the next run finishes and removes what the killed one left" "0 0" "$rc $(hidden_left)"
rm -rf big.* .pelk-*

echo "== recovery files"
mkdir rec && cp -p data.bin rec/ && cd rec || exit 1
out=$(win divide -q -b 500000 -r 2 data.bin); rc=$?
check "divide --recovery exits 0" "0 " "$rc $out"
check "... writing the index and its volumes" "data.par2 data.vol00+6.par2 data.vol06+5.par2 data.vol11+5.par2" \
    "$(ls data*.par2 | paste -sd' ')"
if command -v par2 > /dev/null; then
    par2 verify -q data.par2 > /dev/null; check "par2 verifies the files the Windows build made" 0 $?
fi
mv data.bin ../rec.bin
rm data.003 && damage_byte data.005 4000
out=$(win verify data.PLK 2> /dev/null | tail -n 2 | paste -sd'|')
check "verify says what the recovery files can rebuild" \
    "recovery slices in the recovery files: 16|missing or damaged slices: 9, all can be rebuilt" "$out"
out=$(win recombine data.PLK); rc=$?
check "a join rebuilds what is lost while it joins" "0 finished (pieces rebuilt: 2)" "$rc $out"
cmp -s ../rec.bin data.bin; check "... byte for byte" 0 $?
rm data.bin
out=$(win repair data.PLK | paste -sd'|'); rc=$?
check "repair writes them back" "0 pieces rebuilt: 2|finished" "$rc $out"
cat data.00? | cmp -s ../rec.bin -; check "... byte for byte" 0 $?
rm data.par2 data.002
out=$(win repair -q data.PLK); rc=$?
check "a volume alone rebuilds a piece when the index is lost" "0 " "$rc $out"
cat data.00? | cmp -s ../rec.bin -; check "... byte for byte" 0 $?
out=$(win protect -q -r 1 data.PLK); rc=$?
check "protect writes new ones" "0 data.par2 data.vol0+4.par2 data.vol4+4.par2" "$rc $out$(ls data*.par2 | paste -sd' ')"
mv data.004 data.004.bak
out=$(win recombine data.PLK | grep -c 'data.004.bak'); rc=$?
check "a join reads a piece found by its content under another name, and says so" "0 1" "$rc $out"
cmp -s ../rec.bin data.bin; check "... byte for byte" 0 $?
rm data.bin
out=$(win repair data.PLK | tail -n 2 | paste -sd'|'); rc=$?
check "repair copies it under the piece's name" "0 pieces rebuilt: 1|finished" "$rc $out"
cmp -s data.004 data.004.bak; check "... leaving the user's file as it was" 0 $?
rm data.004.bak
mkdir kept && mv data*.par2 kept/ && rm data.002
out=$(win recombine --recovery-file kept/data.vol0+4.par2 --recovery-file kept/data.vol4+4.par2 data.PLK); rc=$?
check "a join with recovery files named from another folder" "0 finished (pieces rebuilt: 1)" "$rc $out"
cmp -s ../rec.bin data.bin; check "... byte for byte" 0 $?
rm data.bin
out=$(win repair --recovery-folder kept data.PLK | paste -sd'|'); rc=$?
check "repair with a folder of recovery files" "0 pieces rebuilt: 1|finished" "$rc $out"
cat data.00? | cmp -s ../rec.bin -; check "... byte for byte" 0 $?
cd .. || exit 1

if [ -n "${PELK_CLI_ZIP:-}" ]; then
    echo "== the zip"
    mkdir unzipped && (cd unzipped && cmake -E tar xf "$PELK_CLI_ZIP")
    check "the zip holds the two programs and their README" "README.txt pelk-cli.exe pelk.exe" "$(ls unzipped | paste -sd' ')"
    check "... whose lines end in CR LF" 0 "$(grep -c -v $'\r$' unzipped/README.txt)"
    check "... and the program runs on its own" "pelk-cli $(lines <(wine "$exe" --version) | cut -d' ' -f2)" \
        "$(wine unzipped/pelk-cli.exe --version < /dev/null | tr -d '\r')"
    rm -r unzipped
fi

if [ -n "$linux" ]; then
    echo "== sets the Linux build and the Windows build join for each other"
    mkdir from-linux from-windows
    cp -p data.bin from-linux/ && cp -p data.bin from-windows/
    (cd from-linux && "$linux" divide -q -b 1000000 --batch --checksum data.bin > /dev/null)
    (cd from-windows && win divide -q -b 1000000 --batch --checksum data.bin > /dev/null)
    for f in data.001 data.002 data.003 data.PLK data.BAT data.sha256; do
        cmp -s "from-linux/$f" "from-windows/$f"; check "$f the same from both builds" 0 $?
    done
    check "pieces' times the same from both builds" "$(times_of from-linux/data.00?)" "$(times_of from-windows/data.00?)"
    rm from-linux/data.bin from-windows/data.bin
    out=$(cd from-linux && win recombine -q data.PLK); rc=$?
    check "Windows joins the Linux set" "0 " "$rc $out"
    out=$(cd from-windows && "$linux" recombine -q data.PLK); rc=$?
    check "Linux joins the Windows set" "0 " "$rc $out"
    for dir in from-linux from-windows; do
        cmp -s data.bin "$dir/data.bin"; check "$dir joined byte for byte" 0 $?
        check "$dir joined with its time" "$(times_of data.bin)" "$(times_of "$dir/data.bin")"
    done

    # Recovery files: the same bytes from both builds, and each build rebuilds the other's set.
    rm -rf from-linux/* from-windows/*
    cp -p data.bin from-linux/ && cp -p data.bin from-windows/
    (cd from-linux && "$linux" divide -q -b 500000 -r 2 data.bin > /dev/null)
    (cd from-windows && win divide -q -b 500000 -r 2 data.bin > /dev/null)
    for f in data.par2 data.vol00+6.par2 data.vol06+5.par2 data.vol11+5.par2; do
        cmp -s "from-linux/$f" "from-windows/$f"; check "$f the same from both builds" 0 $?
    done
    rm from-linux/data.bin from-windows/data.bin from-linux/data.002 from-windows/data.004
    out=$(cd from-linux && win recombine -q data.PLK); rc=$?
    check "Windows rebuilds and joins the Linux set" "0 " "$rc $out"
    out=$(cd from-windows && "$linux" recombine -q data.PLK); rc=$?
    check "Linux rebuilds and joins the Windows set" "0 " "$rc $out"
    for dir in from-linux from-windows; do
        cmp -s data.bin "$dir/data.bin"; check "$dir rebuilt and joined byte for byte" 0 $?
    done
    out=$(cd from-linux && win repair -q data.PLK); rc=$?
    check "Windows repairs the Linux set" "0 " "$rc $out"
    out=$(cd from-windows && "$linux" repair -q data.PLK); rc=$?
    check "Linux repairs the Windows set" "0 " "$rc $out"
    for dir in from-linux from-windows; do
        cat "$dir"/data.00? | cmp -s data.bin -; check "$dir repaired byte for byte" 0 $?
    done
fi

[ "$failures" -eq 0 ] && echo "pelk-cli.exe: all checks passed"
exit $((failures > 0))
