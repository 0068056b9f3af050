#!/usr/bin/env bash
# pelk-cli on a real terminal (a tmux pane): the progress line fits the width, follows a resize, is taken
# away before the outcome so that the outcome is the last line, and is never drawn for a run that moves no
# bytes or is asked to be quiet; in English and in Japanese.
set -u
cli=${PELK_CLI:?set PELK_CLI to the pelk-cli binary}
for tool in tmux script python3; do
    command -v "$tool" > /dev/null || { echo "SKIP: $tool is missing"; exit 77; }
done
work=$(mktemp -d)
socket=pelk-test-$$
trap 'tmux -L "$socket" kill-server 2> /dev/null; rm -rf "$work"' EXIT
cd "$work" || exit 1
. "$(dirname "${BASH_SOURCE[0]}")/check.sh"

# Many small pieces make a run long enough for several drawings (each run is also held once, below).
head -c 50000000 /dev/urandom > big.bin

tmux_() { tmux -L "$socket" -f /dev/null "$@"; }

# One processor for every run: on all of them, the pieces after a hold could all be written before the next
# drawing was due.
processor=$(python3 -c 'import os; print(min(os.sched_getaffinity(0)))')

# Starts pelk-cli in a pane of `columns` columns under `locale`; the raw bytes it writes go to raw.log.
start() { # columns, locale, arguments...
    local columns=$1 locale=$2
    shift 2
    find . -name 'big.[0-9]*' -delete
    rm -f big.PLK raw.log screen.txt
    tmux_ new-session -d -s run -x "$columns" -y 20 \
        "env LC_ALL=$locale script -qfc 'taskset -c $processor $cli $*' raw.log; tmux -L $socket wait-for -S ended; sleep 600"
}

# The pelk-cli process the pane runs (beneath `script` and its shell).
run_pid() {
    local pids
    pids=$(tmux_ display-message -p -t run '#{pane_pid}')
    while [ -n "$pids" ]; do
        for pid in $pids; do
            [ "$(readlink "/proc/$pid/exe")" = "$(readlink -f "$cli")" ] && { echo "$pid"; return; }
        done
        pids=$(for pid in $pids; do pgrep -P "$pid"; done)
    done
}

# Holds the run `pid` past one redraw interval (the line is redrawn at most every 100 ms), running `$@`
# meanwhile: the first piece after it is drawn again, whatever the load.
hold() { # pid, command...
    local pid=$1 parent
    shift
    parent=$(ps -o ppid= -p "$pid")
    kill -STOP "$pid"
    "$@"
    sleep 0.2
    kill -CONT "$pid" $parent # `script` stops itself when its child stops
}

# Waits for the first drawing, then holds the run.
hold_after_first_drawing() {
    local pid=""
    for _ in $(seq 6000); do # a hang ends this, nothing else
        grep -q '%' raw.log 2> /dev/null && pid=$(run_pid) && [ -n "$pid" ] && break
        sleep 0.01
    done
    [ -n "$pid" ] || { check "the run draws its line" drawn "never"; return; }
    hold "$pid" "$@"
}

# Waits until the run's own terminal is `columns` wide, then holds the run again. `script` passes a resize of
# the pane on to the run's terminal only once it runs again, after the run itself may have drawn its next
# line at the old width; the hold makes sure that one more drawing follows the resize.
hold_once_resized() { # columns
    local pid terminal
    pid=$(run_pid)
    [ -n "$pid" ] || { check "the run goes on after its first hold" running "ended"; return; }
    terminal=$(readlink "/proc/$pid/fd/2")
    for _ in $(seq 6000); do
        [ "$(stty -F "$terminal" size 2> /dev/null)" = "20 $1" ] && break
        sleep 0.01
    done
    hold "$pid" true
}

# Waits for the run's end, keeps the screen in screen.txt.
finish() {
    tmux_ wait-for ended
    tmux_ capture-pane -p -t run > screen.txt
    tmux_ kill-session -t run
}

# "COUNT WIDEST LASTWIDTH" of the progress line's drawings in raw.log, measured in display columns.
drawings() {
    python3 - raw.log "${1:-}" <<'PY'
import re, sys, unicodedata
raw = open(sys.argv[1], 'rb').read().decode('utf-8', 'replace')
texts = [t for t in re.findall(r'\r([^\r\n]*?)\x1b\[K', raw) if t]
label = sys.argv[2]
if label and not all(label in t for t in texts):
    print('a drawing without', label)
widths = [sum(2 if unicodedata.east_asian_width(c) in 'WF' else 1 for c in t) for t in texts]
print(len(texts), max(widths, default=0), widths[-1] if widths else 0)
PY
}

last_line() { grep -v '^$' screen.txt | tail -n 1; }

# columns, locale, the line's label, the outcome, the least width a drawing takes (the bar fills a narrow
# line; on a wide one it stops at 50 cells)
# Every drawing shows the percentage, whatever else the width leaves room for.
for row in "40 C.UTF-8 % finished 30" "120 C.UTF-8 piece finished 60" "40 ja_JP.UTF-8 % 終了 30" \
           "120 ja_JP.UTF-8 分割ファイル 終了 60"; do
    read -r columns locale label outcome least <<< "$row"
    start "$columns" "$locale" divide -b 1K big.bin
    hold_after_first_drawing true
    finish
    read -r count widest last <<< "$(drawings "$label")"
    [ "$count" -ge 2 ]; check "$columns columns, $locale: the line is drawn more than once ($count)" 0 $?
    [ "$widest" -lt "$columns" ]; check "$columns columns, $locale: every drawing fits ($widest)" 0 $?
    [ "$widest" -ge "$least" ]; check "$columns columns, $locale: the drawing uses the width ($widest)" 0 $?
    check "$columns columns, $locale: the outcome is the last line" "$outcome" "$(last_line)"
    check "$columns columns, $locale: no progress left on the screen" "" "$(grep -E "$label|%" screen.txt)"
done

# A resize during the run: the drawings after it fit the new width.
start 120 C.UTF-8 divide -b 1K big.bin
hold_after_first_drawing tmux_ resize-window -t run -x 40
hold_once_resized 40
finish
read -r count widest last <<< "$(drawings %)"
[ "$widest" -gt 40 ]; check "before the resize the line was wide ($widest)" 0 $?
[ "$last" -lt 40 ]; check "after the resize the line fits 40 columns ($last)" 0 $?
check "after a resize the outcome is the last line" "finished" "$(last_line)"

# Runs that move no bytes draw nothing, nor does a quiet one (the run above drew its line many times).
: > empty.bin
for args in "divide missing.bin" "divide empty.bin" "recombine missing.PLK" "divide -q -b 1K big.bin"; do
    start 80 C.UTF-8 "$args"
    finish
    read -r count widest last <<< "$(drawings)"
    check "'$args' draws no progress" 0 "$count"
done

[ "$failures" -eq 0 ] && echo "all pelk-cli terminal checks passed"
exit $((failures > 0))
