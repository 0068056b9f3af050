#!/usr/bin/env bash
# pelk-cli from the outside: what it prints, its exit status, and the files it leaves.
set -u
cli=${PELK_CLI:?set PELK_CLI to the pelk-cli binary}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
. "$(dirname "${BASH_SOURCE[0]}")/check.sh"

head -c 3000000 /dev/urandom > report.doc

out=$("$cli" divide --batch report.doc 2>err); rc=$?
check "divide prints only the outcome" "0 finished" "$rc $out"
check "no bars when stderr is not a terminal" "" "$(cat err)"
out=$("$cli" divide -v report.doc 2>err); rc=$?
check "-v prints each piece, then finished" "report.001
report.002
report.003
finished" "$(printf '%s\n' "$out" | tail -n 4)"
# The figure itself is checked in test_human_size; here its form, in the progress line's units.
[[ $(head -n 1 <<< "$out") =~ ^free\ space:\ [0-9]+(\.[0-9]{1,2})?\ (B|KiB|MiB|GiB|TiB|PiB|EiB)$ ]]
check "-v first prints the free space in the progress line's units" 0 $?
out=$("$cli" divide -q report.doc 2>err); rc=$?
check "-q prints nothing when finished" "0 |" "$rc $out|$(cat err)"
check "info file" "report.doc|3|" "$(tr -d '\n' < report.PLK | tr '\r' '|')"
# The first run's batch file went with its set: it would join what this run did not make.
test -e report.BAT; check "a batch file the run was not asked for goes with the older set" 1 $?
"$cli" divide -q --batch report.doc
test -f report.BAT; check "batch file written with --batch" 0 $?

mkdir join && cd join || exit 1
# The pieces are looked up beside the info file; the joined file goes into the current directory.
out=$("$cli" recombine --quiet ../report.PLK); rc=$?
check "recombine --quiet prints nothing" "0 " "$rc $out"
cmp -s report.doc ../report.doc; check "recombined file equals the source" 0 $?
out=$("$cli" recombine ../report.PLK 2>err); rc=$?
check "existing target is refused on stderr alone" "1 |pelk-cli: the joined file exists already: report.doc" "$rc $out|$(cat err)"
mkdir ../elsewhere
out=$("$cli" recombine --quiet -C ../elsewhere ../report.PLK); rc=$?
check "recombine -C joins into the folder" "0 " "$rc $out"
cmp -s ../elsewhere/report.doc ../report.doc; check "... the joined file there" 0 $?
rm -r ../elsewhere
rm report.doc && mkdir pieces && mv ../report.0* pieces/
out=$("$cli" recombine --quiet ../report.PLK 2>&1); rc=$?
check "recombine without pieces beside the info file fails" "1 pelk-cli: piece not found: report.001" "$rc $out"
mv pieces/report.0* .. && rmdir pieces
cd ..

for size in 1.44M 1.25M 720K 1440000; do
    "$cli" divide --quiet --size "$size" report.doc > /dev/null; rc=$?
    check "size $size accepted" 0 "$rc"
done
mkdir one && out=$("$cli" divide -C one --size=3000001 report.doc); rc=$?
check "a source smaller than the piece size becomes one piece" "0 finished report.doc|1|" \
    "$rc $out $(tr -d '\n' < one/report.PLK | tr '\r' '|')"
cmp -s one/report.001 report.doc; check "... which holds the whole source" 0 $?
rm -r one

for args in "" "divide" "divide --size 0 report.doc" "divide --size 4294967296 report.doc" \
            "divide --size 1.3K report.doc" "divide a b" "divide --bogus report.doc" "recombine --batch x.PLK" \
            "frobnicate x" "divide -n 0 report.doc" "divide -b 1M -n 2 report.doc" "divide report.doc -b" "-q divide x"; do
    # shellcheck disable=SC2086
    "$cli" $args > out 2> err; rc=$?
    check "usage error for '$args': one line, then where help is" "2 2 pelk-cli: Try 'pelk-cli --help'." \
        "$rc $(wc -l < err) $(head -n 1 err | cut -d' ' -f1) $(tail -n 1 err)"
    check "usage error '$args' prints nothing on stdout" "" "$(cat out)"
done
"$cli" divide --size 1.3K report.doc 2> err
check "usage error names the problem" "pelk-cli: invalid piece size '1.3K': not a whole number of bytes" "$(head -n 1 err)"
LC_ALL=ja_JP.UTF-8 "$cli" divide --bogus report.doc 2> err
check "usage error in Japanese" "pelk-cli: 不明なオプション '--bogus'|'pelk-cli --help' を参照してください。" \
    "$(paste -sd'|' err)"

out=$(LC_ALL=ja_JP.UTF-8 "$cli" divide missing.doc 2>&1)
check "Japanese locale" "pelk-cli: ファイルがありません: missing.doc" "$out"
out=$(LC_ALL= LC_MESSAGES=ja_JP.UTF-8 LANG=en_US.UTF-8 "$cli" divide missing.doc 2>&1)
check "LC_MESSAGES before LANG" "pelk-cli: ファイルがありません: missing.doc" "$out"

"$cli" --help | grep -q '^Usage:'; check "--help prints usage on stdout" 0 $?
check "--version" "pelk-cli 1.0.0.1" "$("$cli" --version)"
check "-V" "pelk-cli 1.0.0.1" "$("$cli" -V)"
for command in divide recombine verify checksum; do
    for flag in -h --help; do
        out=$("$cli" "$command" "$flag" 2>err); rc=$?
        check "$command $flag shows the command's help" "0 Usage: pelk-cli $command " "$rc $(head -n 1 <<< "$out" | cut -d' ' -f1-3) "
        check "$command $flag writes nothing to stderr" "" "$(cat err)"
    done
    check "$command help in Japanese" "使い方: pelk-cli $command" \
        "$(LC_ALL= LC_MESSAGES= LANG=ja_JP.UTF-8 "$cli" "$command" --help | head -n 1 | cut -d' ' -f1-3)"
done
"$cli" -h | grep -q '720K = 720,000'; check "help names the floppy size 720K" 0 $?
LC_ALL=ja_JP.UTF-8 "$cli" --help | grep -q '^使い方: pelk-cli divide'; check "program help in Japanese" 0 $?

# Standard output that cannot be written is not a success.
"$cli" divide --size 1.44M report.doc > /dev/full 2>/dev/null; rc=$?
check "full standard output fails" 1 "$rc"

if command -v script > /dev/null; then
    script -qec "$cli divide report.doc" /dev/null > tty.out
    grep -q 'piece [0-9]*/3  [0-9]*%' tty.out; check "progress drawn on a terminal" 0 $?
    script -qec "$cli divide --quiet report.doc" /dev/null > tty.out
    check "--quiet draws nothing on a terminal" "" "$(cat tty.out)"
fi

# Piece sizes as written, and -n, against the pieces they give.
sizes() { # the sizes of report.001 .. report.N
    local f
    for f in report.[0-9][0-9][0-9]; do stat -c %s "$f"; done | paste -sd' '
}
for row in "1M:1048576 1048576 902848" "1MB:1000000 1000000 1000000" "1.5M:1572864 1427136" \
           "2929.6875KiB:3000000" "0.5m:524288 524288 524288 524288 524288 378560" \
           "720K:720000 720000 720000 720000 120000"; do
    rm -f report.[0-9][0-9][0-9]
    "$cli" divide -q -b "${row%%:*}" report.doc > /dev/null 2>&1
    check "-b ${row%%:*} gives these pieces" "${row#*:}" "$(sizes)"
done
for row in "1:3000000" "3:1000000 1000000 1000000" "7:428572 428572 428572 428572 428572 428572 428568"; do
    rm -f report.[0-9][0-9][0-9]
    "$cli" divide -q -n "${row%%:*}" report.doc > /dev/null 2>&1
    check "-n ${row%%:*} gives these pieces" "${row#*:}" "$(sizes)"
done
printf 123456789 > nine.bin
out=$("$cli" divide -n 4 nine.bin 2>err); rc=$?
check "-n 4 of 9 bytes is refused with the counts that work, on stderr alone" \
    "1 |pelk-cli: 9 bytes cannot be divided into exactly 4 pieces: -b 3 gives 3 pieces, -b 2 gives 5: nine.bin" \
    "$rc $out|$(cat err)"
test ! -e nine.001 && test ! -e nine.PLK; check "-n refusal writes nothing" 0 $?
out=$("$cli" divide -n 10 nine.bin 2>&1); rc=$?
check "more pieces than bytes" \
    "1 pelk-cli: 9 bytes cannot be divided into 10 pieces: every piece holds at least 1 byte: nine.bin" "$rc $out"
: > empty.bin
out=$("$cli" divide -n 2 empty.bin 2>&1); rc=$?
check "-n of an empty file" "1 pelk-cli: an empty file cannot be divided into pieces: empty.bin" "$rc $out"

# -C: everything into the folder, the source left where it is.
mkdir -p stick
out=$(cd / && "$cli" divide -q -n 2 -C "$work/stick" --batch "$work/report.doc"); rc=$?
check "divide -C finishes" "0 " "$rc $out"
check "divide -C writes the set into the folder" "report.001 report.002 report.BAT report.PLK report.sha256" \
    "$(ls stick | paste -sd' ')"
(cd stick && "$cli" recombine -q report.PLK > /dev/null && cmp -s report.doc ../report.doc)
check "the folder's set joins back" 0 $?
out=$("$cli" divide -C no-such-folder report.doc 2>err); rc=$?
check "divide -C into a missing folder names the folder and the reason" \
    "1 |pelk-cli: cannot use the folder: no-such-folder: No such file or directory" "$rc $out|$(cat err)"
mkdir -p readonly
if [ "$(id -u)" -eq 0 ] && mount --bind readonly readonly 2>/dev/null; then
    mount -o remount,bind,ro readonly
    mounted=1
else
    mounted=0
    chmod 555 readonly
fi
if [ "$mounted" -eq 1 ] || [ "$(id -u)" -ne 0 ]; then
    out=$("$cli" divide -q -C readonly report.doc 2>err); rc=$?
    check "divide -C into a read-only folder fails" "1 |pelk-cli: cannot write: " "$rc $out|$(cut -d: -f1-2 err): "
    check "... and leaves it empty" "" "$(ls readonly)"
else
    echo "SKIP read-only folder: root without mount"
fi
[ "$mounted" -eq 1 ] && umount readonly

# Each failure: nothing on stdout, one line on stderr with the program's name, the message and the file.
mkdir -p adir outcomes && cd outcomes || exit 1
head -c 5000 /dev/urandom > small.doc
"$cli" divide -q -b 2000 small.doc > /dev/null
mv small.doc kept.doc
: > empty.doc
cp kept.doc 'back\slash.doc' && cp small.PLK 'back\slash.PLK'
mkdir -p joined/small.doc
while IFS='|' read -r args line; do
    # shellcheck disable=SC2086
    out=$("$cli" $args 2>err); rc=$?
    check "'$args' fails with one line on stderr" "1 |$line" "$rc $out|$(cat err)"
done <<'EOF_CASES'
divide ../missing.doc|pelk-cli: no such file: ../missing.doc
divide ../adir|pelk-cli: is a directory: ../adir
divide empty.doc|pelk-cli: cannot divide an empty file: empty.doc
divide -b 1000 small.001|pelk-cli: the file has a name its own pieces use: small.001
recombine small.txt|pelk-cli: neither an info file (.PLK) nor a piece (.000, .001): small.txt
recombine missing.PLK|pelk-cli: no such info file: missing.PLK
verify missing.PLK|pelk-cli: no such info file: missing.PLK
checksum missing.PLK|pelk-cli: no such info file: missing.PLK
recombine missing.001|pelk-cli: no such piece: missing.001
recombine small.002|pelk-cli: not the first piece: the set begins with small.001: small.002
recombine -C joined small.PLK|pelk-cli: the joined file exists already: joined/small.doc
divide back\slash.doc|pelk-cli: the file name holds a backslash, which a set's names read as a folder separator: rename it: back\\slash.doc
verify back\slash.PLK|pelk-cli: the file name holds a backslash, which a set's names read as a folder separator: rename it: back\\slash.PLK
EOF_CASES
check "... a refused backslash name writes nothing (its set would be slash.*)" 0 "$(ls | grep -c -e '^slash\.' -e '^back.*\.00')"
rm 'back\slash.doc' 'back\slash.PLK'
rmdir joined/small.doc
# An info file that cannot be read is passed over by a join from the first piece.
cp small.PLK info.keep && printf 'small.doc\r\n0\r\n' > small.PLK
out=$("$cli" recombine -q -C joined small.001 2>err); rc=$?
check "a join from the first piece goes on past a damaged info file" "0 |" "$rc $out|$(cat err)"
cmp -s kept.doc joined/small.doc; check "... into the file the info file names" 0 $?
out=$("$cli" recombine -C joined small.PLK 2>err); rc=$?
check "... which, named itself, is named in the refusal" "1 |pelk-cli: the info file counts no pieces: small.PLK" "$rc $out|$(cat err)"
mv info.keep small.PLK && rm joined/small.doc
mv small.003 away
out=$("$cli" recombine small.PLK 2>err); rc=$?
check "missing piece" "1 |pelk-cli: piece not found: small.003" "$rc $out|$(cat err)"
out=$("$cli" verify small.PLK 2>err); rc=$?
check "verify reports each piece on stdout, the failure on stderr" \
    "1 small.001: checksum OK|small.002: checksum OK|small.003: not found|pelk-cli: the set is damaged: small.PLK" \
    "$rc $(paste -sd'|' <<< "$out")|$(cat err)"
mv away small.003
"$cli" recombine -q small.PLK > /dev/null 2>err
check "a finished run writes nothing to stderr" "" "$(cat err)"
out=$(LC_ALL=ja_JP.UTF-8 "$cli" recombine small.PLK 2>err); rc=$?
check "failure line in Japanese" "1 |pelk-cli: 結合ファイルがすでにあります: small.doc" "$rc $out|$(cat err)"
# Checksums in depth are tests/cli/test_checksums.py; here only that the commands answer as commands do.
for args in "verify small.PLK" "checksum small.PLK" "verify small.PLK"; do
    # shellcheck disable=SC2086
    "$cli" $args > /dev/null 2> err; rc=$?
    check "'$args' finishes quietly on stderr" "0 " "$rc $(cat err)"
done
cd .. || exit 1

# photo.jpg and photo.png both make the set "photo": dividing one never replaces the other's set unasked.
mkdir -p same-names && cd same-names || exit 1
head -c 3000000 /dev/urandom > photo.jpg
head -c 2000000 /dev/urandom > photo.png
while IFS='|' read -r arrange args expected; do
    rm -f photo.[0-9]* photo.PLK photo.sha256
    "$cli" divide -q -b 1M --checksum photo.jpg
    eval "$arrange"
    before=$(sha256sum photo.* | sort)
    out=$(eval "\"\$cli\" divide -b 1M $args" 2>&1); rc=$?
    check "divide $args after '$arrange'" "$expected" "$rc $out"
    if [ "$rc" -ne 0 ]; then
        check "divide $args after '$arrange': nothing changed" "$before" "$(sha256sum photo.* | sort)"
    fi
done <<'ROWS'
true|photo.png|1 pelk-cli: holds the set of another file, photo.jpg (--replace replaces it): photo.PLK
rm photo.PLK|photo.png|1 pelk-cli: holds the set of another file, photo.jpg (--replace replaces it): photo.sha256
true|- photo.png < photo.png|1 pelk-cli: holds the set of another file, photo.jpg (--replace replaces it): photo.PLK
true|photo.jpg|0 finished
true|--replace photo.png|0 finished
ROWS
"$cli" recombine -q -o again.png photo.PLK 2> /dev/null
cmp -s again.png photo.png; check "the replacing set is photo.png's" 0 $?
cd .. || exit 1

[ "$failures" -eq 0 ] && echo "all pelk-cli checks passed"
exit $((failures > 0))
