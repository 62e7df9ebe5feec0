#!/usr/bin/env bash
# "常に手前に表示" in the icon's menu takes the icon out of the band above other windows and
# puts it back. The item has no access key: from the menu's end it is three items up, past
# "終了(&X)" and "ﾊﾞｰｼﾞｮﾝ情報(&A)" (separators are skipped).
source "$(dirname "$0")/lib.sh"

above() { win_has_state "$1" _NET_WM_STATE_ABOVE; }
not_above() { ! above "$1"; }

desktop_start
app_prepare
app_start
icon=$(app_wait_form FrmMain) || fatal "the icon window did not appear"
check_until "the icon starts above other windows" above "$icon"

menu_choose Up Up Up Return || fail "the menu did not close on Return"
check_until "\"常に手前に表示\" once: the icon is no longer above other windows" not_above "$icon"
check "it stays in view" win_visible "$icon"
menu_choose Up Up Up Return || fail "the menu did not close on Return"
check_until "\"常に手前に表示\" again: the icon is above other windows again" above "$icon"
check "the program is still running" app_running
