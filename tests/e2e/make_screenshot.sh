#!/usr/bin/env bash
# Makes the README's screenshot, docs/screenshot.png: the icon, the replace dialog with «bc» and
# «X» typed and the message after "置換", on a plain background. Run by hand, not by the tests:
#   YURANE_BIN=build/src/yurane tests/e2e/make_screenshot.sh
REPO=$(cd "$(dirname "$0")/../.." && pwd)
export YURANE_BIN=${YURANE_BIN:-$REPO/build/src/yurane}
source "$(dirname "$0")/lib.sh"

OUTPUT="$REPO/docs/screenshot.png"
# The message box opens in the middle of the screen; the dialog and the icon stand above it.
CROP="440x290+270+140"

desktop_start
xsetroot -solid '#5b7083'
app_prepare
app_write_ini '[Position]' 'MainTop=2400' 'MainLeft=4350' 'ReplTop=2400' 'ReplLeft=5025'
app_start
app_wait_form FrmMain >/dev/null || fatal "the icon window did not appear"
clipboard_offer abcabc
dlg=$(replace_dialog_open) || fatal "the replace dialog did not open"
replace_enter "$dlg" bc X || fatal "the dialog does not hold «bc» and «X»"
replace_press "$dlg" 置換
box=$(app_wait_message_box) || fatal "no message box"
mouse_move 1000 750
win_settle "$box" "$(win_position "$box")"
mkdir -p "$(dirname "$OUTPUT")"
check "screenshot saved as $OUTPUT" import -window root -crop "$CROP" +repage "$OUTPUT"
msgbox_confirm
check_clipboard "the replace went through" aXaX
