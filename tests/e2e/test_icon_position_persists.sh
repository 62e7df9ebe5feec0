#!/usr/bin/env bash
# The icon window saves its position when the program is ended from its menu, and the next
# start opens it there.
source "$(dirname "$0")/lib.sh"

# quit_saves WHAT TOP LEFT: "終了(&X)" ends the program and leaves MainTop and MainLeft (twips).
quit_saves() {
    check "$1: the program ends from its menu" app_quit
    check_eq "$1: MainTop saved" "$2" "$(app_ini_value Position MainTop)"
    check_eq "$1: MainLeft saved" "$3" "$(app_ini_value Position MainLeft)"
}

ini_lines_end_in_crlf() {
    [ "$(grep -c . "$APP_INI")" -eq "$(grep -c $'\r$' "$APP_INI")" ]
}

# restart_opens_at WHAT POSITION: the next start from the same directory opens there.
restart_opens_at() {
    app_start
    local icon
    icon=$(app_wait_form FrmMain) || fatal "$1: the icon window did not appear after a restart"
    check_until "$1: the restart opens it at $2" win_settle "$icon" "$2"
    app_kill
}

desktop_start

# Saved as opened: what the program restored or centred is what it writes, without a drag.
app_start_icon_at_300_200
icon=$APP_ICON
quit_saves "restored, not moved" 3000 4500

app_prepare
app_start
icon=$(app_wait_form FrmMain) || fatal "the icon window did not appear"
centre=$(win_position "$icon")
win_settle "$icon" "$centre"
check "centred, not moved: the program ends from its menu" app_quit
check_eq "centred, not moved: MainLeft saved" 7440 "$(app_ini_value Position MainLeft)"
# 5512.5 twips lie between two pixels; either neighbour is a whole pixel's worth of twips.
check_contains "centred, not moved: MainTop saved as a whole pixel next to 5512.5" \
    " $(app_ini_value Position MainTop) " " 5505 5520 "
check "settings file lines end in CR LF" ini_lines_end_in_crlf
restart_opens_at "centred, not moved" "$centre"

# Moved by a drag, inside the work area and beyond its corner.
app_prepare
app_start
icon=$(app_wait_form FrmMain) || fatal "the icon window did not appear"
win_settle "$icon" "$(win_position "$icon")"
win_drag_to "$icon" 1 400 300
wait_until win_at "$icon" 400,300 || fail "the icon did not move to 400,300" "$(win_position "$icon")"
quit_saves "dragged to 400,300" 4500 6000
restart_opens_at "dragged to 400,300" 400,300

app_prepare
app_start
icon=$(app_wait_form FrmMain) || fatal "the icon window did not appear"
win_settle "$icon" "$(win_position "$icon")"
win_drag_to "$icon" 1 1000 750
wait_until win_at "$icon" 992,735 || fail "the icon did not snap to 992,735" "$(win_position "$icon")"
quit_saves "dropped beyond the bottom-right corner" 11025 14880
restart_opens_at "dropped beyond the bottom-right corner" 992,735
