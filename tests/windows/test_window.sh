#!/usr/bin/env bash
# pelk.exe, the Win32 window, under Wine on a virtual X screen with a window manager, driven with real keys
# and menus through xdotool: start-up, typing, access keys, the size list and the size dialog, dividing
# and joining real files byte for byte, the info and batch files, the checksum and recovery files (read by
# sha256sum, par2 and the Linux pelk-cli when PELK_CLI names it), verifying and repairing a set, joining
# another tool's set by its first piece, replacing another file's set on Yes only, the command-line hand-off, both
# languages (LC_ALL=ja_JP.UTF-8, and Wine's own English), a run stopped by closing the window, and the
# stored position. The window's state is read from outside by window-probe.exe as a user would see it.
# Screenshots of both languages are kept in PELK_WINDOW_SHOTS for comparing with the Linux window's.
set -u
exe=$(realpath "${PELK_EXE:?set PELK_EXE to pelk.exe}")
probe_exe=$(realpath "${PELK_PROBE_EXE:?set PELK_PROBE_EXE to window-probe.exe}")
shots=${PELK_WINDOW_SHOTS:-}
for tool in wine xdotool Xvfb openbox xprop localedef import; do
    command -v "$tool" > /dev/null || { echo "$tool is not installed"; exit 77; }
done
here=$(dirname "${BASH_SOURCE[0]}")
. "$here/../cli/check.sh"
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
work=$(mktemp -d)
pids=()
prefixes=()
cleanup() {
    for prefix in "${prefixes[@]}"; do WINEPREFIX=$prefix wineserver -k 2> /dev/null; done
    for pid in "${pids[@]}"; do kill "$pid" 2> /dev/null; done
    rm -rf "$work"
}
trap cleanup EXIT

# What a wait that timed out leaves to look at: the window's controls and a screenshot.
timed_out_report() {
    [ -n "${pelk_pid:-}" ] && probe
    [ -n "$shots" ] && mkdir -p "$shots" && import -window root "$shots/timed-out.png"
}

echo "== a virtual screen, a window manager, a Japanese locale, two Windows installations"
Xvfb -displayfd 3 -screen 0 1024x768x24 -dpi 96 -nolisten tcp 3> "$work/display" > /dev/null 2>&1 &
pids+=($!)
wait_until "the X server" test -s "$work/display" || exit 1
export DISPLAY=:$(head -n 1 "$work/display")
openbox > /dev/null 2>&1 &
pids+=($!)
wait_until "the window manager" sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"'
mkdir "$work/locales" && localedef -i ja_JP -f UTF-8 "$work/locales/ja_JP.UTF-8" 2> /dev/null
export LOCPATH=$work/locales

# A registry file as regedit reads it: UTF-16 with its byte-order mark.
reg_file() { { printf 'Windows Registry Editor Version 5.00\r\n\r\n'; sed 's/$/\r/'; } | iconv -f UTF-8 -t UTF-16 > "$1"; }
# The dialog fonts that Windows has and Wine lacks: metric-compatible or proportional Japanese stand-ins,
# as fontconfig gives the Linux window.
reg_file "$work/fonts.reg" <<'REG'
[HKEY_LOCAL_MACHINE\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes]
"Courier New"="Liberation Mono"
"ＭＳ Ｐゴシック"="IPAPGothic"
"MS PGothic"="IPAPGothic"
REG
# A Japanese Windows draws its menus and status bar in a Japanese font.
python3 - "$work/ja-ui.reg" <<'PY'
import struct, sys
face = "IPAPGothic".encode("utf-16-le").ljust(64, b"\0")
logfont = struct.pack("<5i8B", -12, 0, 0, 0, 400, 0, 0, 0, 128, 0, 0, 0, 0) + face
text = "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Control Panel\\Desktop\\WindowMetrics]\r\n"
for name in ("MenuFont", "StatusFont", "MessageFont", "CaptionFont", "SmCaptionFont"):
    text += '"%s"=hex:%s\r\n' % (name, ",".join("%02x" % b for b in logfont))
open(sys.argv[1], "wb").write(b"\xff\xfe" + text.encode("utf-16-le"))
PY
make_prefix() { # folder, registry files...
    local prefix=$1
    shift
    prefixes+=("$prefix")
    # Made before any window starts, so that the services it starts hold no pipe of ours open.
    WINEPREFIX=$prefix wineserver -p < /dev/null > /dev/null 2>&1
    WINEPREFIX=$prefix wine wineboot -i < /dev/null > /dev/null 2>&1
    # Wine names a folder under /dev by no drive, and its file dialog then starts nowhere: the test's
    # folder is drive D: of its own.
    ln -s "$work" "$prefix/dosdevices/d:"
    for file in "$@"; do WINEPREFIX=$prefix wine regedit /s "$file" < /dev/null > /dev/null 2>&1; done
}
make_prefix "$work/en" "$work/fonts.reg"
make_prefix "$work/ja" "$work/fonts.reg" "$work/ja-ui.reg"

# The window of the running pelk.exe, in the prefix and language of `start`.
prefix=$work/en
locale=C.UTF-8
window=
pelk_pid=
in_windows() { env WINEPREFIX="$prefix" LC_ALL="$locale" "$@"; }
probe() { in_windows wine "$probe_exe" < /dev/null 2> /dev/null | tr -d '\r'; }
# One value of what the window shows.
shown() { probe | sed -n "s/^$1=//p"; }
shows() { [ "$(shown "$1")" = "$2" ]; }
window_named() { xdotool search --name "^$1\$" 2> /dev/null | head -n 1; } # $1: a pattern
has_window() { [ -n "$(window_named "$1")" ]; }
has_no_window() { [ -z "$(window_named "$1")" ]; }
registry() { # value of HKCU\Software\NLQ\PELK
    in_windows wine reg query 'HKCU\Software\NLQ\PELK' /v "$1" < /dev/null 2> /dev/null | tr -d '\r' |
        sed -n "s/^ *$1 *REG_DWORD *//p"
}
registry_is() { [ "$(registry "$1")" = "$2" ]; }
start() { # language (en or ja), arguments...
    prefix=$work/$1
    [ "$1" = ja ] && locale=ja_JP.UTF-8 || locale=C.UTF-8
    shift
    in_windows wine "$exe" "$@" < /dev/null > "$work/pelk.log" 2>&1 &
    pelk_pid=$!
    wait_until "the window" has_window PELK || return 1
    window=$(window_named PELK)
    xdotool windowactivate --sync "$window" 2> /dev/null
    wait_until "a form shown" started
}
keys() { xdotool key --clearmodifiers --delay 40 "$@"; }
type_text() { xdotool type --clearmodifiers --delay 30 "$1"; }
ended() { ! kill -0 "$pelk_pid" 2> /dev/null; }
started() { [ -n "$(shown mode)" ]; }
close_window() {
    xdotool windowactivate --sync "$window" 2> /dev/null
    keys alt+F4 # the window manager's close, as the close box asks
    wait_until "pelk.exe to end" ended
}
screenshot() { # file
    [ -n "$shots" ] || return 0
    mkdir -p "$shots"
    import -window "$window" "$1" # the window's client area, menu bar included
}

mkdir "$work/t" "$work/t/set" && cd "$work/t" || exit 1
head -c 2500000 /dev/urandom > data.bin
touch -d '2019-05-06 07:08:09.123456700' data.bin

echo "== start-up in Wine's own locale (English)"
start en
check "caption" "PELK" "$(shown caption)"
check "dividing mode, the first size selected, the user's size 1" "divide 0 1" \
    "$(shown mode) $(shown size.index) $(shown size.item3)"
check "the size list" "1.44M(1440000)|1.25M(1250000)|720K(720000)|1" \
    "$(probe | sed -n 's/^size.item[0-9]=//p' | paste -sd'|')"
check "the message pane is idle" "Ready" "$(shown prompt)"
screenshot "$shots/pelk-windows-en.png"

echo "== typing: the name field follows each keystroke"
keys alt+f # the label's access key: the file field takes the focus
check "Alt+F focuses the file field" 1005 "$(shown focus)"
type_text "sub/rep"
check "after sub/rep" "rep" "$(shown outname)"
type_text "ort.doc"
check "after sub/report.doc" "report" "$(shown outname)"
keys ctrl+a BackSpace
type_text "data.bin"
check "a name of the current folder" "data" "$(shown outname)"

echo "== menu prompts, F10 and the status bar"
keys F10 Down
wait_until "the File menu's first prompt" shows prompt "Open an existing document"
keys Down
check "the next item's prompt" "Specify Voluntary size" "$(shown prompt)"
keys Escape Escape
wait_until "the idle text again" shows prompt "Ready"
keys alt+v s # View > status bar
wait_until "the status bar hidden" shows statusbar 0
keys alt+v s
wait_until "the status bar shown" shows statusbar 1

echo "== the size dialog"
keys F10 f s # File > Voluntary size
wait_until "the size dialog" has_window "Specify dize"
type_text "x"
keys Escape
wait_until "the dialog closed by Esc" has_no_window "Specify dize"
check "Cancel stores nothing" "1 " "$(shown size.item3) $(registry USERSIZE)"
keys F10 f s
wait_until "the size dialog" has_window "Specify dize"
keys ctrl+a BackSpace Return # an empty field is refused with the framework's message
wait_until "the refusal's message box" sh -c "[ \"\$(xdotool search --name '^PELK\$' | wc -l)\" -ge 2 ]"
keys Return
wait_until "the message box closed" sh -c "[ \"\$(xdotool search --name '^PELK\$' | wc -l)\" -eq 1 ]"
type_text "0abc"
keys Return # 0 keeps the dialog open, the letters were never typed
check "0 keeps the dialog open" 1 "$(has_window 'Specify dize' && echo 1)"
keys BackSpace
type_text "1000000"
keys Return
wait_until "the dialog closed by OK" has_no_window "Specify dize"
check "the fourth item shows the new size, the first stays selected" "1000000 0" \
    "$(shown size.item3) $(shown size.index)"
check "USERSIZE stored" "0xf4240" "$(registry USERSIZE)"

echo "== dividing with access keys"
keys alt+s End # the user's own size, 1,000,000 bytes
wait_until "the user's size selected" shows size.index 3
keys alt+t # the batch file
check "the batch box ticked" 1 "$(shown batch)"
keys alt+b
wait_until "the division's end" shows status finished
check "SIZE stored" "0x3" "$(registry SIZE)"
split -b 1000000 -d -a 3 --numeric-suffixes=1 data.bin expect.
for n in 001 002 003; do cmp -s "data.$n" "expect.$n"; check "piece $n byte for byte" 0 $?; done
check "no fourth piece" "" "$(ls data.004 2> /dev/null)"
check "info file" "data.bin|3|" "$(tr -d '\n' < data.PLK | tr '\r' '|')"
check "batch file" 'copy /b "data.001"+"data.002"+"data.003" "data.bin"' "$(tr -d '\r\n' < data.BAT)"
check "the bars full" "3 3" "$(shown total.pos) $(shown total.upper)"

echo "== joining: Alt+2, Ctrl+O and the open dialog"
mv data.001 data.002 data.003 data.PLK data.BAT set/
keys alt+2
wait_until "combining mode" shows mode combine
check "the caption after a switch" "PELK" "$(shown caption)"
keys alt+2 # nothing: the mode is shown already
check "Alt+2 in combining mode changes nothing" "combine" "$(shown mode)"
keys ctrl+o
wait_until "the open dialog" has_window "開く"
type_text 'set\data.PLK' # the dialog takes backslashes only
keys Return
wait_until "the info file read" shows outname data.bin
check "the file field holds the full path" "set\\data.PLK" "$(shown file | grep -o 'set.data.PLK')"
keys alt+k
wait_until "the recombination's end" shows status finished
cmp -s data.bin set/data.bin; check "joined beside the info file, byte for byte" 0 $?
keys alt+k
wait_until "a second join refused" shows status "recombined file exists already"
keys alt+1
wait_until "dividing mode again" shows mode divide
check "the division form kept its fields" "data finished" "$(shown outname) $(shown status)"
close_window

echo "== the command line"
start en set/data.PLK
wait_until "combining mode from an info file" shows mode combine
check "the hand-off read the info file" "data.bin" "$(shown outname)"
close_window
mkdir "with blank" && cp data.bin "with blank/photo one.jpg"
start en "with blank/photo one.jpg" # Wine quotes it on the command line, as the shell does
check "a quoted path with a blank" "divide photo one" "$(shown mode) $(shown outname)"

echo "== closing the window during a run stops it and leaves the folder as it was"
head -c 300000 /dev/urandom > many.bin
keys F10 f s
wait_until "the size dialog" has_window "Specify dize"
keys ctrl+a BackSpace
type_text "30" # ten thousand pieces: many seconds under Wine, where every file costs server calls
keys Return
wait_until "the dialog closed" has_no_window "Specify dize"
keys alt+f ctrl+a BackSpace
type_text "many.bin"
keys alt+s End alt+b
wait_until "the run under way: its staging folder" sh -c "ls -A | grep -q '^\.pelk'"
keys ctrl+o alt+1 # input during a run is ignored
xdotool windowmove "$window" 120 90
close_window
check "no piece or info file published" "" "$(ls many.* | grep -v '^many.bin$')"
check "no hidden staging left" "" "$(ls -A | grep '^\.pelk')"
check "no open dialog came" 1 "$(has_no_window '開く' && echo 1)"
x=$(registry X) y=$(registry Y)
check "the position stored" 1 "$([ -n "$x" ] && [ "$x" != 0x0 ] && echo 1)"
start en
check "the next start opens there" "$((x)) $((y))" "$(shown x) $(shown y)"
close_window

echo "== the checksum file and the recovery files a division writes"
mkdir rec && cd rec || exit 1
head -c 5000000 /dev/urandom > data.bin
start en
check "the checksum file is on until turned off" "" "$(registry CHECKSUM)"
keys F10 f c # File > Checksum file
wait_until "the checksum file turned off and stored" registry_is CHECKSUM 0x0
keys alt+f
type_text "data.bin"
keys alt+s Home alt+b # 1.44M: four pieces
wait_until "the division without a checksum file" shows status finished
check "no checksum file" "" "$(ls data.sha256 2> /dev/null)"
rm data.00? data.PLK
keys F10 f c
wait_until "the checksum file turned on again" registry_is CHECKSUM 0x1
keys F10 f r # File > Recovery files...
wait_until "the recovery dialog" has_window "Recovery files"
check "the amount field focused" 1016 "$(shown focus)"
for refused in "abc" "150%"; do
    keys ctrl+a BackSpace
    type_text "$refused"
    keys Return
    wait_until "the refusal of $refused" sh -c "[ \"\$(xdotool search --name '^PELK\$' | wc -l)\" -ge 2 ]"
    keys Return
    wait_until "its message box closed" sh -c "[ \"\$(xdotool search --name '^PELK\$' | wc -l)\" -eq 1 ]"
    check "$refused keeps the dialog open and stores nothing" "1 " "$(has_window 'Recovery files' && echo 1) $(registry RECOVERY)"
done
keys ctrl+a BackSpace
type_text "12.5%"
keys Return
wait_until "the dialog closed by OK" has_no_window "Recovery files"
check "a percentage stored in thousandths" "0x30d4 0x0" "$(registry RECOVERYPERCENT) $(registry RECOVERY)"
keys F10 f r
wait_until "the recovery dialog again" has_window "Recovery files"
type_text "2" # the amount shown is selected: typing replaces it
keys Return
wait_until "the dialog closed again" has_no_window "Recovery files"
check "a count of pieces stored" "0x2 0x0" "$(registry RECOVERY) $(registry RECOVERYPERCENT)"
keys alt+f ctrl+a BackSpace
type_text "data.bin"
keys alt+b
wait_until "the division with both" shows status finished
check "pieces, info, checksum and recovery files" "data.001 data.002 data.003 data.004 data.PLK data.sha256" \
    "$(ls data.* | grep -v -e '^data.bin$' -e 'par2$' | paste -sd' ')"
check "recovery files" 1 "$(ls data*.par2 > /dev/null 2>&1 && echo 1)"
sha256sum --quiet -c data.sha256 --ignore-missing; check "the checksum file read by sha256sum" 0 $?
par2 verify -q data.par2 > /dev/null 2>&1; check "par2 verifies the recovery files pelk.exe made" 0 $?
if [ -n "${PELK_CLI:-}" ]; then
    out=$("$PELK_CLI" verify data.PLK 2>&1 | tail -n 1); rc=$?
    check "the Linux pelk-cli verifies the set" "0 every piece is whole" "$rc $out"
fi
mkdir ../rec-original && cp -p data.00? ../rec-original/

echo "== verify and repair a set from the File menu"
damage_byte data.002 70000
# Verify set is disabled in dividing mode and with no file named: were it not, the run would drop the next
# keys, or its details dialog would take them.
keys F10 f v Escape Escape alt+2
wait_until "combining mode" shows mode combine
keys F10 f v Escape Escape ctrl+o
wait_until "the open dialog" has_window "開く"
check "no verify ran" 1 "$(has_no_window 'Set details' && echo 1)"
check "the open dialog's file types" "*.PLK|*.000, *.001" "$(probe | sed -n 's/^type[0-9]=//p' | paste -sd'|')"
type_text 'D:\t\rec\data.PLK'
keys Return
wait_until "the info file read" shows outname data.bin
keys F10 f v # File > Verify set
wait_until "the verify's details" has_window "Set details"
check "the verdict on the status line" "the set is damaged" "$(shown status)"
lines=$(shown lines)
check "the details: the first piece whole" "data.001: checksum OK" "${lines%%|*}"
check "... the damaged piece named, not OK" 1 "$(tr '|' '\n' <<< "$lines" | grep 'data.002' | grep -vc ' OK$')"
check "... the verdict last" "the set is damaged" "${lines##*|}"
check "... in a read-only field that scrolls" "1 1" "$(shown lines.readonly) $(shown lines.vscroll)"
keys Return
wait_until "the details closed by Enter" has_no_window "Set details"
cmp -s data.002 ../rec-original/data.002; check "verify changed nothing" 1 $?
keys F10 f p # File > Repair set
wait_until "the repair's details" has_window "Set details"
check "the repair's verdict" "finished" "$(shown status)"
keys Escape
wait_until "the details closed by Esc" has_no_window "Set details"
for n in 001 002 003 004; do cmp -s "data.$n" "../rec-original/data.$n"; check "piece $n whole after the repair" 0 $?; done
if [ -n "${PELK_CLI:-}" ]; then
    out=$("$PELK_CLI" verify data.PLK 2>&1 | tail -n 1)
    check "the Linux pelk-cli finds the repaired set whole" "every piece is whole" "$out"
fi
par2 verify -q data.par2 > /dev/null 2>&1; check "so does par2" 0 $?
keys F10 f v
wait_until "the second verify's details" has_window "Set details"
check "pelk.exe finds it whole" "every piece is whole" "$(shown status)"
keys Return
wait_until "the details closed" has_no_window "Set details"

echo "== the set of another file is replaced only when the user says so"
head -c 2000000 /dev/urandom > data.png
keys alt+1
wait_until "dividing mode" shows mode divide
keys alt+f ctrl+a BackSpace
type_text "data.png"
message_box_open() { [ "$(xdotool search --name '^PELK$' | wc -l)" -ge 2 ]; }
message_box_closed() { [ "$(xdotool search --name '^PELK$' | wc -l)" -eq 1 ]; }
info_names() { [ "$(head -n 1 data.PLK | tr -d '\r')" = "$1" ]; }
keys alt+b
wait_until "the question" message_box_open
keys Return # No, the default
wait_until "the question answered" message_box_closed
check "No keeps the other file's set" 1 "$(info_names data.bin && echo 1)"
keys alt+b
wait_until "the question again" message_box_open
keys y
wait_until "the other file's set replaced" info_names data.png
wait_until "the division's end" shows status finished
head -c 1440000 data.png | cmp -s data.001 -; check "... by this file's pieces" 0 $?
keys alt+2
wait_until "combining mode again" shows mode combine

echo "== joining another tool's set by its first piece"
mkdir ../other && cd ../other || exit 1
head -c 2500000 /dev/urandom > photo.jpg
split -b 1000000 -d -a 3 --numeric-suffixes=1 photo.jpg photo.jpg.
mv photo.jpg ../photo.original
keys ctrl+o
wait_until "the open dialog" has_window "開く"
type_text 'D:\t\other\photo.jpg.001'
keys Return
wait_until "the first piece read" shows outname photo.jpg
keys alt+k
wait_until "the first piece's set joined" shows status finished
cmp -s photo.jpg ../photo.original; check "joined beside the pieces, byte for byte" 0 $?
close_window
cd "$work/t" || exit 1

echo "== Japanese (LC_ALL=ja_JP.UTF-8)"
start ja
screenshot "$shots/pelk-windows-ja.png"
check "the message pane is idle" "ﾚﾃﾞｨ" "$(shown prompt)"
keys alt+f
type_text "data.bin"
keys alt+b
wait_until "the division's Japanese message" shows status "終了"
keys F10 f s
wait_until "the Japanese size dialog" has_window "サイズ指定"
keys Escape
keys F10 h a
wait_until "the Japanese About box" has_window "ﾊﾞｰｼﾞｮﾝ情報\\(PELK\\)" # a pattern
keys Return
wait_until "the About box closed" has_no_window "ﾊﾞｰｼﾞｮﾝ情報\\(PELK\\)"
keys ctrl+n
wait_until "New titles the window" shows caption "無題 - PELK"
close_window

[ "$failures" -eq 0 ] && echo "all window checks passed" || echo "$failures window checks failed"
[ "$failures" -eq 0 ]
