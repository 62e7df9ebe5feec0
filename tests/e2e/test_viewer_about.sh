#!/usr/bin/env bash
# The clipboard viewer and the about box open from the icon's menu. The viewer shows the text
# as the program last read it, and closes from the menu, from its own menu bar and from the
# dialog's "非表示", which takes the place of "表示" while it is shown. The about box is
# modal and closes with OK.
source "$(dirname "$0")/lib.sh"

VIEWER_TITLE="ゆらね（ｸﾘｯﾌﾟﾎﾞｰﾄﾞ表示）"

# viewer_copy_all VIEWER: clicks into the viewer's text, selects it all and copies it.
viewer_copy_all() {
    local origin
    read -r -a origin <<<"$(win_client_origin "$1")"
    [ ${#origin[@]} -eq 2 ] || return 1
    mouse_click $((origin[0] + 40)) $((origin[1] + 60)) && keys_press ctrl+a ctrl+c
}

desktop_start
app_prepare
# Watching off: the viewer keeps the text read when it opened. The icon at the top right and
# the viewer at the top left leave the centred replace dialog uncovered.
app_write_ini '[Position]' 'MainTop=750' 'MainLeft=13500' 'ClipTop=300' 'ClipLeft=300' \
    '[Options]' 'ClipCheck=0'
app_start
icon=$(app_wait_form FrmMain) || fatal "the icon window did not appear"
clipboard_offer "shown in the viewer"

menu_choose v || fail "the menu did not take \"v\""
viewer=$(app_wait_form FrmClBord) || fatal "\"ｸﾘｯﾌﾟﾎﾞｰﾄﾞ内容表示(&V)\" did not open the viewer"
pass "\"ｸﾘｯﾌﾟﾎﾞｰﾄﾞ内容表示(&V)\" opens the viewer"
check_eq "the viewer is titled $VIEWER_TITLE" "$VIEWER_TITLE" "$(win_title "$viewer")"
clipboard_offer "copied after the viewer opened"
viewer_copy_all "$viewer"
check_clipboard "the viewer's text is the text read when it opened, and can be copied" \
    "shown in the viewer"
menu_choose d || fail "the menu did not take \"d\""
check_until "\"ｸﾘｯﾌﾟﾎﾞｰﾄﾞ内容非表示(&D)\" closes the viewer" win_gone "$viewer"

dlg=$(replace_dialog_open) || fatal "the replace dialog did not open"
replace_press "$dlg" 表示
viewer=$(app_wait_form FrmClBord) || fatal "the dialog's \"表示\" did not open the viewer"
pass "the dialog's \"表示\" opens the viewer"
replace_press "$dlg" 非表示
check_until "\"非表示\" in its place closes it" win_gone "$viewer"
replace_press "$dlg" 表示
viewer=$(app_wait_form FrmClBord) || fatal "\"表示\" did not open the viewer again"
win_activate "$viewer"
keys_press alt+f c
check_until "the viewer's own \"閉じる(&C)\" closes it" win_gone "$viewer"
replace_press "$dlg" 閉じる
check_until "\"閉じる\" closes the replace dialog" win_gone "$dlg"

for opening in first second; do
    menu_choose a || fail "$opening opening: the menu did not take \"a\""
    about=$(app_wait_form FrmAbout) || {
        fail "$opening opening: \"ﾊﾞｰｼﾞｮﾝ情報(&A)\" opens the about box"
        continue
    }
    check_eq "$opening opening: the about box is titled バージョン情報" "バージョン情報" \
        "$(win_title "$about")"
    mouse_click_window "$icon" 3
    check_holds 0.5 "$opening opening: while it is shown the icon opens no menu" app_menu_closed
    control_click "$about" 4200 120 735 375 # OK
    check_until "$opening opening: OK closes the about box" win_gone "$about"
done
check "the program is still running" app_running
