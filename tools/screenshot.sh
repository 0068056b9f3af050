#!/bin/sh
# Renders the PELK window in English and in Japanese into docs/pelk-en.png and docs/pelk-ja.png.
# Usage: tools/screenshot.sh [--xvfb] [BUILD_DIR]   (default: offscreen rendering, build dir build-gui)
set -eu
cd "$(dirname "$0")/.."
mode=offscreen
if [ "${1:-}" = "--xvfb" ]; then mode=xvfb; shift; fi
build=${1:-build-gui}
cmake -S . -B "$build" >/dev/null
cmake --build "$build" --target pelk-screenshot -j8 >/dev/null
mkdir -p docs
render() {
    if [ "$mode" = xvfb ]; then
        env LC_ALL="$1" QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1024x768x24 -dpi 96" \
            "$build/app/pelk-screenshot" "$2"
    else
        env LC_ALL="$1" QT_QPA_PLATFORM=offscreen "$build/app/pelk-screenshot" "$2"
    fi
}
render en_US.UTF-8 docs/pelk-en.png
render ja_JP.UTF-8 docs/pelk-ja.png
echo "wrote docs/pelk-en.png docs/pelk-ja.png"
