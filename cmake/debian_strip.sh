#!/bin/sh
# Strips a packaged program as Debian's packaging helpers do: the symbols, and the compiler's comment and
# note sections that lintian finds unneeded.
exec strip --remove-section=.comment --remove-section=.note --strip-unneeded "$@"
