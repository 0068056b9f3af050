#!/usr/bin/env bash
# pelk-cli in pipes: dividing what standard input holds (published only when it ends), joining onto standard
# output (each piece checked before its bytes leave), and naming the joined file; through real tar both ways.
set -u
cli=${PELK_CLI:?set PELK_CLI to the pelk-cli binary}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
. "$(dirname "${BASH_SOURCE[0]}")/check.sh"

mkdir -p tree/sub && head -c 300000 /dev/urandom > tree/a.bin && head -c 1234 /dev/urandom > tree/sub/b.txt

# tar into divide, recombine into tar: the tree comes back.
mkdir set && out=$(tar c tree | "$cli" divide -b 64K --checksum -C set - tree.tar 2>err); rc=$?
check "tar | divide - finishes" "0 finished|" "$rc $out|$(cat err)"
check "the info file names the set's NAME" "tree.tar|$(($(tar c tree | wc -c) / 65536 + 1))|" \
    "$(tr -d '\n' < set/tree.PLK | tr '\r' '|')"
(cd set && sha256sum --quiet -c --ignore-missing tree.sha256) > /dev/null 2>&1
check "the checksum file holds what sha256sum computes" 0 $?
mkdir back && (cd back && "$cli" recombine -o - ../set/tree.PLK | tar x) 2> err; rc=$?
check "recombine -o - | tar x" "0 " "$rc $(cat err)"
diff -r tree back/tree > /dev/null; check "... gives the tree back" 0 $?
"$cli" recombine -o - set/tree.PLK | cmp -s - <(tar c tree); check "-o - writes exactly the joined file" 0 $?
"$cli" recombine -v -o - set/tree.PLK 2> /dev/null | cmp -s - <(tar c tree)
check "-v adds nothing to the data on standard output" 0 $?

# A reader that stops early (head): the run ends as coreutils' tools do there, silent, with the status a shell
# gives a tool a closed pipe ended (128 + SIGPIPE).
"$cli" recombine -o - set/tree.PLK 2> err | head -c 10 > /dev/null; rc=${PIPESTATUS[0]}
check "recombine -o - | head: silent, 141" "141 " "$rc $(cat err)"

# Another tool's set onto standard output.
mkdir other && head -c 1001 /dev/urandom > other/g.bin && (cd other && split -d -a 3 -b 300 g.bin g.bin.)
"$cli" recombine -o - other/g.bin.000 | cmp -s - other/g.bin; check "split's set from .000 onto standard output" 0 $?

# A damaged piece: the pieces before it are sent, none of its bytes, and the run says so.
cp -r set damaged && damage_byte damaged/tree.003 100
"$cli" recombine -o - damaged/tree.PLK > sent 2> err; rc=$?
check "a damaged piece ends the run" "1 pelk-cli: the piece is damaged: tree.003" "$rc $(cat err)"
cat damaged/tree.001 damaged/tree.002 | cmp -s - sent; check "... after the pieces before it, whole" 0 $?
rm damaged/tree.sha256 && truncate -s 100 damaged/tree.002
"$cli" recombine -o - damaged/tree.PLK > sent 2> err; rc=$?
check "without a checksum file a piece of the wrong size is found before anything is sent" \
    "1 0 pelk-cli: the piece has the wrong size: tree.002" "$rc $(wc -c < sent) $(cat err)"

# -o FILE: another name, in -C's folder; never over an existing file.
mkdir named && out=$("$cli" recombine -C named -o copy.tar set/tree.PLK 2>err); rc=$?
check "-o FILE names the joined file" "0 finished|" "$rc $out|$(cat err)"
tar c tree | cmp -s - named/copy.tar; check "... which is the whole file" 0 $?
out=$("$cli" recombine -C named -o copy.tar set/tree.PLK 2>err); rc=$?
check "-o FILE never replaces" "1 |pelk-cli: the joined file exists already: named/copy.tar" "$rc $out|$(cat err)"

# Nothing is published before the input ends: a writer that has handed over more than a pipe holds and
# keeps the pipe open finds no file of the set (only the hidden lock and staging folder); once it closes,
# the set is there.
mkdir late && mkfifo feed
"$cli" divide -b 64K -C late - late.bin < feed > late.out 2>&1 &
pid=$!
exec 3> feed
head -c 1000000 /dev/urandom > late.src
cat late.src >&3 # returns once the run has read all but what the pipe buffers: several pieces' worth
check "while the input is open, no file of the set is there" "" "$(ls -A late | grep -v '^\.pelk\.lock$' | grep -v '^\.pelk-[0-9a-f]*$')"
exec 3>&-
wait "$pid"; rc=$?
check "once it ends the set is published" "0 finished 16" "$rc $(cat late.out) $(ls late | grep -c '^late\.0')"
"$cli" recombine -o - late/late.PLK | cmp -s - late.src; check "... and joins into the input" 0 $?

# Pieces of every size from one byte on, the last one shorter where the input ends inside it: the set joins
# into the input (a piece filled by its first byte once ended the input there).
printf 'abcdefg' > seven.src
while read -r size pieces; do
    rm -rf sized && mkdir sized
    "$cli" divide -q -b "$size" -C sized - seven.bin < seven.src
    check "$size-byte pieces of 7 bytes from standard input" "$pieces" "$(ls sized | grep -c '^seven\.0')"
    "$cli" recombine -o - sized/seven.PLK | cmp -s - seven.src; check "... join into the input" 0 $?
done <<'ROWS'
1 7
2 4
7 1
8 1
ROWS

# More pieces than the process may hold open: they wait in the staging folder as a division's do.
mkdir many && head -c 600 /dev/urandom > many.src
(ulimit -n 64 && "$cli" divide -b 2 --checksum -C many - many.bin < many.src > many.out 2>&1); rc=$?
check "300 pieces from standard input with room for 64 descriptors" "0 finished 300" \
    "$rc $(cat many.out) $(ls many | grep -c '^many\.[0-9]')"
(cd many && sha256sum --quiet -c --ignore-missing many.sha256) > /dev/null 2>&1; check "... each piece checked" 0 $?
"$cli" recombine -o - many/many.PLK | cmp -s - many.src; check "... and they join into the input" 0 $?

# Interrupted while waiting for input: nothing of the run, the set that was there untouched.
mkdir kept && head -c 5000 /dev/urandom > kept/k.bin && (cd kept && "$cli" divide -q -b 2000 k.bin)
before=$(cd kept && ls && cat k.*  | sha256sum)
rm -f feed && mkfifo feed
"$cli" divide -b 1000 -C kept - k.bin < feed > int.out 2> int.err &
pid=$!
exec 3> feed
printf 'some bytes' >&3
for _ in $(seq 3000); do # until the run waits on its input (a hang ends this, nothing else)
    grep -q 'pipe_read' "/proc/$pid/wchan" 2> /dev/null && break
    sleep 0.01
done
kill -INT "$pid"
wait "$pid"; rc=$?
exec 3>&-
check "an interrupted input run" "130 |pelk-cli: interrupted: k.bin" "$rc $(cat int.out)|$(cat int.err)"
check "... leaves the set that was there as it was" "$before" "$(cd kept && ls && cat k.* | sha256sum)"

# Standard input redirected from a piece of the set it would write: refused, the piece kept.
(cd kept && "$cli" divide -b 1000 - k.bin < k.002) > out 2> err; rc=$?
check "input read from one of its own pieces is refused" \
    "1 |pelk-cli: the file would be overwritten by its own pieces: k.002" "$rc $(cat out)|$(cat err)"
check "... and the set is as it was" "$before" "$(cd kept && ls && cat k.* | sha256sum)"

# A volume that fills up: the run ends with the folder's free space named and leaves nothing behind.
mkdir small
if [ "$(id -u)" -eq 0 ] && mount -t tmpfs -o size=3m tmpfs small 2> /dev/null; then
    head -c 5000000 /dev/urandom | "$cli" divide -b 1500K -C small - big.bin > out 2> err; rc=$?
    [[ $(cat err) =~ ^pelk-cli:\ (not\ enough\ free\ space:\ .*\ needed,\ .*\ free:\ small|cannot\ write:\ big\.[0-9]+:\ No\ space\ left\ on\ device)$ ]]
    check "a full volume ends the input's run with its reason ($(cat err))" "1 0 " "$rc $? $(cat out)"
    check "... and nothing of the run left" "" "$(ls -A small | grep -v '^\.pelk\.lock$')"
    umount small
else
    echo "SKIP full volume: needs root to mount a small tmpfs"
fi

# Usage and input failures: nothing on standard output, the reason on standard error.
while IFS='|' read -r args line; do
    # shellcheck disable=SC2086
    printf 'abc' | "$cli" $args > out 2> err; rc=$?
    check "'$args'" "|$line" "$(cat out)|$(head -n 1 err)"
    check "'$args' exit status" "$([[ $line == *empty* ]] && echo 1 || echo 2)" "$rc"
done <<'ROWS'
divide -|pelk-cli: dividing standard input needs the set's NAME: pelk-cli divide -b SIZE - NAME
divide - x.bin|pelk-cli: dividing standard input needs the piece size (-b SIZE)
divide -n 2 - x.bin|pelk-cli: --number needs a file whose size is known: standard input's is not
divide -b 1K a.bin b.bin|pelk-cli: unexpected argument 'b.bin'
recombine -o|pelk-cli: option '--output' needs a value
ROWS
: | "$cli" divide -b 1K - empty.bin > out 2> err; rc=$?
check "empty input" "1 |pelk-cli: cannot divide an empty file: empty.bin" "$rc $(cat out)|$(cat err)"

[ "$failures" -eq 0 ] && echo "all pipe checks passed"
exit $((failures > 0))
