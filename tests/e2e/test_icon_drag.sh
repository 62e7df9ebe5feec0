#!/usr/bin/env bash
# Dragging the icon with the left or middle button moves it; a drop that leaves the screen's
# work area snaps back inside it (here the work area is the whole 1024 x 768 screen); the right
# button does not drag.
source "$(dirname "$0")/lib.sh"

desktop_start
app_start_icon_at_300_200
icon=$APP_ICON

# The icon is 32 x 33: inside the screen its left is at most 992 and its top at most 735.
check_drops "$icon" <<'TABLE'
1  400 300   400 300  left drag inside the work area
1  991 300   991 300  one pixel short of the right edge
1 1000 300   992 300  partly beyond the right edge
1  400 750   400 735  partly beyond the bottom edge
1 1000 750   992 735  beyond the bottom-right corner
1  -10 300     0 300  partly beyond the left edge
1  400 -10   400   0  partly beyond the top edge
2  500 400   500 400  middle drag
2 1005 100   992 100  middle drag beyond the right edge
1  500 400   500 400  press and release without moving
TABLE

# The right button opens the pop-up menu instead: moving the pointer with it held leaves the icon.
read -r x y <<<"$(win_middle "$icon")"
mouse_move "$x" "$y"
xdotool mousedown 3
check_until "a right press opens the pop-up menu" app_menu_shown
mouse_steps "$x" "$y" $((x - 60)) $((y - 60))
xdotool mouseup 3
keys_press Escape
check_until "Escape closes the menu" app_menu_closed
check_holds 1 "the right button leaves the icon at 500,400" win_at "$icon" 500,400
check "the program is still running" app_running
