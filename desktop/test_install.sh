#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks what a desktop needs to list and start PELK:
# both programs in bin/, the launcher entry handing over one file, the icon at 16 and 32 pixels.
# usage: test_install.sh BUILD_DIR
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

"${CMAKE:-cmake}" --install "$build" --prefix "$prefix" > /dev/null

for program in pelk pelk-cli; do
    [[ -x $prefix/bin/$program ]] || fail "bin/$program not installed"
done
entry=$prefix/share/applications/pelk.desktop
[[ -f $entry ]] || fail "desktop entry not installed"
grep -qx 'Name=PELK' "$entry" || fail "entry is not named PELK"
grep -qx 'Exec=pelk %f' "$entry" || fail "entry does not hand over one file"
grep -qx 'Icon=pelk' "$entry" || fail "entry names another icon"
if command -v desktop-file-validate > /dev/null; then
    desktop-file-validate "$entry" || fail "entry is not valid"
fi
for size in 16 32; do
    icon=$prefix/share/icons/hicolor/${size}x${size}/apps/pelk.png
    [[ -f $icon ]] || fail "${size}px icon not installed"
    # PNG signature, then the IHDR chunk's width and height as 32-bit big-endian numbers.
    header=$(od -An -tx1 -N24 "$icon" | tr -d ' \n')
    [[ ${header:0:16} == 89504e470d0a1a0a ]] || fail "${size}px icon is no PNG"
    printf -v expected '%08x%08x' "$size" "$size"
    [[ ${header:32:16} == "$expected" ]] || fail "${size}px icon is not ${size}x${size}"
done
echo "install: ok"
