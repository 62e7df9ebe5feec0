#!/usr/bin/env bash
# A second start is refused with a message box while the first instance keeps running, and the
# refused start leaves the settings file alone.
source "$(dirname "$0")/lib.sh"

# refuse_second_start CASE: the first instance is running; starts the second one from the same
# directory with the same runtime directory, confirms its message with Return.
refuse_second_start() {
    local case=$1 first=$APP_PID icon box
    icon=$(app_wait_form FrmMain "$first") || fatal "$case: the first instance shows no icon"
    app_start
    local second=$APP_PID
    box=$(app_wait_message_box "$second") || {
        fail "$case: the second start shows a message box titled $E2E_DIALOG_TITLE"
        return
    }
    pass "$case: the second start shows a message box titled $E2E_DIALOG_TITLE"
    check_eq "$case: the second start shows nothing else" "$box" "$(app_windows "$second")"
    win_activate "$box"
    keys_press Return
    wait_exit "$second" || EXIT_STATUS="still running"
    check_eq "$case: the second start ends when OK is pressed" 0 "$EXIT_STATUS"
    check "$case: the first instance keeps running" app_running "$first"
    check "$case: its icon is still shown" win_visible "$icon"
    APP_PID=$first
}

desktop_start

app_prepare
app_start
refuse_second_start "no settings file"
check "no settings file: none is created" test ! -e "$APP_INI"
app_kill

app_prepare
app_write_ini '[Position]' 'MainTop=3000' 'MainLeft=4500' '[Options]' 'ClipCheck=0'
cp "$APP_INI" "$E2E_TMP/ini.before"
touch -d '2001-01-01 00:00' "$APP_INI"
app_start
refuse_second_start "with a settings file"
check "with a settings file: it is unchanged" cmp -s "$E2E_TMP/ini.before" "$APP_INI"
check_eq "with a settings file: it was not rewritten" "2001-01-01 00:00" \
    "$(date -r "$APP_INI" '+%Y-%m-%d %H:%M')"
