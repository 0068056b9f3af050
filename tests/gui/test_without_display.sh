#!/usr/bin/env bash
# pelk started where there is no display: one line on standard error, nothing on standard output, status 1,
# in each language — whether no display is named or the named one cannot be reached.
set -u
pelk=${1:?usage: test_without_display.sh PELK}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
failures=0
while IFS='|' read -r display locale first_words; do
    if [ -n "$display" ]; then named=(DISPLAY="$display"); else named=(-u DISPLAY); fi
    env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u LC_MESSAGES -u LANG "${named[@]}" LC_ALL="$locale" "$pelk" \
        > out 2> err < /dev/null
    rc=$?
    actual="$rc $(wc -l < err) $(wc -c < out) $(cut -d' ' -f1-2 err)"
    expected="1 1 0 $first_words"
    [ "$actual" = "$expected" ] || { echo "FAIL DISPLAY='$display' $locale: '$actual', expected '$expected'"; cat err; failures=$((failures + 1)); }
done <<'ROWS'
|C.UTF-8|pelk: cannot
:975|C.UTF-8|pelk: cannot
|ja_JP.UTF-8|pelk: ディスプレイを開けません
ROWS
[ "$failures" -eq 0 ] && echo "pelk without a display: ok"
exit $((failures > 0))
