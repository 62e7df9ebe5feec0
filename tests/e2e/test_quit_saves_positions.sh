#!/usr/bin/env bash
# "終了(&X)" from the icon's menu ends the program with status 0 and saves the positions of all
# three movable windows, also of those never shown; the next start opens each where it was.
source "$(dirname "$0")/lib.sh"

POSITION_KEYS="MainTop MainLeft ReplTop ReplLeft ClipTop ClipLeft"

is_number() { [[ $1 =~ ^-?[0-9]+(\.[0-9]+)?$ ]]; }

quits_cleanly() {
    check "$1: \"終了(&X)\" ends the program" app_quit
    check_eq "$1: it exits with status 0" 0 "$APP_STATUS"
}

# window_moved_to WINDOW LEFT TOP: moves a framed window and prints where its frame settled.
window_moved_to() {
    xdotool windowmove "$1" "$2" "$3"
    wait_until win_moved_near "$1" "$2" "$3" || return 1
    local position
    position=$(win_position "$1")
    win_settle "$1" "$position" && printf '%s\n' "$position"
}

# The frame lands near the point asked for; where exactly is the window manager's choice.
win_moved_near() {
    local left top
    read -r left top _ _ <<<"$(win_geometry "$1")"
    [ $((left - $2)) -le 2 ] && [ $((left - $2)) -ge -2 ] && [ $((top - $3)) -le 30 ] &&
        [ $((top - $3)) -ge -30 ]
}

desktop_start

app_prepare
app_start
app_wait_form FrmMain >/dev/null || fatal "the icon window did not appear"
quits_cleanly "nothing shown but the icon"
for key in $POSITION_KEYS; do
    value=$(app_ini_value Position "$key")
    check "nothing shown but the icon: $key is saved («$value»)" is_number "$value"
done

app_prepare
app_start
icon=$(app_wait_form FrmMain) || fatal "the icon window did not appear"
clipboard_offer "a text for the viewer"
win_settle "$icon" "$(win_position "$icon")"
win_drag_to "$icon" 1 100 150
win_settle "$icon" 100,150 || fail "the icon did not move to 100,150" "$(win_position "$icon")"
dlg=$(replace_dialog_open) || fatal "the replace dialog did not open"
dialog_at=$(window_moved_to "$dlg" 600 450) || fail "the dialog did not move" "$(win_position "$dlg")"
menu_choose v || fail "the menu did not take \"v\""
viewer=$(app_wait_form FrmClBord) || fatal "the viewer did not open"
viewer_at=$(window_moved_to "$viewer" 40 300) ||
    fail "the viewer did not move" "$(win_position "$viewer")"
e2e_note "dialog at $dialog_at, viewer at $viewer_at"
quits_cleanly "all three moved"

app_start
icon=$(app_wait_form FrmMain) || fatal "the icon window did not appear after the restart"
check_until "after a restart the icon is back at 100,150" win_settle "$icon" 100,150
dlg=$(replace_dialog_open) || fatal "the replace dialog did not open after the restart"
check_until "after a restart the dialog is back at $dialog_at" win_settle "$dlg" "$dialog_at"
menu_choose v || fail "the menu did not take \"v\""
viewer=$(app_wait_form FrmClBord) || fatal "the viewer did not open after the restart"
check_until "after a restart the viewer is back at $viewer_at" win_settle "$viewer" "$viewer_at"
quits_cleanly "restarted"
