# The world the Windows program's tests run it in, sourced by them:
#
#   . program_env.sh
#   env_start WORK EXE PROBE SHOTS    (root only: exits 77 otherwise)
#
# Each test gets, under its own work folder WORK (emptied first):
# - an X screen of its own, 1366x768x24, whose number Xvfb picks itself, so
#   tests run side by side without taking the same display;
# - a network namespace of its own in which a veth pair holds the private
#   LAN address ADDR: the program shows its QR code only for such an
#   address, and every request a test sends stays inside the namespace;
# - a fresh wine prefix with the Windows font names mapped to fonts that
#   have Chinese, at 96 DPI. Every wine process of the test runs in the
#   namespace, since wine's server, which owns the sockets, starts with the
#   first one.
# Everything is taken down again when the test script exits; the wine
# processes and the namespace of a run that was killed, when the next starts.
# The screenshots go to SHOTS.

ADDR=192.168.50.2
# Columns of win_probe's lines (KIND ROLE CLASS come first).
COL_LEFT=4 COL_TOP=5 COL_RIGHT=6 COL_BOTTOM=7 COL_VISIBLE=8 COL_ENABLED=9 COL_FOCUSED=10 COL_CHECK=11 COL_TEXT=12

env_dir=$(dirname "$(realpath "${BASH_SOURCE[0]}")")
WINE_RUN="$env_dir/../../scripts/wine-run"

env_start() {
    if [ "$(id -u)" != 0 ]; then
        echo "SKIP: the network namespace needs root"
        exit 77
    fi
    WORK=$1 EXE=$2 PROBE=$3 SHOTS=$4
    export WINEPREFIX="$WORK/prefix"
    # A home of its own too: a new prefix links its Desktop, Documents and
    # Downloads to the home's.
    export HOME="$WORK/home"
    NS="zvwin$$"
    XVFB_PID=""
    [ -d "$WORK" ] && env_stop "" "$(cat "$WORK/netns" 2>/dev/null)"
    rm -rf "$WORK"
    mkdir -p "$HOME" "$SHOTS"
    trap env_exit EXIT
    # A timeout's or Ctrl-C's signal ends the script through its exit trap.
    trap 'exit 143' TERM INT

    Xvfb -displayfd 3 -screen 0 1366x768x24 -nolisten tcp 3>"$WORK/display" 2>"$WORK/xvfb.log" &
    XVFB_PID=$!
    wait_for 30 test -s "$WORK/display" || fail "Xvfb did not start"
    export DISPLAY=":$(cat "$WORK/display")"

    ip netns add "$NS" || fail "cannot add the network namespace $NS"
    echo "$NS" >"$WORK/netns"
    ip -n "$NS" link add zv0 type veth peer name zv1
    ip -n "$NS" addr add "$ADDR/24" dev zv0
    for link in lo zv0 zv1; do ip -n "$NS" link set "$link" up; done

    # wine-run makes the prefix on first use.
    cat >"$WORK/prefix.reg" <<'EOF'
REGEDIT4

[HKEY_CURRENT_USER\Software\Wine\Fonts\Replacements]
"Microsoft JhengHei UI"="Noto Sans CJK TC"
"Segoe UI"="Noto Sans CJK TC"
"Tahoma"="Noto Sans CJK TC"
"Consolas"="Noto Sans Mono CJK TC"

[HKEY_CURRENT_USER\Control Panel\Desktop]
"LogPixels"=dword:00000060
EOF
    wine_in regedit /S "$(winepath_of "$WORK/prefix.reg")" || fail "cannot make the wine prefix"
    APPDATA_DIR="$WINEPREFIX/drive_c/users/$(id -un)/AppData/Roaming/OsterlinZenvelPC"
}

# At the script's end the prefix goes too when the test passed: it is large,
# and only a failed run's is worth looking into.
env_exit() {
    local status=$?
    env_stop "$XVFB_PID" "$NS"
    [ "$status" = 0 ] && rm -rf "$WINEPREFIX"
}

# Ends the prefix's wine processes, the X server $1 and the namespace $2.
env_stop() {
    wineserver -k 2>/dev/null
    [ -n "$1" ] && kill "$1" 2>/dev/null
    [ -n "$2" ] && ip netns delete "$2" 2>/dev/null
}

fail() {
    echo "FAIL: $*"
    if [ -n "${DISPLAY:-}" ]; then
        import -window root "$SHOTS/failed-$(basename "$0" .sh).png" 2>/dev/null
        echo "window at the failure (screenshot failed-$(basename "$0" .sh).png):"
        probe 2>/dev/null
    fi
    exit 1
}

# Runs the command every 0.2 s until it succeeds, for at most $1 seconds.
wait_for() {
    local tries=$(($1 * 5))
    shift
    until "$@"; do
        tries=$((tries - 1))
        [ "$tries" -gt 0 ] || return 1
        sleep 0.2
    done
}

in_ns() { ip netns exec "$NS" "$@"; }
wine_in() { in_ns "$WINE_RUN" "$WINEPREFIX" "$@"; }
# A Linux path as the program sees it: on wine's drive Z, the whole file system.
winepath_of() { printf 'Z:%s' "$1" | tr / '\\'; }
# Text as a JSON string and win_probe write it: each backslash doubled.
backslashes_doubled() { sed 's/\\/\\\\/g'; }

set_dpi() {
    wine_in reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null ||
        fail "cannot set LogPixels to $1"
}

# Share 1's settings: PORT, pass code TOKEN, pool folder POOL (a Linux path),
# started as the program starts.
write_settings() {
    PORT=$1 TOKEN=$2 POOL=$3
    mkdir -p "$APPDATA_DIR" "$POOL"
    printf '{"pool": "%s", "port": %d, "token": "%s", "ip": "%s", "channel": "lan", "autostart": true, "close_to_tray": true}\n' \
        "$(winepath_of "$POOL" | backslashes_doubled)" "$PORT" "$TOKEN" "$ADDR" >"$APPDATA_DIR/settings.json"
    SHARE_URL="http://$ADDR:$PORT/?k=$TOKEN"
}

start_program() {
    wine_in "$EXE" >>"$WORK/program.log" 2>&1 &
    PROGRAM_PID=$!
}

# The HTTP status of a GET of $1 on the share's port; 000 when nothing answers.
http_status() {
    in_ns curl -s -o /dev/null -w '%{http_code}' --max-time 5 "http://$ADDR:$PORT$1"
}
key_answers() { [ "$(http_status "/?k=$1")" = 302 ]; }
port_closed() { [ "$(http_status /)" = 000 ]; }

# win_probe's lines for the running program; the last ones are kept for
# the failure report.
probe() { wine_in "$PROBE" | tee "$WORK/probe.txt"; }
# One column of one role's line in the last probe, or of a fresh one.
field_of() { awk -F'\t' -v r="$1" -v c="$2" '$1 == "ctl" && $2 == r { print $c; exit }' "$WORK/probe.txt"; }
field() { probe >/dev/null && field_of "$@"; }
main_field() { probe | awk -F'\t' -v c="$1" '$1 == "main" { print $c }'; }
focused_role() { probe | awk -F'\t' -v f=$COL_FOCUSED '$1 == "ctl" && $f == 1 { print $2 }'; }
dialog_open() {
    probe | awk -F'\t' -v v=$COL_VISIBLE '$1 == "top" && $3 == "#32770" && $v == 1 { found = 1 } END { exit !found }'
}
dialog_gone() { ! dialog_open; }
window_shown() { [ "$(main_field $COL_VISIBLE)" = 1 ]; }
window_hidden() { [ "$(main_field $COL_VISIBLE)" = 0 ]; }
# The role's text in a fresh probe contains $2.
text_has() { field "$1" $COL_TEXT | grep -qF -- "$2"; }

# A left click in the middle of the rectangle LEFT TOP RIGHT BOTTOM.
click_at() {
    [ $# = 4 ] || return 1
    # No --sync: it waits for a move, and the pointer may already be there.
    xdotool mousemove $((($1 + $3) / 2)) $((($2 + $4) / 2)) click 1
}
# A click on the role's control.
click() {
    probe >/dev/null
    click_at $(awk -F'\t' -v r="$1" '$1 == "ctl" && $2 == r { print $4, $5, $6, $7; exit }' "$WORK/probe.txt")
}
# A click on the shown dialog's control whose whole text matches the regular
# expression $1.
click_dialog() {
    probe >/dev/null
    click_at $(awk -F'\t' -v t="^($1)\$" -v v=$COL_VISIBLE -v x=$COL_TEXT \
        '$1 == "dlg" && $v == 1 && $x ~ t { print $4, $5, $6, $7; exit }' "$WORK/probe.txt")
}

screenshot() { import -window root "$1"; }
# The text of the QR codes in a fresh screenshot saved as $1.
qr_text() { screenshot "$1" && zbarimg --raw -q "$1" 2>/dev/null; }
qr_reads() { [ "$(qr_text "$1")" = "$2" ]; }
