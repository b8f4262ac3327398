#!/bin/sh
# The Debian package as a user meets it: checked by Debian's and the
# desktop's validators, installed with apt, the installed program started on
# a virtual screen with an empty home and reached on its share port over
# 127.0.0.1, then purged without leaving any of its files behind.
#
# Usage: package_test.sh zenvel_<version>_amd64.deb   (as root: it runs apt)
set -eu

deb=$(realpath "$1")
pkg=$(dpkg-deb -f "$deb" Package)
version=$(dpkg-deb -f "$deb" Version)
work=$(mktemp -d)
LOCK_WAIT="-o DPkg::Lock::Timeout=600"
export DEBIAN_FRONTEND=noninteractive

step() { echo "== $*"; }
fail() { echo "FAIL: $*" >&2; exit 1; }

program_pid() { cat "$work/pid" 2>/dev/null || true; }
is_installed() { dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q ' installed$'; }

cleanup() {
    status=$?
    pid=$(program_pid)
    if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; fi
    if [ -n "${xvfb_pid:-}" ]; then wait "$xvfb_pid" 2>/dev/null || true; fi
    # A failed run leaves nothing installed either.
    if [ $status != 0 ] && is_installed; then apt-get $LOCK_WAIT purge -y -q "$pkg" >/dev/null 2>&1 || true; fi
    rm -rf "$work"
    exit $status
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# Regular files and links the package ships, as absolute paths.
dpkg-deb -c "$deb" | awk '$1 ~ /^[-l]/ { sub(/^\./, "", $6); print $6 }' > "$work/files"
desktop=$(grep '^/usr/share/applications/.*\.desktop$' "$work/files") || fail "no desktop entry in the package"
metainfo=$(grep '^/usr/share/metainfo/.*\.metainfo\.xml$' "$work/files") || fail "no metainfo file in the package"
app_id=$(basename "$desktop" .desktop)

step "control fields of $pkg $version"
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for need in 'libqt6widgets6' 'libc6' 'fonts-noto-cjk' 'fonts-noto-color-emoji'; do
    echo "$depends" | grep -q "$need" || fail "Depends lacks $need"
done

step "lintian"
lintian --fail-on error "$deb" || fail "lintian reports errors"

step "install with apt"
if is_installed; then
    echo "$pkg is installed already; purging it first"
    apt-get $LOCK_WAIT purge -y -q "$pkg" >/dev/null
fi
apt-get $LOCK_WAIT install -y -q --no-install-recommends "$deb" > "$work/apt.log" 2>&1 \
    || { cat "$work/apt.log"; fail "apt-get install"; }
is_installed || fail "$pkg not installed after apt-get install"
missing=$(while read -r f; do [ -e "$f" ] || [ -L "$f" ] || echo "$f"; done < "$work/files")
[ -z "$missing" ] || fail "installed files missing: $missing"

step "desktop entry $desktop"
# desktop-file-utils before 0.27 knows neither version 1.5 of the entry format
# nor its SingleMainWindow key; every other complaint still fails the test.
desktop-file-validate "$desktop" > "$work/validate" 2>&1 || true
if dpkg --compare-versions "$(dpkg-query -W -f='${Version}' desktop-file-utils)" lt 0.27; then
    grep -v -e 'value "1.5" for key "Version" in group "Desktop Entry" is not a known version' \
            -e 'file contains key "SingleMainWindow" in group "Desktop Entry", but keys extending the format should start with "X-"' \
        "$work/validate" > "$work/complaints" || true
else
    cp "$work/validate" "$work/complaints"
fi
if [ -s "$work/validate" ]; then echo "desktop-file-validate (older than the format's version 1.5):"; sed 's/^/  /' "$work/validate"; fi
[ ! -s "$work/complaints" ] || fail "desktop-file-validate: $(cat "$work/complaints")"
for key in 'Name=Zenvel' 'Name\[zh_TW\]=' 'Comment=' 'Comment\[zh_TW\]=' 'Categories=Network;FileTransfer;Qt;' \
           'StartupNotify=true' 'SingleMainWindow=true' 'Keywords=' "Icon=$app_id" 'Exec=zenvel'; do
    grep -q "^$key" "$desktop" || fail "desktop entry lacks $key"
done

step "metainfo $metainfo"
appstreamcli validate --no-net "$metainfo" || fail "appstreamcli validate"
grep -q "<release version=\"$version\"" "$metainfo" || fail "metainfo names no release $version"
zcat "/usr/share/doc/$pkg/changelog.gz" | head -n 1 | grep -q "^$pkg ($version) " \
    || fail "changelog's newest entry is not $version"

step "icons"
# Each PNG sits in the folder of its size, and every size from 16 to 256 is there.
for size in 16 24 32 48 64 128 256; do
    png="/usr/share/icons/hicolor/${size}x${size}/apps/$app_id.png"
    [ -f "$png" ] || fail "no $png"
    dims=$(od -An -tu1 -j16 -N8 "$png" | awk '{ print $3 * 256 + $4 "x" $7 * 256 + $8 }')
    [ "$dims" = "${size}x${size}" ] || fail "$png is $dims"
done
[ -f "/usr/share/icons/hicolor/scalable/apps/$app_id.svg" ] || fail "no scalable icon"

step "the installed program on a virtual screen"
home="$work/home"
mkdir -p "$home" "$work/run"
chmod 700 "$work/run"
(
    cd "$work"
    unset XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME XDG_STATE_HOME DISPLAY WAYLAND_DISPLAY
    export HOME="$home" XDG_RUNTIME_DIR="$work/run"
    exec xvfb-run -a -s "-screen 0 1366x768x24" \
        sh -c '/usr/bin/zenvel & echo $! > "$1"; wait $!' sh "$work/pid"
) > "$work/zenvel.log" 2>&1 &
xvfb_pid=$!

# A first start writes the settings with a fresh pass code and starts share 1
# on the first free port from 8765 on (it tries 20); the pass code tells this
# program's server from any other on the machine.
settings="$home/.config/OsterlinZenvelPC/settings.json"
token=""
port=""
deadline=$(( $(date +%s) + 60 ))
while [ -z "$port" ]; do
    [ "$(date +%s)" -lt "$deadline" ] || { cat "$work/zenvel.log"; fail "no share answered with the pass code within 60 s"; }
    kill -0 "$xvfb_pid" 2>/dev/null || { cat "$work/zenvel.log"; fail "the program ended early"; }
    sleep 1
    [ -n "$token" ] || token=$(sed -n 's/.*"token": *"\([A-Za-z0-9_-]*\)".*/\1/p' "$settings" 2>/dev/null || true)
    [ -n "$token" ] || continue
    p=8765
    while [ $p -lt 8785 ]; do
        code=$(curl -s --max-time 2 -o /dev/null -D "$work/headers" -w '%{http_code}' \
               "http://127.0.0.1:$p/?k=$token" || true)
        # Each share's cookie is named with its port.
        if [ "$code" = 302 ] && grep -qi "^set-cookie: zv-$p=" "$work/headers"; then port=$p; break; fi
        p=$((p + 1))
    done
done
echo "share 1 answers on 127.0.0.1:$port"
grep -qi '^server: Zenvel/1' "$work/headers" || fail "no Server header Zenvel/1"
cookie=$(sed -n 's/^[Ss]et-[Cc]ookie: \(zv-[0-9]*=[^;]*\).*/\1/p' "$work/headers" | tr -d '\r')
code=$(curl -s --max-time 5 -o "$work/page" -w '%{http_code}' -H "Cookie: $cookie" "http://127.0.0.1:$port/")
[ "$code" = 200 ] && grep -q '/api/list' "$work/page" || fail "the phone page was not served (HTTP $code)"
code=$(curl -s --max-time 5 -o /dev/null -w '%{http_code}' "http://127.0.0.1:$port/")
[ "$code" = 403 ] || fail "a request without the cookie got HTTP $code"
[ -d "$home/Downloads/Zenvel" ] || fail "the default pool folder was not made"

kill "$(program_pid)"
wait "$xvfb_pid" 2>/dev/null || true
rm -f "$work/pid"

step "purge"
apt-get $LOCK_WAIT purge -y -q "$pkg" > "$work/apt.log" 2>&1 || { cat "$work/apt.log"; fail "apt-get purge"; }
if dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -qv 'not-installed'; then
    fail "$pkg still known to dpkg: $(dpkg-query -W -f='${Status}' "$pkg")"
fi
left=$(while read -r f; do if [ -e "$f" ] || [ -L "$f" ]; then echo "$f"; fi; done < "$work/files")
[ -z "$left" ] || fail "files left after purge: $left"
[ ! -e "/usr/share/doc/$pkg" ] || fail "/usr/share/doc/$pkg left after purge"

echo "package test passed: $pkg $version"
