#!/bin/sh
# zenvel.ico, the Windows program's and its installer's icon, holds every
# size Windows asks for, each once and in order.
# Usage: icon_test.sh zenvel.ico
set -eu

want="16x16 24x24 32x32 48x48 64x64 128x128 256x256"
got=$(icotool --list "$1" | sed -n 's/.*--width=\([0-9]*\) --height=\([0-9]*\).*/\1x\2/p' | tr '\n' ' ')
[ "${got% }" = "$want" ] || { echo "FAIL: $1 holds '${got% }', not '$want'" >&2; exit 1; }
echo "icon test passed: $want"
