#!/usr/bin/env bash
# Sets that other tools write — split's numbered pieces in every width and both starts, 7-Zip's volumes — join
# from their first piece into exactly what the pieces hold, or are refused with nothing written.
set -u
cli=${PELK_CLI:?set PELK_CLI to the pelk-cli binary}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
. "$(dirname "${BASH_SOURCE[0]}")/check.sh"

# split's options, the source's size, the piece to name: each set joins whole. -n K gives the last piece the
# remainder (longer than the others), -b the rest (shorter).
while IFS='|' read -r options size first; do
    rm -rf set out && mkdir set out
    head -c "$size" /dev/urandom > set/g.bin
    # shellcheck disable=SC2086
    (cd set && split $options g.bin g.bin.) || { check "split $options" 0 $?; continue; }
    rm set/g.bin
    out=$("$cli" recombine -C out "set/$first" 2>err); rc=$?
    check "split $options: joins from $first" "0 finished|" "$rc $out|$(cat err)"
    cat set/g.bin.* | cmp -s - out/g.bin; check "split $options: the joined file is every piece in order" 0 $?
done <<'ROWS'
-d -b 300|1001|g.bin.00
-d -a 3 -b 300|1001|g.bin.000
-d -a 4 -b 300|1001|g.bin.0000
-d -a 5 -b 1000|1000|g.bin.00000
-d -a 6 -b 7|100|g.bin.000000
--numeric-suffixes=1 -a 3 -b 300|1001|g.bin.001
--numeric-suffixes=1 -a 4 -b 300|900|g.bin.0001
--numeric-suffixes=1 -a 3 -n 7|1000|g.bin.001
-d -n 7|1000|g.bin.00
-d -a 3 -n 3|1000|g.bin.000
-d -a 3 -b 5000|1000|g.bin.000
ROWS

# What is refused, and the one line that says why; nothing is created.
rm -rf set out && mkdir set out
head -c 1001 /dev/urandom > set/g.bin
(cd set && split -d -a 3 -b 300 g.bin g.bin. && rm g.bin)
while IFS='|' read -r arrange named line; do
    rm -rf try out && mkdir out && cp -r set try && (cd try && eval "$arrange")
    out=$("$cli" recombine -C out "try/$named" 2>err); rc=$?
    check "$named after '$arrange': refused" "1 |$line" "$rc $out|$(cat err)"
    check "$named after '$arrange': nothing written" "" "$(ls -A out)"
done <<'ROWS'
true|g.bin.001|pelk-cli: not the first piece: the set begins with g.bin.000: try/g.bin.001
true|g.bin.003|pelk-cli: not the first piece: the set begins with g.bin.000: try/g.bin.003
rm g.bin.002|g.bin.000|pelk-cli: piece not found: g.bin.002
rm g.bin.000 g.bin.001|g.bin.002|pelk-cli: piece not found: g.bin.001
truncate -s 299 g.bin.001|g.bin.000|pelk-cli: the piece has the wrong size: g.bin.001
truncate -s 0 g.bin.003|g.bin.000|pelk-cli: the piece has the wrong size: g.bin.003
truncate -s 301 g.bin.002|g.bin.000|pelk-cli: the piece has the wrong size: g.bin.002
true|g.bin.0000|pelk-cli: no such piece: try/g.bin.0000
ROWS

if command -v 7z > /dev/null; then
    rm -rf set out && mkdir set out
    head -c 5000 /dev/urandom > set/a.bin
    (cd set && 7z a -v1k a.7z a.bin > /dev/null)
    out=$("$cli" recombine -C out set/a.7z.001 2>err); rc=$?
    check "7-Zip volumes join from .001" "0 finished|" "$rc $out|$(cat err)"
    7z x -so out/a.7z 2> /dev/null | cmp -s - set/a.bin; check "... into the archive 7-Zip extracts" 0 $?
else
    echo "SKIP 7-Zip volumes: 7z is not installed (Debian's p7zip-full)"
fi

[ "$failures" -eq 0 ] && echo "all other-tools checks passed"
exit $((failures > 0))
