#!/usr/bin/env bash
# pelk started where there is no display: one line on standard error, nothing on standard output, status 1,
# in each language — whether no display is named or the named one cannot be reached.
# usage: test_without_display.sh PELK VERSION
set -u
pelk=${1:?usage: test_without_display.sh PELK VERSION}
version=${2:?usage: test_without_display.sh PELK VERSION}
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

# --help and --version print on standard output and exit 0 without opening the window, which there is no
# display for; with a word after them they are a file's name, and the window is tried.
while IFS='|' read -r locale words rc first_line error_start; do
    # shellcheck disable=SC2086
    env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u LC_MESSAGES -u LANG -u DISPLAY LC_ALL="$locale" "$pelk" $words \
        > out 2> err < /dev/null
    actual="$? $(head -n 1 out)|$(head -c 12 err)"
    first_line=${first_line//@VERSION@/$version}
    expected="$rc $first_line|$error_start"
    [ "$actual" = "$expected" ] || { echo "FAIL pelk $words in $locale: '$actual', expected '$expected'"; failures=$((failures + 1)); }
done <<'ROWS'
C.UTF-8|--help|0|Usage: pelk [FILE]|
ja_JP.UTF-8|--help|0|使い方: pelk [FILE]|
C.UTF-8|--version|0|pelk @VERSION@|
ja_JP.UTF-8|--version|0|pelk @VERSION@|
C.UTF-8|--help me|1||pelk: cannot
C.UTF-8|-h|1||pelk: cannot
ROWS
[ "$failures" -eq 0 ] && echo "pelk without a display: ok"
exit $((failures > 0))
