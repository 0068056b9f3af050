#!/usr/bin/env bash
# Installs the build into a temporary prefix and uses it as a desktop and a shell would: the launcher
# entry's Exec line started with a file from another folder, the info file's type and the program that
# opens it, and pelk-cli's completion as bash finds it.
# usage: test_install.sh BUILD_DIR
set -uo pipefail
build=$1
work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2> /dev/null; done
    rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

prefix=$work/prefix
"${CMAKE:-cmake}" --install "$build" --prefix "$prefix" > /dev/null 2>&1 || {
    echo "FAIL: cmake --install" >&2
    exit 1
}

# A desktop session of our own: nothing from the developer's home, the prefix searched first.
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share
export XDG_DATA_DIRS=$prefix/share:/usr/share XDG_RUNTIME_DIR=$work/run PATH=$prefix/bin:$PATH
export QT_QPA_PLATFORM=offscreen
mkdir -p "$HOME" "$XDG_DATA_HOME" && mkdir -m 700 "$XDG_RUNTIME_DIR"

# --- The launcher --------------------------------------------------------------------------------------
entry=$prefix/share/applications/pelk.desktop
exec_line=$(sed -n 's/^Exec=//p' "$entry")
[[ $exec_line == *%f* ]] || fail "the entry's Exec line hands over no file: $exec_line"

launches=0
# Starts the Exec line from FOLDER as a desktop does, %f replaced by FILE (none when empty), and sets
# ran_in to the folder the window runs in once it is up and handed to what its command line hands over;
# the window is left running until the end.
launch() { # folder, file
    local folder=$1 file=$2 words=() word pid
    for word in $exec_line; do
        if [[ $word == %f ]]; then
            [[ -n $file ]] && words+=("$file")
        else
            words+=("$word")
        fi
    done
    launches=$((launches + 1))
    (cd "$folder" && exec "${words[@]}" > /dev/null 2> "$work/launch$launches.err") &
    pid=$!
    pids+=("$pid")
    for _ in $(seq 1200); do # pelk-open replaces itself with the window: wait for that (a hang ends it)
        [[ $(readlink "/proc/$pid/exe") == "$prefix/bin/pelk" ]] && break
        [[ $(ps -o stat= -p "$pid") == Z* || -z $(ps -o stat= -p "$pid") ]] && break # it ended instead
        sleep 0.1
    done
    ran_in=$(readlink "/proc/$pid/cwd") || ran_in="(not running)"
    handed=$(tr '\0' '\n' < "/proc/$pid/cmdline" | sed 1d)
}

mkdir -p "$work/Videos/with space" "$work/elsewhere"
touch "$work/Videos/with space/movie.mkv" "$work/Videos/report.PLK" "$work/Videos/-dash.PLK"
while IFS='|' read -r what file expected; do
    launch "$work/elsewhere" "$file"
    [[ $ran_in == "$expected" ]] || fail "launcher, $what: runs in '$ran_in', expected '$expected'"
    [[ $handed == "$file" ]] || fail "launcher, $what: hands over '$handed'"
done << EOF
a source in a folder with a blank|$work/Videos/with space/movie.mkv|$work/Videos/with space
an info file|$work/Videos/report.PLK|$work/Videos
a name that starts with a dash|$work/Videos/-dash.PLK|$work/Videos
no file: where the desktop started it||$work/elsewhere
EOF
# From a terminal a relative name works too: the window then gets the bare name in the file's folder.
launch "$work" "Videos/report.PLK"
[[ $ran_in == "$work/Videos" && $handed == report.PLK ]] ||
    fail "launcher, a relative name: runs in '$ran_in' with '$handed'"
launch "$work/elsewhere" "$work/gone/report.PLK"
grep -q "cannot enter the folder of $work/gone/report.PLK" "$work/launch$launches.err" ||
    fail "launcher, a missing folder: no message"
[[ $ran_in == "$work/elsewhere" ]] || fail "launcher, a missing folder: the window is not started ($ran_in)"
"$prefix/bin/pelk-open" a b 2> "$work/two.err"
[[ $? -eq 2 ]] && grep -q "takes one file" "$work/two.err" || fail "launcher, two files: not refused"

# --- The info file's type, registered in the prefix by the install -----------------------------------
[[ -f $prefix/share/mime/mime.cache ]] || fail "the install did not register the MIME types in the prefix"
printf 'report.doc\r\n3\r\n' > "$work/report.PLK"
for name in report.PLK report.plk Report.Plk; do
    [[ $name == report.PLK ]] || cp "$work/report.PLK" "$work/$name"
    type=$(gio info -a standard::content-type "$work/$name" | sed -n 's/^ *standard::content-type: //p')
    [[ $type == application/x-pelk-info ]] || fail "$name is $type"
done
type=$(gio info -a standard::content-type "$work/Videos/with space/movie.mkv" | sed -n 's/^ *standard::content-type: //p')
[[ $type != application/x-pelk-info ]] || fail "a file that is not an info file gets the info file's type"
default=$(gio mime application/x-pelk-info | sed -n '1s/.*: //p')
[[ $default == pelk.desktop ]] || fail "an info file opens with '$default', not PELK"

# --- pelk-cli's completion, found the way bash-completion looks for it --------------------------------
completions() { # the words bash offers for a command line ending in the current word
    bash -c '
        source /usr/share/bash-completion/bash_completion || exit 1
        __load_completion pelk-cli || { echo "(no completion found)"; exit; }
        COMP_LINE=$1 COMP_POINT=${#1}
        read -ra COMP_WORDS <<< "$1"
        [[ $1 == *" " ]] && COMP_WORDS+=("")
        COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
        _pelk_cli pelk-cli "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
        printf "%s\n" "${COMPREPLY[@]}" | sort | tr "\n" " "' bash "$1"
}
if [[ -r /usr/share/bash-completion/bash_completion ]]; then
    mkdir -p "$work/set/folder" && cd "$work/set" || exit 1
    touch report.PLK other.plk report.001 report.002 report.doc g.bin.000 g.bin.001 x.00
    while IFS='|' read -r line expected; do
        actual=$(completions "$line")
        [[ $actual == "$expected" ]] || fail "completing '$line': '$actual', expected '$expected'"
    done << 'EOF'
pelk-cli |--help --version checksum divide protect recombine repair verify 
pelk-cli re|recombine repair 
pelk-cli divide |folder g.bin.000 g.bin.001 other.plk report.001 report.002 report.PLK report.doc x.00 
pelk-cli divide --|--batch --checksum --directory --help --no-checksum --no-sync --number --quiet --recovery --replace --size --verbose 
pelk-cli divide --size |1.25M 1.44M 720K fat32 
pelk-cli divide -b 7|720K 
pelk-cli divide -b f|fat32 
pelk-cli divide -C |folder 
pelk-cli recombine |folder g.bin.000 g.bin.001 other.plk report.001 report.PLK x.00 
pelk-cli recombine --|--directory --help --no-sync --output --quiet --recovery-file --recovery-folder --verbose 
pelk-cli verify |folder g.bin.000 g.bin.001 other.plk report.001 report.PLK x.00 
pelk-cli checksum |folder other.plk report.PLK 
pelk-cli checksum --|--help --quiet --verbose 
pelk-cli protect --|--help --no-sync --quiet --recovery --verbose 
pelk-cli repair |folder other.plk report.PLK 
pelk-cli recombine -q r|report.001 report.PLK 
EOF
    cd "$work" || exit 1
else
    echo "skipping the completion: bash-completion is not installed"
fi

[[ $failures -eq 0 ]] || exit 1
echo "install: ok"
