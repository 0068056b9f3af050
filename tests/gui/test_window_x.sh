#!/usr/bin/env bash
# The Linux window as a user meets it: the pelk program itself on a virtual X screen with a window manager,
# driven by real X input through xdotool. The File menu's items by their keys (F10 and the access keys):
# the recovery files' amount and the checksum file off and on again, judged by the files the divisions
# make, which pelk-cli, sha256sum and par2 read; the choices kept for the next start; Verify set on a
# damaged piece, its details copied as a user copies them, and Repair set. Another tool's set opened by
# its first piece, and an info file named on the command line from another folder, each joined. Then a
# join stopped by SIGINT or SIGTERM: the folder is left as it was, and the program ends through its close
# path with 128 + the signal's number.
set -u
pelk=$(realpath "${1:?the pelk program}")
cli=$(realpath "${2:?pelk-cli}")
for tool in Xvfb openbox xdotool xprop xclip par2 sha256sum strace; do
    command -v "$tool" > /dev/null || { echo "$tool is not installed"; exit 77; }
done
here=$(dirname "${BASH_SOURCE[0]}")
. "$here/../cli/check.sh"
work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2> /dev/null; done
    rm -rf "$work"
}
trap cleanup EXIT

timed_out_report() { cat "$work/pelk.log" 2> /dev/null; } # what the program wrote

echo "== a virtual screen and a window manager"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3> "$work/display" > /dev/null 2>&1 &
pids+=($!)
wait_until "the X server" test -s "$work/display"
export DISPLAY=:$(head -n 1 "$work/display")
openbox > /dev/null 2>&1 &
pids+=($!)
wait_until "the window manager" sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"'

# The program's settings of this test alone; English texts.
export XDG_CONFIG_HOME=$work/config QT_QPA_PLATFORM=xcb
settings=$XDG_CONFIG_HOME/NLQ/PELK.conf
pelk_pid=
window=
windows_named() { xdotool search --onlyvisible --name "^$1\$" 2> /dev/null; } # $1: a pattern
has_window() { [ -n "$(windows_named "$1")" ]; }
has_no_window() { [ -z "$(windows_named "$1")" ]; }
ended() { ! kill -0 "$pelk_pid" 2> /dev/null; }
# Starts pelk with `arguments` in the current folder, prefixed by `launcher` (a command and its words up
# to "--", empty for none), and waits for its window.
start() { # launcher... --, arguments...
    local launcher=()
    while [ "$1" != -- ]; do launcher+=("$1") && shift; done
    shift
    rm -f "$work/pid"
    "${launcher[@]}" sh -c 'echo $$ > "$0" && exec "$@"' "$work/pid" "$pelk" "$@" > "$work/pelk.log" 2>&1 &
    launched=$!
    pids+=($launched)
    wait_until "the program" test -s "$work/pid"
    pelk_pid=$(cat "$work/pid")
    wait_until "the window" sh -c "xdotool search --onlyvisible --pid $pelk_pid --name PELK > /dev/null"
    window=$(xdotool search --onlyvisible --pid "$pelk_pid" --name PELK | head -n 1)
    xdotool windowactivate --sync "$window" 2> /dev/null
}
keys() { xdotool key --clearmodifiers --delay 40 "$@"; }
type_text() { xdotool type --clearmodifiers --delay 20 "$1"; }
close_window() {
    xdotool windowactivate --sync "$window" 2> /dev/null
    keys alt+F4 # the window manager's close
    wait_until "pelk to end" ended
}
# A division is over once its info file is there and its staging folder gone.
division_over() { [ -e "$1.PLK" ] && [ -z "$(find . -maxdepth 1 -name '.pelk-*' -print -quit)" ]; }
divide() { # source file, in the dividing form
    keys alt+1 alt+f ctrl+a
    type_text "$1"
    keys alt+b
    wait_until "the division of $1" division_over "${1%.*}"
}
# Opens the recovery dialog from the File menu and enters `amount`.
choose_recovery() { # amount
    keys F10 r
    wait_until "the recovery dialog" has_window "Recovery files"
    type_text "$1" # the dialog opens with its text selected
    keys Return
    wait_until "the recovery dialog closed" has_no_window "Recovery files"
}
# Chooses Verify set or Repair set by its access key; prints the details it shows, copied by the keyboard.
set_command() { # access key
    keys F10 "$1"
    wait_until "the set's details" has_window "Set details"
    keys ctrl+a ctrl+c
    xclip -o -selection clipboard 2> /dev/null
    keys Return
    wait_until "the details closed" has_no_window "Set details"
}

mkdir "$work/t" && cd "$work/t" || exit 1
head -c 2500000 /dev/urandom > movie.avi
head -c 1500000 /dev/urandom > photo.jpg
head -c 1500000 /dev/urandom > notes.txt

echo "== recovery files and the checksum file (on at first) from the File menu"
start --
choose_recovery 2
divide movie.avi
check "the set's files" "movie.001 movie.002 movie.PLK movie.par2 movie.sha256" \
    "$(ls movie.* | grep -v 'avi\|vol' | paste -sd' ')"
check "recovery volumes beside them" 1 "$(ls movie.vol*.par2 > /dev/null 2>&1 && echo 1)"
check "pelk-cli checks the checksum file" 0 "$("$cli" verify movie.PLK > "$work/said" 2>&1; echo $?)"
check "pelk-cli's line for the second piece" "movie.002: checksum OK" "$(grep -o 'movie.002: checksum OK' "$work/said")"
check "sha256sum checks it" 0 "$(sha256sum --quiet -c movie.sha256 > /dev/null 2>&1; echo $?)"
check "par2 checks the recovery files" 0 "$(par2 verify -q movie.par2 > /dev/null 2>&1; echo $?)"

echo "== Verify set finds a damaged piece, Repair set rebuilds it"
cp movie.002 "$work/intact.002"
damage_byte movie.002 1000
keys alt+2 ctrl+o
wait_until "the open dialog" has_window "開く"
type_text movie.PLK
keys Return
wait_until "the open dialog closed" has_no_window "開く"
details=$(set_command v)
check "the details: each piece, then the verdict" \
    "movie.001: checksum OK|damaged|the set is damaged" \
    "$(printf '%s\n' "$details" | sed -n '1p;2{/movie.002/{/ OK$/!s/.*/damaged/p}};$p' | paste -sd'|')"
set_command p > /dev/null
check "the piece rebuilt" 0 "$(cmp -s movie.002 "$work/intact.002"; echo $?)"
check "Verify set then finds it whole" "every piece is whole" "$(set_command v | tail -n 1)"
check "par2 agrees" 0 "$(par2 verify -q movie.par2 > /dev/null 2>&1; echo $?)"

echo "== no checksum file and no recovery files, remembered for the next start"
keys F10 c
choose_recovery 0
divide photo.jpg
check "the set without them" "photo.001 photo.002 photo.PLK" "$(ls photo.* | grep -v jpg | paste -sd' ')"
close_window
start --
divide notes.txt
check "the next start's division" "notes.001 notes.002 notes.PLK" "$(ls notes.* | grep -v txt | paste -sd' ')"
keys F10 c
rm notes.0* notes.PLK
divide notes.txt
check "the checksum file on again" 0 "$(sha256sum --quiet -c notes.sha256 > /dev/null 2>&1; echo $?)"

echo "== another tool's set, opened by its first piece"
# The open dialog moves the program's folder, where the next divisions write: last of this start.
mkdir tool && split -b 600000 -d -a 3 --numeric-suffixes=1 notes.txt tool/notes.txt.
keys alt+2 ctrl+o
wait_until "the open dialog" has_window "開く"
type_text "$work/t/tool/notes.txt.001"
keys Return
wait_until "the open dialog closed" has_no_window "開く"
keys alt+k
wait_until "the set joined beside its pieces, byte for byte" cmp -s tool/notes.txt notes.txt
close_window

echo "== an info file named on the command line from another folder"
mkdir away && cp movie.001 movie.002 movie.PLK away/
cd "$work" || exit 1
start -- "$work/t/away/movie.PLK"
keys alt+k
wait_until "the set joined beside its info file, byte for byte" cmp -s t/away/movie.avi t/movie.avi
check "nothing joined in the program's folder" "" "$(ls "$work"/movie.avi 2> /dev/null)"
close_window

echo "== a join stopped by a signal"
# Every entry of the folder, hidden ones too, with its bytes.
folder_content() { (cd "$1" && find . -mindepth 1 -printf '%p %y %m\n' | sort && find . -type f -exec sha256sum {} + | sort); }
# The join has begun writing: the program holds the file it is making in the folder.
join_writing() { ls -l "/proc/$pelk_pid/fd" 2> /dev/null | grep -q " -> $1/.*(deleted)\| -> $1/\.pelk"; }
for signal in INT TERM; do
    rm -rf "$work/j" && mkdir "$work/j" && cd "$work/j" || exit 1
    for n in $(seq -w 1 30); do truncate -s 1440000 "big.0$n"; done # sparse, cheap to make
    printf 'big.bin\r\n30\r\n' > big.PLK
    before=$(folder_content .)
    rm -f "$settings"
    # Each copy held 0.2 s: the join lasts long enough to be stopped while it writes.
    # LeakSanitizer cannot run beside a tracer: a sanitized build would end with its own code.
    start env ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
        strace -f -qq -o /dev/null -e trace=copy_file_range -e inject=copy_file_range:delay_enter=200000 -- \
        "$work/j/big.PLK"
    keys alt+k
    wait_until "the join writing" join_writing "$work/j"
    kill -"$signal" "$pelk_pid"
    wait "$launched"
    code=$?
    check "SIG$signal: the program's exit code" $((128 + $(kill -l "$signal"))) "$code"
    [ "$code" = $((128 + $(kill -l "$signal"))) ] || { echo "what the program and strace wrote:"; cat "$work/pelk.log"; }
    check "SIG$signal: the window is gone" "" "$(xdotool search --pid "$pelk_pid" --onlyvisible --name PELK)"
    check "SIG$signal: the folder as it was" "$before" "$(folder_content .)"
    check "SIG$signal: the position stored on the way out" 2 "$(grep -c '^[XY]=' "$settings")"
done

[ "$failures" -eq 0 ] && echo "all window checks passed" || echo "$failures window checks failed"
[ "$failures" -eq 0 ]
