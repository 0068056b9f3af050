#!/usr/bin/env bash
# pelk-cli(1) renders without a warning, and documents every option each command's --help lists, every
# named size and every exit status.
# usage: test_manual_page.sh PAGE (with PELK_CLI set)
set -u
cli=${PELK_CLI:?set PELK_CLI to the pelk-cli binary}
page=$1
command -v man > /dev/null || { echo "SKIP: man is not installed"; exit 77; }
export LC_ALL=C.UTF-8
unset LC_MESSAGES LANG
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

text=$(MANWIDTH=100 man --warnings -l "$page" 2> warnings) || fail "man cannot render $page"
[ -s warnings ] && fail "rendering warns: $(cat warnings)"
rm -f warnings
for command in divide recombine verify checksum protect repair; do
    grep -q "^   $command " <<< "$text" || fail "no section for $command"
    for option in $("$cli" "$command" --help | grep -oE '^ +(-[a-zA-Z], )?--[a-z-]+' | grep -oE -- '--[a-z-]+'); do
        grep -qe "$option" <<< "$text" || fail "$command's $option is not in the page"
    done
done
for word in 1.44M 1.25M 720K fat32 K, KB MB b; do
    grep -qE "^ +$word( |$)" <<< "$text" || fail "the size $word is not in the table"
done
for status in 0 1 2 "128\\+N"; do
    grep -qE "^ +$status +[A-Z]" <<< "$text" || fail "exit status $status is not documented"
done
grep -q "^EXAMPLES" <<< "$text" || fail "no examples"
[ "$failures" -eq 0 ] && echo "pelk-cli(1) documents everything"
exit $((failures > 0))
