#!/usr/bin/env bash
# The folder the tests of one run write to: `scratch.sh setup DIR` makes DIR afresh (on tmpfs, where CMake
# found one), `scratch.sh cleanup DIR` removes it. DIR/on-disk is a fresh folder in the machine's
# temporary folder, for the few tests whose subject is a disk file system.
set -euo pipefail
action=$1
dir=$2

remove_scratch() {
    # File systems a test mounted and could not take away (it was killed at its time limit), deepest first.
    if [ -d "$dir" ] && [ "$(id -u)" -eq 0 ]; then
        awk -v top="$(realpath "$dir")/" 'index($5, top) == 1 { print $5 }' /proc/self/mountinfo | sort -r |
            while read -r point; do umount "$point" || umount -l "$point"; done
    fi
    if [ -L "$dir/on-disk" ]; then
        rm -rf --one-file-system "$(readlink "$dir/on-disk")"
    fi
    rm -rf --one-file-system "$dir"
}

case $action in
setup)
    remove_scratch
    mkdir -m 755 "$dir"
    ln -s "$(mktemp -d "${TMPDIR:-/var/tmp}/pelk-tests-on-disk.XXXXXX")" "$dir/on-disk"
    echo "tests write to $dir ($(stat -f -c %T "$dir")); on disk: $(readlink "$dir/on-disk")"
    ;;
cleanup)
    remove_scratch
    ;;
*)
    echo "usage: $0 setup|cleanup DIR" >&2
    exit 2
    ;;
esac
