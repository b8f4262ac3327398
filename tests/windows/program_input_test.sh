#!/bin/bash
# The Windows program's window driven with the keyboard and the mouse as a
# person would, under wine (see program_env.sh):
#
#   program_input_test.sh ZENVEL_EXE WIN_PROBE_EXE WORK SCREENSHOTS
#
# Tab walks the focus through shown, enabled controls and Shift+Tab walks
# back; Space on the focused run button stops share 1 (its port stops
# answering, its state line changes, the settings file gets a new pass
# code) and a click starts it again, on the new pass code only; the folder
# picker takes a typed folder while the share is stopped, and the
# window and the settings file follow it; the new-address question keeps
# the address on Enter (No is its default), and only its Yes button gives a
# new one. Esc is left out: wine's task dialog ignores it (it takes the
# missing Cancel button for its absent expando button).
set -u
. "$(dirname "$(realpath "$0")")/program_env.sh"
env_start "$3" "$1" "$2" "$4"

focus_left() {
    local now
    now=$(focused_role)
    [ -n "$now" ] && [ "$now" != "$1" ]
}
# Presses Tab until the role's control has the focus, at most 40 times.
tab_to() {
    local current
    for _ in $(seq 40); do
        current=$(focused_role)
        [ "$current" = "$1" ] && return 0
        xdotool key Tab
        wait_for 10 focus_left "$current" || return 1
    done
    return 1
}
text_is_not() { [ "$(field "$1" $COL_TEXT)" != "$2" ]; }
shown_token() { field lbl_url $COL_TEXT | sed 's/.*?k=//'; }
stored_token() { sed -n 's/.*"token": "\([^"]*\)".*/\1/p' "$APPDATA_DIR/settings.json"; }
token_stored_is_not() { [ "$(stored_token)" != "$1" ]; }

write_settings 47652 Wine-Keys-Code1 "$WORK/pool"
start_program
wait_for 90 key_answers "$TOKEN" || fail "share 1 does not answer on port $PORT"
wait_for 30 window_shown || fail "no main window"
wait_for 30 text_has lbl_state "$PORT" || fail "the state line does not name port $PORT"

# A click on the title takes no focus but brings the pointer, and with it
# the keyboard (there is no window manager), to the window.
click lbl_title
walk=()
current=$(focused_role)
for _ in $(seq 12); do
    xdotool key Tab
    wait_for 10 focus_left "$current" || fail "Tab left the focus on '$current' (walk so far: ${walk[*]})"
    current=$(focused_role)
    [ "$current" != - ] || fail "Tab moved the focus to a control without a role"
    [ "$(field_of "$current" $COL_VISIBLE)$(field_of "$current" $COL_ENABLED)" = 11 ] ||
        fail "Tab moved the focus to $current, which is hidden or disabled"
    walk+=("$current")
done
echo "Tab walked: ${walk[*]}"
[ "$(printf '%s\n' "${walk[@]}" | sort -u | wc -l)" -ge 5 ] || fail "twelve Tabs reached fewer than 5 controls"
xdotool key shift+Tab
wait_for 10 focus_left "${walk[-1]}" || fail "Shift+Tab left the focus on ${walk[-1]}"
[ "$(focused_role)" = "${walk[-2]}" ] || fail "Shift+Tab went to $(focused_role), not back to ${walk[-2]}"

tab_to btn_run || fail "Tab never reaches btn_run"
state=$(field lbl_state $COL_TEXT)
xdotool key space
wait_for 20 port_closed || fail "Space on btn_run did not stop the share: port $PORT still answers"
wait_for 10 text_is_not lbl_state "$state" || fail "the state line still reads '$state' after the stop"
wait_for 10 token_stored_is_not "$TOKEN" || fail "the settings file kept the pass code after the stop"
screenshot "$SHOTS/96dpi-stopped.png"
echo "Space on btn_run stopped the share: '$state' -> '$(field lbl_state $COL_TEXT)'"
old_token=$TOKEN
TOKEN=$(stored_token)

picked="$WORK/picked pool"
mkdir -p "$picked"
picked_text=$(winepath_of "$picked" | backslashes_doubled)
click btn_chpool
wait_for 20 dialog_open || fail "btn_chpool opened no folder picker"
screenshot "$SHOTS/96dpi-folder-picker.png"
xdotool type --delay 20 "$(winepath_of "$picked")"
xdotool key Return
wait_for 20 dialog_gone || fail "the folder picker stayed open after a typed folder and Enter"
wait_for 10 text_has lbl_pool "$picked_text" || fail "the pool line does not show the picked folder"
wait_for 10 grep -qF "\"pool\": \"$picked_text\"" "$APPDATA_DIR/settings.json" ||
    fail "the settings file does not hold the picked folder"
echo "the folder picker took $(winepath_of "$picked")"

click btn_run
wait_for 30 key_answers "$TOKEN" || fail "a click on btn_run did not start the share again on pass code $TOKEN"
key_answers "$old_token" && fail "the pass code from before the stop still answers"
[ "$(shown_token)" = "$TOKEN" ] || fail "the address shows pass code $(shown_token), not the stored $TOKEN"

url=$(field lbl_url $COL_TEXT)
click btn_newurl
wait_for 20 dialog_open || fail "btn_newurl asked no question"
screenshot "$SHOTS/96dpi-new-address-question.png"
xdotool key Return
wait_for 20 dialog_gone || fail "the question stayed open after Enter"
[ "$(field lbl_url $COL_TEXT)" = "$url" ] || fail "Enter changed the address"
key_answers "$TOKEN" || fail "after Enter the pass code no longer answers"
click btn_newurl
wait_for 20 dialog_open || fail "btn_newurl asked no question"
click_dialog '是|&Yes' || fail "the question has no Yes button"
wait_for 20 dialog_gone || fail "the question stayed open after Yes"
wait_for 10 text_is_not lbl_url "$url" || fail "Yes left the address as it was"
new_token=$(shown_token)
key_answers "$new_token" || fail "the new address's pass code '$new_token' does not answer"
key_answers "$TOKEN" && fail "the old pass code still answers after Yes"
echo "the new-address question kept the address on Enter and changed it on Yes"
echo "program_input_test: passed"
