#!/usr/bin/env bash
# Strings typed into the replace dialog are matched exactly: full-width and half-width forms,
# hiragana and katakana, upper and lower case are different characters; and what the user
# typed is what is searched for, also where it begins like an earlier string.
source "$(dirname "$0")/lib.sh"

# One replace a line, "CLIPBOARD|SEARCH|REPLACEMENT|RESULT|WHAT", each line's strings going
# into the history that the lines below it are typed against.
CASES='
クリップｸﾘｯﾌﾟABCabc|ｸﾘｯﾌﾟ|板|クリップ板ABCabc|half-width katakana only
クリップｸﾘｯﾌﾟABCabc|クリップ|板|板ｸﾘｯﾌﾟABCabc|full-width katakana only
くりっぷクリップ|くりっぷ|ｸﾘｯﾌﾟ|ｸﾘｯﾌﾟクリップ|hiragana, not katakana
ＡＢＣABCabc|ABC|全角|ＡＢＣ全角abc|half-width Latin only
ＡＢＣABCabc|abc|ｘ|ＡＢＣABCｘ|lower case only
ＡＢＣABCabc|ＡＢＣ|abc|abcABCabc|full-width Latin only
abcABCab|ab|Z|ZcABCZ|the beginning of an earlier search string
abcABCab|AB|全|abc全Cab|the beginning of an earlier string in other case
'

desktop_start
keys_map "$CASES"
app_prepare
app_start
app_wait_form FrmMain >/dev/null || fatal "the icon window did not appear"
clipboard_offer x
dlg=$(replace_dialog_open) || fatal "the replace dialog did not open"

while IFS='|' read -r text search replacement want what; do
    [ -n "$text" ] || continue
    clipboard_offer "$text"
    wait_until offer_pasted || fail "$what: the program did not read the copied text"
    replace_enter "$dlg" "$search" "$replacement" ||
        fail "$what: the dialog does not hold «$search» and «$replacement» as typed"
    replace_press "$dlg" 置換
    msgbox_confirm || fail "$what: no count was reported"
    check_clipboard "$what: «$search» → «$replacement» turns «$text» into «$want»" "$want"
done <<<"$CASES"
check "the program is still running" app_running
