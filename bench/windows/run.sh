#!/bin/bash
# The Windows program's figures of `make bench`, from the cross build that
# `make package-windows` makes: the size of zenvel.exe and of its installer,
# the DLLs the program imports, and the time from starting the program under
# wine until its QR code reads from a screenshot of the X screen.
#
#   bench/windows/run.sh BUILD_DIR [RUNS]
#
# The program runs in the Windows program tests' world (an X screen, a
# network namespace with a private LAN address, a fresh wine prefix with the
# Windows font names mapped; tests/windows/program_env.sh), so it needs
# root. The prefix is made before any timing, and every start is a cold one:
# no wine process of the prefix runs before it, so wine's own start-up
# (its server and its services) is counted, as it is for a person who starts
# the program under wine. None of it is a Windows figure.
set -u
here=$(dirname "$(realpath "$0")")
build=$(realpath "$1")
runs=${2:-5}
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
exe="$build/src/zenvel/win/zenvel.exe"
setup="$build/zenvel-$version-setup.exe"
[ -f "$exe" ] && [ -f "$setup" ] || { echo "no $exe or $setup: build the package_windows target first"; exit 1; }

. "$here/../../tests/windows/program_env.sh"
# win_probe, where the build has it, describes the window in a failure report.
env_start "$build/bench/windows" "$exe" "$build/tests/tools/win_probe.exe" "$build/bench/windows/shots"

# A DLL is the system's when a Windows system folder has it: the new prefix's
# system32 is wine's copy of one. Wine puts Visual C++'s runtimes there too,
# which Windows leaves to each program to bring, and keeps the API sets
# (api-ms-win-*), which Windows' loader resolves itself, out of it. mingw's
# runtime (libstdc++-6.dll, libgcc_s_seh-1.dll, libwinpthread-1.dll) and a
# library's own DLL are not there at all.
system_dll() {
    case "${1,,}" in
        api-ms-win-* | ext-ms-win-*) return 0 ;;
        msvc[pr][7-9]?.dll | msvc[pr]1[0-9][0-9]*.dll | vcruntime*.dll) return 1 ;;
    esac
    [ -n "$(find "$WINEPREFIX/drive_c/windows/system32" -maxdepth 1 -iname "$1" -print -quit)" ]
}
imports=$(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^[[:space:]]*DLL Name: //p')
foreign=""
for dll in $imports; do
    system_dll "$dll" || foreign="$foreign $dll"
done

megabytes() { awk -v b="$(stat -c %s "$1")" 'BEGIN { printf "%.2f", b / 1e6 }'; }

write_settings 47651 Bench-Wine-Key1 "$WORK/pool"
# Ends every wine process of the prefix and waits for its server to go.
wine_stopped() { wineserver -k 2>/dev/null; wineserver -w; }

starts=()
wine_stopped
for run in $(seq "$runs"); do
    [ -z "$(qr_text "$WORK/before.png")" ] || fail "a QR code is on the screen before the program starts"
    started=$EPOCHREALTIME
    start_program
    read -r painted before < <(python3 -B "$here/qr_clock.py" "$started" "$SHARE_URL") ||
        fail "run $run: the QR code did not read as $SHARE_URL"
    starts+=("$painted")
    echo "run $run: the QR code read $painted ms after the start (not yet $before ms after it)"
    wine_stopped
    wait "$PROGRAM_PID" 2>/dev/null
    wait_for 30 port_closed || fail "the port still answers after wine's processes were ended"
done
spread=$(printf '%s\n' "${starts[@]}" | sort -n |
    awk '{ v[NR] = $1 } END { printf "%.0f %d %d", (v[int((NR + 1) / 2)] + v[int(NR / 2) + 1]) / 2, v[1], v[NR] }')
read -r median fastest slowest <<<"$spread"

printf '\nmachine: %s, %s cores, Linux %s, %s; %s starts\n' \
    "$(awk -F': ' '/^model name/ {print $2; exit}' /proc/cpuinfo)" "$(nproc)" "$(uname -r)" "$(wine --version 2>/dev/null)" "$runs"
row() { printf '%-42s %10s' "$1" "$2"; [ -z "${3:-}" ] || printf ' %10s' "$3"; echo; }
row "measure" "zenvel" "goal"
row "zenvel.exe (MB)" "$(megabytes "$exe")" "<= 4"
row "  DLLs imported" "$(wc -w <<<"$imports")"
row "  not the system's" "$(wc -w <<<"$foreign")" "0"
row "$(basename "$setup") (MB)" "$(megabytes "$setup")" "<= 3"
row "start until the QR code reads (ms), median" "$median"
row "  fastest, slowest (ms)" "$fastest, $slowest"
printf '\nimports:%s\n' "$(printf ' %s' $imports)"
[ -z "$foreign" ] || printf 'NOT SYSTEM DLLs:%s\n' "$foreign"
echo "MB: 1,000,000 bytes. The start-up time is under wine on this machine, not a Windows figure."
