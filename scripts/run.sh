#!/usr/bin/env bash
# Installs what is missing, builds PELK and starts its window. Arguments are passed on to the window:
# a file named there goes to the matching form.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release > /dev/null
cmake --build build -j"$(nproc)"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    cat >&2 <<'MSG'
There is no display to show the window on (neither DISPLAY nor WAYLAND_DISPLAY is set).
Run it on a desktop, or inside a virtual display:   xvfb-run -a ./scripts/run.sh
Without any display, the command-line program does the same work:
    build/cli/pelk-cli divide --size 1.44M FILE      build/cli/pelk-cli recombine FILE.PLK
MSG
    exit 1
fi
exec build/app/pelk "$@"
