#!/usr/bin/env bash
# The icon window has no frame, stays above other windows and keeps out of the task bar.
source "$(dirname "$0")/lib.sh"

desktop_start
app_prepare
app_start
icon=$(app_wait_form FrmMain) || fatal "the icon window did not appear"

check_eq "asks for no decorations (_MOTIF_WM_HINTS)" 0 "$(win_motif_decorations "$icon")"
check_eq "the window manager added no frame" "0 0 0 0" "$(win_frame_extents "$icon")"
check_until "stays on top (_NET_WM_STATE_ABOVE)" win_has_state "$icon" _NET_WM_STATE_ABOVE
check_until "not in the task bar (_NET_WM_STATE_SKIP_TASKBAR)" \
    win_has_state "$icon" _NET_WM_STATE_SKIP_TASKBAR
