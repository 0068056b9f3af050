#!/usr/bin/env bash
# Sets that other tools write — split's numbered and lettered pieces in every width and both starts, 7-Zip's
# volumes — join from their first piece into exactly what the pieces hold, or are refused with nothing written.
set -u
cli=${PELK_CLI:?set PELK_CLI to the pelk-cli binary}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
. "$(dirname "${BASH_SOURCE[0]}")/check.sh"

# What a join of a set without an info file or a checksum file says on stderr: no count to check the end by.
unchecked_end() { # the set's last piece
    echo "pelk-cli: no info file and no checksum file: the set's end cannot be checked, a piece missing after $1 would not be noticed"
}

# split's options, the source's size, the prefix ("-" for split's own, x), the piece to name and the file it
# joins into: each set joins whole. -n K gives the last piece the remainder (longer than the others), -b the rest
# (shorter); letters left at split's width widen past yz (xyz, xzaaa, ...).
while IFS='|' read -r options size prefix first joined; do
    rm -rf set out && mkdir set out
    head -c "$size" /dev/urandom > g.bin
    [ "$prefix" = - ] && prefix=
    # shellcheck disable=SC2086
    (cd set && split $options ../g.bin $prefix) || { check "split $options" 0 $?; continue; }
    out=$("$cli" recombine -C out "set/$first" 2>err); rc=$?
    check "split $options $prefix: joins from $first" "0 finished|$(unchecked_end "$(ls set | sort | tail -n 1)")" \
        "$rc $out|$(cat err)"
    cmp -s g.bin "out/$joined"; check "split $options $prefix: $joined is the file split" 0 $?
done <<'ROWS'
-d -b 300|1001|g.bin.|g.bin.00|g.bin
-d -a 3 -b 300|1001|g.bin.|g.bin.000|g.bin
-d -a 4 -b 300|1001|g.bin.|g.bin.0000|g.bin
-d -a 5 -b 1000|1000|g.bin.|g.bin.00000|g.bin
-d -a 6 -b 7|100|g.bin.|g.bin.000000|g.bin
--numeric-suffixes=1 -a 3 -b 300|1001|g.bin.|g.bin.001|g.bin
--numeric-suffixes=1 -a 4 -b 300|900|g.bin.|g.bin.0001|g.bin
--numeric-suffixes=1 -a 3 -n 7|1000|g.bin.|g.bin.001|g.bin
-d -n 7|1000|g.bin.|g.bin.00|g.bin
-d -a 3 -n 3|1000|g.bin.|g.bin.000|g.bin
-d -a 3 -b 5000|1000|g.bin.|g.bin.000|g.bin
-b 300|1001|-|xaa|x
-b 300|1001|g.bin.|g.bin.aa|g.bin
-b 300|1001|part|partaa|part
-a 1 -b 40|1001|v.|v.a|v
-a 3 -b 300|1001|g.bin.|g.bin.aaa|g.bin
-a 4 -n 3|1000|-|xaaaa|x
-a 5 -b 1000|1000|sub.|sub.aaaaa|sub
-a 6 -b 7|100|-|xaaaaaa|x
-n 7|1000|-|xaa|x
-a 2 -b 1|676|-|xaa|x
-b 1|700|-|xaa|x
-b 1|700|data.|data.aa|data
ROWS

# The end is unchecked only where nothing else counts the pieces: a checksum file of the set, or an info file,
# lists them. -q says nothing; a join to standard output still warns on stderr.
rm -rf set && mkdir set && head -c 1001 /dev/urandom > g.bin && (cd set && split -d -b 300 ../g.bin g.bin.)
while IFS='|' read -r arrange options named warning; do
    rm -rf try out && mkdir out && cp -r set try && (cd try && eval "$arrange")
    # shellcheck disable=SC2086
    "$cli" recombine $options "try/$named" > out/said 2> err; rc=$?
    [ "$warning" = yes ] && warning=$(unchecked_end g.bin.03) || warning=
    check "after '$arrange', recombine $options: the end's warning" "0 |$warning" "$rc |$(cat err)"
    cat $(ls try/g.bin.0* | sort) | cmp -s - "$(ls out/g.bin 2> /dev/null || echo out/said)"; check "... and the set joined" 0 $?
done <<'ROWS'
true|-C out|g.bin.00|yes
true|-q -C out|g.bin.00|
true|-v -C out|g.bin.00|yes
true|-o -|g.bin.00|yes
true|-q -o -|g.bin.00|
sha256sum g.bin.0? > g.bin.sha256|-C out|g.bin.00|
sha256sum g.bin.0? > g.bin.sha256|-o -|g.bin.00|
for n in 3 2 1 0; do mv g.bin.0$n g.bin.00$((n + 1)); done; printf 'g.bin\r\n4\r\n' > g.bin.PLK|-C out|g.bin.001|
ROWS

# What is refused, and the one line that says why; nothing is created. The same file split into numbered and
# into lettered pieces.
rm -rf digits letters && mkdir digits letters
head -c 1001 /dev/urandom > g.bin
(cd digits && split -d -a 3 -b 300 ../g.bin g.bin.)
(cd letters && split -b 300 ../g.bin)
while IFS='|' read -r set arrange named line; do
    rm -rf try out && mkdir out && cp -r "$set" try && (cd try && eval "$arrange")
    out=$("$cli" recombine -C out "try/$named" 2>err); rc=$?
    check "$set: $named after '$arrange': refused" "1 |$line" "$rc $out|$(cat err)"
    check "$set: $named after '$arrange': nothing written" "" "$(ls -A out)"
done <<'ROWS'
digits|true|g.bin.001|pelk-cli: not the first piece: the set begins with g.bin.000: try/g.bin.001
digits|true|g.bin.003|pelk-cli: not the first piece: the set begins with g.bin.000: try/g.bin.003
digits|rm g.bin.002|g.bin.000|pelk-cli: piece not found: g.bin.002
digits|rm g.bin.000 g.bin.001|g.bin.002|pelk-cli: piece not found: g.bin.001
digits|truncate -s 299 g.bin.001|g.bin.000|pelk-cli: the piece has the wrong size: g.bin.001
digits|truncate -s 0 g.bin.003|g.bin.000|pelk-cli: the piece has the wrong size: g.bin.003
digits|truncate -s 301 g.bin.002|g.bin.000|pelk-cli: the piece has the wrong size: g.bin.002
digits|true|g.bin.0000|pelk-cli: no such piece: try/g.bin.0000
letters|true|xab|pelk-cli: not the first piece: the set begins with xaa: try/xab
letters|true|xad|pelk-cli: not the first piece: the set begins with xaa: try/xad
letters|rm xac|xaa|pelk-cli: piece not found: xac
letters|mv xad xaf|xaa|pelk-cli: piece not found: xad
letters|truncate -s 299 xab|xaa|pelk-cli: the piece has the wrong size: xab
letters|truncate -s 0 xad|xaa|pelk-cli: the piece has the wrong size: xad
letters|truncate -s 301 xac|xaa|pelk-cli: the piece has the wrong size: xac
letters|true|xae|pelk-cli: no such piece: try/xae
letters|rm xaa|xab|pelk-cli: neither an info file (.PLK) nor a piece (.000, .001): try/xab
ROWS

if command -v 7z > /dev/null; then
    rm -rf set out && mkdir set out
    head -c 5000 /dev/urandom > set/a.bin
    (cd set && 7z a -v1k a.7z a.bin > /dev/null)
    out=$("$cli" recombine -C out set/a.7z.001 2>err); rc=$?
    check "7-Zip volumes join from .001" "0 finished|$(unchecked_end "$(ls set/a.7z.* | sort | tail -n 1 | xargs basename)")" \
        "$rc $out|$(cat err)"
    7z x -so out/a.7z 2> /dev/null | cmp -s - set/a.bin; check "... into the archive 7-Zip extracts" 0 $?
else
    echo "SKIP 7-Zip volumes: 7z is not installed (Debian's p7zip-full)"
fi

[ "$failures" -eq 0 ] && echo "all other-tools checks passed"
exit $((failures > 0))
