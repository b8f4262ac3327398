#!/bin/sh
# The Windows installer as a user meets it, under wine in a fresh prefix of
# its own: a silent install; its files, Start-menu shortcut and "Apps &
# features" entry; the installed program started from the shortcut and
# answering its pass code on its share port over 127.0.0.1; an upgrade over
# the running program, which must quit it first; and a silent uninstall
# through the entry's QuietUninstallString, with the program running again,
# that removes everything it installed and keeps the settings and the pool.
#
# Usage: installer_test.sh zenvel-<version>-setup.exe <version> <work folder>
# (needs an X display: ctest runs it under xvfb-run)
set -eu

setup=$(realpath "$1")
version=$2
work=$3
root=$(cd "$(dirname "$0")/../.." && pwd)
prefix="$work/prefix"
key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\OsterlinZenvel'

step() { printf '== %s\n' "$*"; }
fail() { printf 'FAIL: %s\n' "$*" >&2; exit 1; }

rm -rf "$work"
mkdir -p "$work"
cleanup() { WINEPREFIX="$prefix" wineserver -k 2>/dev/null || true; }
trap cleanup EXIT
trap 'exit 130' INT TERM

# scripts/wine-run makes the prefix on first use and keeps wine quiet.
wine_run() { "$root/scripts/wine-run" "$prefix" "$@"; }
win_env() { wine_run cmd /c echo "%$1%" | tr -d '\r'; }
unix_path() { wine_run winepath -u "$1" | tr -d '\r'; }
# One value of the uninstall entry, as `reg query` prints its data.
entry() {
    wine_run reg query "$key" /v "$1" 2>/dev/null | tr -d '\r' \
        | sed -n "s/^ *$1 *REG_[A-Z_]* *//p"
}
wait_all() { WINEPREFIX="$prefix" timeout 60 wineserver -w || fail "wine processes still running after 60 s"; }

step "fresh wine prefix"
profile=$(win_env USERPROFILE)
appdata=$(win_env APPDATA)
install_dir="$(win_env LOCALAPPDATA)\\Programs\\Zenvel"
install_unix=$(unix_path "$install_dir")
shortcut="$appdata\\Microsoft\\Windows\\Start Menu\\Programs\\Zenvel.lnk"
shortcut_unix=$(unix_path "$shortcut")

# Share 1's settings in the program's file: a pass code of this run tells
# its server from any other on the machine, and a pool holds a file of the
# user's that must outlive the uninstall.
token="inst$(od -An -N8 -tx1 /dev/urandom | tr -d ' \n')"
first_port=28765
pool="$profile\\Zenvel test pool"
settings_unix="$(unix_path "$appdata")/OsterlinZenvelPC/settings.json"
mkdir -p "$(dirname "$settings_unix")" "$(unix_path "$pool")"
echo "the user's own file" > "$(unix_path "$pool")/kept.txt"
json_pool=$(printf '%s' "$pool" | sed 's/\\/\\\\/g')
printf '{\r\n "pool": "%s",\r\n "port": %d,\r\n "token": "%s",\r\n "autostart": true\r\n}' \
    "$json_pool" "$first_port" "$token" > "$settings_unix"

# The port share 1 answers on with this run's pass code; the program moves
# on from a busy port (it tries 20), so each is asked.
share_port() {
    p=$first_port
    while [ $p -lt $((first_port + 20)) ]; do
        code=$(curl -s --max-time 2 -o /dev/null -D "$work/headers" -w '%{http_code}' \
               "http://127.0.0.1:$p/?k=$token" || true)
        if [ "$code" = 302 ] && grep -qi "^set-cookie: zv-$p=" "$work/headers"; then echo $p; return 0; fi
        p=$((p + 1))
    done
    return 1
}
start_and_reach() {
    wine_run start "$shortcut" >/dev/null 2>&1
    deadline=$(( $(date +%s) + 60 ))
    until port=$(share_port); do
        [ "$(date +%s)" -lt "$deadline" ] || fail "the program started from the shortcut did not serve within 60 s"
        sleep 1
    done
    echo "share 1 answers on 127.0.0.1:$port"
}
stopped() {
    code=$(curl -s --max-time 2 -o /dev/null -w '%{http_code}' "http://127.0.0.1:$port/?k=$token" || true)
    [ "$code" = 000 ]
}

installed_files="zenvel.exe uninstall.exe LICENSE.txt THIRD-PARTY.txt licenses/LGPL-2.1.txt licenses/mingw-w64.txt"
check_installed() {
    for f in $installed_files; do
        [ -s "$install_unix/$f" ] || fail "$install_dir has no $f"
    done
    cmp -s "$install_unix/LICENSE.txt" "$root/LICENSE" || fail "LICENSE.txt is not the project's LICENSE"
    [ -f "$shortcut_unix" ] || fail "no Start-menu shortcut $shortcut"
}

step "silent install"
wine_run "$setup" /S || fail "the installer exited with $?"
wait_all
check_installed

step "uninstall entry"
# name|expected data, as reg query prints it
while IFS='|' read -r name want; do
    got=$(entry "$name")
    [ "$got" = "$want" ] || fail "entry $name is '$got', not '$want'"
done <<EOF
DisplayName|Zenvel
DisplayVersion|$version
Publisher|Osterlin
DisplayIcon|$install_dir\\zenvel.exe,0
InstallLocation|$install_dir
UninstallString|"$install_dir\\uninstall.exe"
QuietUninstallString|"$install_dir\\uninstall.exe" /S
NoModify|0x1
NoRepair|0x1
EOF
size_kb=$(( $(entry EstimatedSize) ))
program_kb=$(( $(stat -c %s "$install_unix/zenvel.exe") / 1024 ))
[ "$size_kb" -ge "$program_kb" ] || fail "EstimatedSize $size_kb KB is less than the program's $program_kb KB"

step "shortcut"
# The link's strings (its target in ANSI, the rest in UTF-16): the program,
# and the working folder, which is the profile so that nothing the program
# writes lands in the install folder. (Wine keeps no property store in a
# link, so the AppUserModelID the installer sets cannot be read back here.)
strings -el "$shortcut_unix" > "$work/link-strings"
strings "$shortcut_unix" >> "$work/link-strings"
grep -qxF "$install_dir\\zenvel.exe" "$work/link-strings" || fail "the shortcut does not point to the program"
grep -qxF "$profile" "$work/link-strings" || fail "the shortcut's working folder is not $profile"
! grep -qxF "$install_dir" "$work/link-strings" || fail "the shortcut's working folder is the install folder"

step "the installed program, started from the shortcut"
start_and_reach

step "upgrade in place over the running program"
# What an older version left: another version in the entry, another file.
wine_run reg add "$key" /v DisplayVersion /d 0.0 /f >/dev/null
echo "an older licence" > "$install_unix/LICENSE.txt"
wine_run "$setup" /S || fail "the installer over the running program exited with $?"
stopped || fail "the running program was not ended by the installer"
check_installed
[ "$(entry DisplayVersion)" = "$version" ] || fail "the upgrade left DisplayVersion $(entry DisplayVersion)"
[ "$(entry InstallLocation)" = "$install_dir" ] || fail "the upgrade moved the install"

step "silent uninstall through QuietUninstallString, with the program running"
start_and_reach
quiet=$(entry QuietUninstallString)
uninstaller=${quiet%\" /S}
uninstaller=${uninstaller#\"}
# The uninstaller copies itself to %TEMP% and returns at once: wait for wine.
wine_run "$uninstaller" /S
wait_all
stopped || fail "the running program was not ended by the uninstaller"
[ ! -e "$install_unix" ] || fail "left behind: $(find "$install_unix" | tr '\n' ' ')"
[ ! -e "$shortcut_unix" ] || fail "the shortcut was left behind"
if wine_run reg query "$key" >/dev/null 2>&1; then fail "the uninstall entry was left behind"; fi
grep -q "\"token\": *\"$token\"" "$settings_unix" || fail "the settings were not kept"
[ -f "$(unix_path "$pool")/kept.txt" ] || fail "the pool folder was not kept"

# A passed run leaves no prefix behind; a failed one keeps it to look into.
cleanup
rm -rf "$prefix"
echo "installer test passed: zenvel $version"
