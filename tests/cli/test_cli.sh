#!/usr/bin/env bash
# pelk-cli from the outside: what it prints, its exit status, and the files it leaves.
set -u
cli=${PELK_CLI:?set PELK_CLI to the pelk-cli binary}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
export LC_ALL=C.UTF-8
unset LC_MESSAGES LANG
failures=0

check() { # description, expected, actual
    if [ "$2" != "$3" ]; then
        printf 'FAIL %s\n  expected: %q\n  actual:   %q\n' "$1" "$2" "$3"
        failures=$((failures + 1))
    fi
}

head -c 3000000 /dev/urandom > report.doc

out=$("$cli" divide --batch report.doc 2>err); rc=$?
check "divide exits 0" 0 "$rc"
check "divide prints each piece, then finished" "report.001
report.002
report.003
finished" "$(printf '%s\n' "$out" | tail -n 4)"
check "divide first prints the drive space" "drive space" "$(printf '%s\n' "$out" | head -n 1 | cut -d' ' -f1-2)"
check "no bars when stderr is not a terminal" "" "$(cat err)"
check "info file" "report.doc|3|" "$(tr -d '\n' < report.PLK | tr '\r' '|')"
test -f report.BAT; check "batch file written with --batch" 0 $?

mkdir join && cd join || exit 1
out=$("$cli" recombine --quiet ../report.PLK); rc=$?
check "recombine without pieces fails" "1 piece report.001 not found" "$rc $out"
mv ../report.0* . 
out=$("$cli" recombine --quiet ../report.PLK); rc=$?
check "recombine --quiet prints only the last message" "0 finished" "$rc $out"
cmp -s report.doc ../report.doc; check "recombined file equals the source" 0 $?
out=$("$cli" recombine ../report.PLK); rc=$?
check "existing target is refused" "1 recombined file exists already" "$rc $out"
cd ..

for size in 1.44M 1.25M 720K 1440000; do
    "$cli" divide --quiet --size "$size" report.doc > /dev/null; rc=$?
    check "size $size accepted" 0 "$rc"
done
out=$("$cli" divide --size=3000001 report.doc | tail -n 1)
check "size larger than the source" "3000000 smaller than dividing size" "$out"

for args in "" "divide" "divide --size 0 report.doc" "divide --size 4294967296 report.doc" \
            "divide --size 1.5M report.doc" "divide a b" "divide --bogus report.doc" "recombine --batch x.PLK" \
            "frobnicate x"; do
    # shellcheck disable=SC2086
    "$cli" $args > out 2> err; rc=$?
    check "usage error for '$args'" "2 yes" "$rc $(grep -q '^Usage:' err && echo yes)"
    check "usage error '$args' prints nothing on stdout" "" "$(cat out)"
done

out=$("$cli" recombine report.txt); rc=$?
check "another extension is refused" "1 not an info file (.PLK)" "$rc $out"
out=$("$cli" divide missing.doc); rc=$?
check "missing source" "1 no such file existing" "$rc $out"
out=$(LC_ALL=ja_JP.UTF-8 "$cli" divide missing.doc)
check "Japanese locale" "ファイルなし" "$out"
out=$(LC_ALL= LC_MESSAGES=ja_JP.UTF-8 LANG=en_US.UTF-8 "$cli" divide missing.doc)
check "LC_MESSAGES before LANG" "ファイルなし" "$out"

"$cli" --help | grep -q '^Usage:'; check "--help prints usage on stdout" 0 $?
check "--version" "pelk-cli 1.0.0.1" "$("$cli" --version)"

# Standard output that cannot be written is not a success.
"$cli" divide --size 1.44M report.doc > /dev/full 2>/dev/null; rc=$?
check "full standard output fails" 1 "$rc"

if command -v script > /dev/null; then
    script -qec "$cli divide --quiet report.doc" /dev/null > tty.out
    grep -q '\[#' tty.out; check "bars drawn on a terminal" 0 $?
fi

[ "$failures" -eq 0 ] && echo "all pelk-cli checks passed"
exit $((failures > 0))
