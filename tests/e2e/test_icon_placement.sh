#!/usr/bin/env bash
# Where the icon window opens: centred without a saved position, else where it was saved.
source "$(dirname "$0")/lib.sh"

ICON_SIZE=32x33

# The outer rectangle lies within half a pixel of Screen / 2 - size / 2, computed in twips.
icon_centred() {
    local left top width height screen_w screen_h
    read -r left top width height <<<"$(win_geometry "$1")"
    read -r screen_w screen_h <<<"$(desktop_screen_size)"
    within_half_pixel "$left" "$(awk -v s="$screen_w" -v w="$width" -v f="$E2E_TWIPS_PER_PIXEL" \
        'BEGIN { print s * f / 2 - w * f / 2 }')" &&
        within_half_pixel "$top" "$(awk -v s="$screen_h" -v h="$height" -v f="$E2E_TWIPS_PER_PIXEL" \
            'BEGIN { print s * f / 2 - h * f / 2 }')"
}

icon_size_is() { [ "$(win_size "$1")" = "$2" ]; }

desktop_start

app_prepare
app_start
icon=$(app_wait_form FrmMain) || fatal "the icon window did not appear"
check_until "icon window is $ICON_SIZE pixels" icon_size_is "$icon" "$ICON_SIZE"
check_until "without a settings file it is centred on the screen" icon_centred "$icon"
e2e_note "opened at $(win_position "$icon")"
check "no settings file is written at start" test ! -e "$APP_INI"
app_kill

app_prepare
app_write_ini '[Position]' 'MainTop=3000' 'MainLeft=4500'
app_start
icon=$(app_wait_form FrmMain) || fatal "the icon window did not appear"
check_until "MainTop=3000 MainLeft=4500 opens at 300,200 px" win_at "$icon" 300,200
