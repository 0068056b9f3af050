# Sourced by pelk-cli's shell tests: `check DESCRIPTION EXPECTED ACTUAL` reports a difference and counts it
# in `failures`; the messages are the English ones whatever the caller's locale.
export LC_ALL=C.UTF-8
unset LC_MESSAGES LANG
failures=0

check() { # description, expected, actual
    if [ "$2" != "$3" ]; then
        printf 'FAIL %s\n  expected: %q\n  actual:   %q\n' "$1" "$2" "$3"
        failures=$((failures + 1))
    fi
}

damage_byte() { # file, offset: writes a byte other than the one there, so random content is always changed
    local old
    old=$(od -An -tu1 -j "$2" -N 1 "$1" | tr -d ' ')
    printf "\\$(printf %o $(((old + 1) % 256)))" | dd of="$1" bs=1 seek="$2" conv=notrunc status=none
}
