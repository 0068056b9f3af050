#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing PELK need, when they are missing.
# Safe to run again: it installs nothing when everything is there.
set -euo pipefail

packages=(
    build-essential cmake pkg-config
    qt6-base-dev qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools libgl-dev libx11-dev
    libgtest-dev libcli11-dev libssl-dev zlib1g-dev par2
    clang libclang-rt-14-dev
    fonts-liberation fonts-ipafont-gothic qt6-translations-l10n
    xvfb xauth desktop-file-utils
    python3 util-linux exfat-fuse exfatprogs fusefat dosfstools tmux file strace valgrind time p7zip-full
    man-db lintian appstream shared-mime-info libglib2.0-bin bash-completion librsvg2-bin
    g++-mingw-w64-x86-64-posix libz-mingw-w64-dev wine wine64
    xdotool xclip openbox x11-utils imagemagick locales
)

missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
    as_root=()
elif command -v sudo > /dev/null; then
    as_root=(sudo)
else
    echo "PELK needs these packages, and installing them needs root: ${missing[*]}" >&2
    exit 1
fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" apt-get install -y -qq "${missing[@]}" > /dev/null
