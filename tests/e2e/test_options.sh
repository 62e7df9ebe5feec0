#!/usr/bin/env bash
# "設定(&S)" from the icon's menu opens the modal options dialog; its choice is saved as
# ClipCheck and switches clipboard watching at once.
source "$(dirname "$0")/lib.sh"

# options_press DIALOG CAPTION: clicks a control of the options dialog, placed in twips in its
# client area. A radio button is clicked on its round mark at the left end; the two buttons lie
# in a strip at (-600, 2640).
options_press() {
    local place
    case $2 in
    監視する) place=(360 840 255 255) ;;
    監視しない) place=(360 1080 255 255) ;;
    OK) place=(2520 2760 975 375) ;;
    ｷｬﾝｾﾙ) place=(3600 2760 975 375) ;;
    *) return 1 ;;
    esac
    control_click "$1" "${place[@]}"
}

# options_choose WHAT [CHOICE] BUTTON: opens the dialog from the menu, clicks a radio button
# if one is given and then OK or ｷｬﾝｾﾙ; the dialog must close.
options_choose() {
    local what=$1 opt
    shift
    menu_choose s || fail "$what: the menu did not take \"s\""
    opt=$(app_wait_form FrmOpt) || {
        fail "$what: \"設定(&S)\" opens the options dialog"
        return
    }
    [ $# -eq 1 ] || options_press "$opt" "$1"
    options_press "$opt" "${@: -1}"
    check_until "$what: the dialog closes" win_gone "$opt"
}

check_clip_check() {
    check_eq "$1: the settings file holds ClipCheck=$2" "$2" "$(app_ini_value Options ClipCheck)"
}

desktop_start
app_prepare
app_start
icon=$(app_wait_form FrmMain) || fatal "the icon window did not appear"

menu_choose s || fail "the menu did not take \"s\""
opt=$(app_wait_form FrmOpt) || fatal "\"設定(&S)\" did not open the options dialog"
check_eq "the options dialog is titled ゆらねの設定" "ゆらねの設定" "$(win_title "$opt")"
mouse_click_window "$icon" 3
check_holds 0.5 "while it is shown the icon opens no menu" app_menu_closed
options_press "$opt" 監視しない
options_press "$opt" OK
check_until "\"監視しない\", OK: the dialog closes" win_gone "$opt"
check_clip_check "\"監視しない\", OK" 0

clipboard_offer "copied with watching off"
check_holds 1 "watching off: a copy is not read" offer_unread
check "watching off: the menu offers \"最新の情報に更新(&R)\"" menu_choose r
check_until "watching off: \"最新の情報に更新(&R)\" reads the clipboard" offer_pasted

options_choose "reopened, OK" OK
check_clip_check "reopened with \"監視しない\" chosen, OK" 0
options_choose "\"監視する\", ｷｬﾝｾﾙ" 監視する ｷｬﾝｾﾙ
check_clip_check "\"監視する\", ｷｬﾝｾﾙ" 0

clipboard_offer "copied before watching is switched on"
options_choose "\"監視する\", OK" 監視する OK
check_clip_check "\"監視する\", OK" 1
check_until "\"監視する\", OK: the clipboard is read at once" offer_pasted
clipboard_offer "copied with watching on"
check_until "watching on: a copy is read" offer_pasted

menu_open "$icon" >/dev/null || fail "the icon's menu did not open"
keys_press r
check_holds 0.5 "watching on: the menu offers no \"最新の情報に更新(&R)\"" app_menu_shown
keys_press Escape
check_until "Escape closes the menu" app_menu_closed
