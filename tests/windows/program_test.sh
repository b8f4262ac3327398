#!/bin/bash
# The Windows program serving a phone, under wine (see program_env.sh):
#
#   program_test.sh ZENVEL_EXE WIN_PROBE_EXE WORK SCREENSHOTS
#
# Share 1 starts on its stored port and pass code; the QR code in a
# screenshot reads as the share's address, at 96 DPI and, after a restart,
# at 144 DPI (96dpi-running.png and 144dpi-running.png in SCREENSHOTS); an
# upload sent the way the phone page sends it lands in the pool folder and
# gets its line in the activity log; a second copy brings back the window
# hidden by its close key and exits 0; after every wine process of the
# prefix was killed, the next start serves again.
set -u
. "$(dirname "$(realpath "$0")")/program_env.sh"
env_start "$3" "$1" "$2" "$4"

# An upload the way the phone page makes it: the key URL gives the cookie,
# a POST names the upload (tus, with an id of the page's own choosing) and
# one PATCH sends the bytes. Prints the HTTP statuses of the two steps.
upload() {
    local file=$1 name=$2 jar="$WORK/cookies" id meta created patched
    in_ns curl -s -o /dev/null -c "$jar" "$SHARE_URL"
    id=$(head -c 16 /dev/urandom | base64 | tr '+/' '-_' | tr -d '=')
    meta="id $(printf %s "$id" | base64 -w0),dir ,name $(printf %s "$name" | base64 -w0)"
    created=$(in_ns curl -s -o /dev/null -w '%{http_code}' -b "$jar" -X POST -H 'Tus-Resumable: 1.0.0' \
        -H "Upload-Length: $(stat -c %s "$file")" -H "Upload-Metadata: $meta" "http://$ADDR:$PORT/api/uploads")
    patched=$(in_ns curl -s -o /dev/null -w '%{http_code}' -b "$jar" -X PATCH -H 'Tus-Resumable: 1.0.0' \
        -H 'Upload-Offset: 0' -H 'Content-Type: application/offset+octet-stream' \
        --data-binary @"$file" "http://$ADDR:$PORT/api/uploads/$id")
    echo "$created $patched"
}

write_settings 47651 Wine-Pass-Code1 "$WORK/pool"
start_program
wait_for 90 key_answers "$TOKEN" || fail "share 1 does not answer its pass code on its stored port $PORT"
wait_for 30 window_shown || fail "no main window"
wait_for 30 text_has lbl_state "$PORT" || fail "the state line does not name port $PORT"
# The address breaks before its query, so the pass code stays whole.
text_has lbl_url "http://$ADDR:$PORT/\\n?k=$TOKEN" || fail "the address line does not show $SHARE_URL, broken before ?k="
for role in var_ch_lan var_autostart; do
    [ "$(field_of $role $COL_CHECK)" = 1 ] || fail "$role is not checked, though the settings say so"
done
wait_for 30 qr_reads "$SHOTS/96dpi-running.png" "$SHARE_URL" ||
    fail "the QR code at 96 DPI reads '$(qr_text "$SHOTS/96dpi-running.png")', not $SHARE_URL"
qr96=$(($(field lbl_qr $COL_RIGHT) - $(field_of lbl_qr $COL_LEFT)))
echo "share 1 serves on port $PORT; its QR code reads $SHARE_URL at 96 DPI"

name="照片 1.jpg"
head -c 300000 /dev/urandom >"$WORK/photo"
statuses=$(upload "$WORK/photo" "$name")
[ "$statuses" = "201 200" ] || fail "the upload was answered $statuses, not 201 200"
cmp -s "$WORK/photo" "$POOL/$name" || fail "the pool folder has no exact copy of $name"
wait_for 20 text_has log "上傳了「$name」" || fail "the activity log has no upload line for $name"
echo "an upload landed in the pool folder and its line is in the log"

# Without a window manager the keyboard goes to the window under the pointer.
xdotool mousemove $(($(main_field $COL_LEFT) + 40)) $(($(main_field $COL_TOP) + 40))
xdotool key alt+F4
wait_for 20 window_hidden || fail "Alt+F4 did not hide the window to the notification area"
kill -0 "$PROGRAM_PID" || fail "the program ended on Alt+F4"
timeout 60 ip netns exec "$NS" "$WINE_RUN" "$WINEPREFIX" "$EXE"
status=$?
[ "$status" = 0 ] || fail "the second copy exited with $status"
wait_for 20 window_shown || fail "the second copy did not bring the first copy's window back"
[ "$(main_field $COL_FOCUSED)" = 1 ] || fail "the window came back but is not the active window"
key_answers "$TOKEN" || fail "the first copy stopped serving"
echo "a second copy brought the window back and exited 0"

wineserver -k
wait "$PROGRAM_PID" 2>/dev/null
wait_for 30 port_closed || fail "the port still answers after wine's processes were killed"
set_dpi 144
start_program
wait_for 90 key_answers "$TOKEN" || fail "after a kill, the next start does not serve on port $PORT"
wait_for 30 window_shown || fail "no main window after the restart"
wait_for 30 qr_reads "$SHOTS/144dpi-running.png" "$SHARE_URL" ||
    fail "the QR code at 144 DPI reads '$(qr_text "$SHOTS/144dpi-running.png")', not $SHARE_URL"
qr144=$(($(field lbl_qr $COL_RIGHT) - $(field_of lbl_qr $COL_LEFT)))
[ $((qr144 * 100)) -ge $((qr96 * 130)) ] || fail "the QR code is $qr144 px wide at 144 DPI, $qr96 px at 96 DPI"
echo "after a kill the next start serves again; the QR code reads at 144 DPI ($qr96 px -> $qr144 px)"
echo "program_test: passed"
