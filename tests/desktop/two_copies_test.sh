#!/bin/sh
# Two copies of the real program on one X screen (run under xvfb-run):
#   two_copies_test.sh ZENVEL X_CLOSE
# With a tray host, a second copy wakes the first (hidden to the tray) and
# exits 0 within 2 s; a copy killed with SIGKILL does not block the next
# start; without a tray host the second copy says the program is open and
# exits 0 once that box is closed.
set -u
zenvel=$1
x_close=$2

sandbox=$(mktemp -d)
pids=""
cleanup() {
    for p in $pids; do kill -9 "$p" 2>/dev/null; done
    rm -rf "$sandbox"
}
trap cleanup EXIT

export HOME="$sandbox" XDG_CONFIG_HOME="$sandbox/config" XDG_RUNTIME_DIR="$sandbox/run" QT_QPA_PLATFORM=xcb
mkdir -p "$XDG_CONFIG_HOME/OsterlinZenvelPC" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
# No share starts, so no port is taken and no address is needed.
printf '{"pool": "%s/pool", "autostart": false}\n' "$sandbox" > "$XDG_CONFIG_HOME/OsterlinZenvelPC/settings.json"
socket="$XDG_RUNTIME_DIR/OsterlinZenvelPC.sock"

fail() {
    echo "FAIL: $*"
    exit 1
}
# Runs the command every 0.1 s until it succeeds, for at most $1 seconds.
wait_for() {
    n=$(($1 * 10))
    shift
    while [ "$n" -gt 0 ]; do
        "$@" && return 0
        sleep 0.1
        n=$((n - 1))
    done
    return 1
}
# The main window's title is the program's name, a wide space and the date;
# the "already open" box's title is the name alone.
main_window() { xdotool search --onlyvisible --name '^Osterlin-Zenvel.+' 2>/dev/null | head -1; }
main_shown() { [ -n "$(main_window)" ]; }
main_hidden() { [ -z "$(main_window)" ]; }
open_box() { xdotool search --onlyvisible --name '^Osterlin-Zenvel$' 2>/dev/null | head -1; }
box_shown() { [ -n "$(open_box)" ]; }
now_ms() { date +%s%3N; }

trayer --edge top --align right --widthtype request --height 32 &
host=$!
pids="$pids $host"
wait_for 10 sh -c 'xdotool search --classname trayer >/dev/null' || fail "no tray host"

"$zenvel" &
first=$!
pids="$pids $first"
wait_for 30 main_shown || fail "the first copy shows no window"
wait_for 10 test -S "$socket" || fail "the first copy's icon does not listen"
"$x_close" "$(main_window)"
wait_for 10 main_hidden || fail "the close button did not hide the window to the tray"
kill -0 "$first" || fail "the first copy ended on close"

started=$(now_ms)
timeout 10 "$zenvel"
status=$?
took=$(($(now_ms) - started))
[ "$status" -eq 0 ] || fail "the second copy exited with $status"
[ "$took" -lt 2000 ] || fail "the second copy took $took ms"
wait_for 5 main_shown || fail "the first copy's window did not come back"
echo "second copy woke the first and exited 0 in $took ms"

kill -9 "$first"
wait "$first" 2>/dev/null
[ -S "$socket" ] || fail "expected the killed copy's socket file to stay behind"
"$zenvel" &
third=$!
pids="$pids $third"
wait_for 30 main_shown || fail "a copy killed with SIGKILL blocked the next start"
kill -0 "$third" || fail "the next copy did not keep running"
wait_for 10 sh -c "[ \"\$(xdotool search --onlyvisible --name '^Osterlin-Zenvel.+' | wc -l)\" -eq 1 ]" ||
    fail "more than one main window"
echo "a killed copy did not block the next start"
kill "$third"
wait "$third" 2>/dev/null

# Without a tray host the first copy has no icon to wake.
kill "$host"
wait "$host" 2>/dev/null
"$zenvel" &
first=$!
pids="$pids $first"
wait_for 30 main_shown || fail "the copy without icon shows no window"
"$zenvel" &
second=$!
pids="$pids $second"
wait_for 30 box_shown || fail "the second copy shows no message box"
kill -0 "$second" || fail "the second copy ended before its box was closed"
"$x_close" "$(open_box)"
wait_for 10 sh -c "! kill -0 $second 2>/dev/null" || fail "the second copy did not end after its box"
wait "$second"
status=$?
[ "$status" -eq 0 ] || fail "the second copy exited with $status after its box"
kill -0 "$first" || fail "the first copy ended"
echo "without an icon the second copy showed the box and exited 0"
