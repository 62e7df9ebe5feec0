#!/usr/bin/env bash
# What "置換" rewrites: with watching on, the text another program copied last, even while the
# dialog is open; with watching off, the text read at the last refresh ("更新" in the dialog or
# "最新の情報に更新(&R)" in the menu), whatever was copied after it.
source "$(dirname "$0")/lib.sh"

# replace_a_by_o WHAT DIALOG RESULT: replaces «a» by «o», the clipboard then holds RESULT.
replace_a_by_o() {
    replace_enter "$2" a o || fail "$1: the dialog does not hold «a» and «o» as typed"
    replace_press "$2" 置換
    msgbox_confirm || fail "$1: no count was reported"
    check_clipboard "$1: the clipboard holds «$3»" "$3"
}

desktop_start

app_prepare
app_start
app_wait_form FrmMain >/dev/null || fatal "the icon window did not appear"
clipboard_offer apple
dlg=$(replace_dialog_open) || fatal "the replace dialog did not open"
clipboard_offer banana
check_until "watching on: a copy made while the dialog is open is read at once" offer_pasted
replace_a_by_o "watching on" "$dlg" bonono
app_kill

app_prepare
app_write_ini '[Options]' 'ClipCheck=0'
app_start
app_wait_form FrmMain >/dev/null || fatal "the icon window did not appear"
clipboard_offer cherry
dlg=$(replace_dialog_open) || fatal "the replace dialog did not open"
clipboard_offer apple
check_holds 1 "watching off: a copy is not read by itself" offer_unread
replace_press "$dlg" 更新
check_until "watching off: \"更新\" reads the clipboard" offer_pasted
clipboard_offer banana
check_holds 1 "watching off: a copy after \"更新\" is not read" offer_unread
replace_a_by_o "watching off, copied after \"更新\"" "$dlg" opple

clipboard_offer grape
check "watching off: the menu offers \"最新の情報に更新(&R)\"" menu_choose r
check_until "watching off: \"最新の情報に更新(&R)\" reads the clipboard" offer_pasted
clipboard_offer banana
replace_a_by_o "watching off, copied after \"最新の情報に更新(&R)\"" "$dlg" grope
