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

# Waits until the command succeeds; only a hang reaches the ceiling, and what follows would only fail
# after it, so the test ends there, after the caller's `timed_out_report` where it has one.
wait_until() { # description, command...
    local what=$1 deadline=$((SECONDS + 120))
    shift
    until "$@"; do
        if [ "$SECONDS" -ge "$deadline" ]; then
            echo "FAIL timed out waiting for: $what"
            declare -F timed_out_report > /dev/null && timed_out_report
            exit 1
        fi
        sleep 0.1
    done
}
