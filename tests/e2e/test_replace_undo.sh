#!/usr/bin/env bash
# Another program copies a text; the user opens the replace dialog by a double-click on the icon,
# replaces in it, and undoes the replace.
source "$(dirname "$0")/lib.sh"

desktop_start
app_prepare
app_start
icon=$(app_wait_form FrmMain) || fatal "the icon window did not appear"
win_settle "$icon" "$(win_position "$icon")"
clipboard_offer abcabc

dlg=$(replace_dialog_open) || fatal "a double-click on the icon did not open the replace dialog"
pass "a double-click on the icon opens the replace dialog"
check_until "the program has read the copied text" offer_pasted

# The keyboard path: the search box has the focus, Tab leads to the replacement and on to "置換".
keys_type bc
keys_press Tab
keys_type X
keys_press Tab space
check "\"置換\" reports its count in a message box" msgbox_confirm
check_clipboard "the clipboard holds the replaced text" aXaX
check "the program took the clipboard over" offer_ended

replace_press "$dlg" 元に戻す
check_clipboard "\"元に戻す\" puts the copied text back" abcabc
check_holds 1 "\"元に戻す\" shows no message box" app_no_message_box

# The same strings again, by mouse: the text before is the one put back by the undo.
replace_enter "$dlg" bc X
replace_press "$dlg" 置換
check "a second replace reports its count" msgbox_confirm
check_clipboard "a second replace rewrites the restored text" aXaX

icon_double_click "$icon"
check_holds 1 "a double-click while the dialog is shown opens no second one" \
    form_count_is FrmReplace 1
check "the program is still running" app_running
