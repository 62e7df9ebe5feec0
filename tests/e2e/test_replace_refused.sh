#!/usr/bin/env bash
# "置換" refuses an empty string and a pair of equal strings with a message box, and leaves the
# clipboard with the program that copied it; strings that differ only in case are no pair of
# equal strings.
source "$(dirname "$0")/lib.sh"

desktop_start
app_prepare
app_start
app_wait_form FrmMain >/dev/null || fatal "the icon window did not appear"
clipboard_offer abcabc
dlg=$(replace_dialog_open) || fatal "the replace dialog did not open"

# One refused pair a line, "SEARCH|REPLACEMENT|WHAT".
while IFS='|' read -r search replacement what; do
    [ -n "$what" ] || continue
    replace_enter "$dlg" "$search" "$replacement" ||
        fail "$what: the dialog does not hold «$search» and «$replacement» as typed"
    replace_press "$dlg" 置換
    check "$what: a message box says why" msgbox_confirm
    check_holds 0.5 "$what: no second message box follows" app_no_message_box
    check "$what: the clipboard stays with the program that copied it" offer_owns_clipboard
    check_clipboard "$what: the clipboard still reads «abcabc»" abcabc
done <<'CASES'
|X|empty search string
bc||empty replacement string
||both strings empty
bc|bc|equal strings
CASES

replace_enter "$dlg" abc ABC || fail "the dialog does not hold «abc» and «ABC» as typed"
replace_press "$dlg" 置換
check "strings that differ in case: the count is reported" msgbox_confirm
check_clipboard "strings that differ in case are replaced" ABCABC
