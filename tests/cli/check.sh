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
