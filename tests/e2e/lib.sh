# Harness for the end-to-end tests: a private X server with openbox, the program run from a
# scratch directory, helpers to find and inspect its windows, drive mouse, keyboard and
# clipboard, and checks that count passes and failures.
#
# Usage in a test script:
#   source "$(dirname "$0")/lib.sh"
#   desktop_start                 # or: desktop_start TOP BOTTOM LEFT RIGHT (openbox margins)
#   app_prepare; app_write_ini '[Position]' 'MainTop=3000'
#   app_start; win=$(app_wait_form FrmMain)
#   check_eq "left edge" 300 "$(win_left "$win")"
#   keys_map "ｸﾘｯﾌﾟ板"             # before app_start, for Japanese text to be typed
#   clipboard_offer abcabc; dlg=$(replace_dialog_open)
#   replace_enter "$dlg" bc X; replace_press "$dlg" 置換; msgbox_confirm
#   check_clipboard "replaced" aXaX
# The summary line "N passed, N failed" is printed when the script exits.

set -uo pipefail

E2E_SCREEN=${E2E_SCREEN:-1024x768x24}
E2E_TIMEOUT=${E2E_TIMEOUT:-15}   # seconds any single wait may take
E2E_TWIPS_PER_PIXEL=15           # at 96 DPI
E2E_DIALOG_TITLE="ゆらね"

E2E_PASSED=0
E2E_FAILED=0
E2E_PIDS=()      # every process started here, ended in reverse order on exit
E2E_APP_RUNS=0
E2E_TMP=$(mktemp -d "${TMPDIR:-/tmp}/yurane-e2e.XXXXXX") || exit 1
mkdir -p "$E2E_TMP/logs" "$E2E_TMP/home"

# Keep every child away from the user's own settings, caches and session.
export HOME="$E2E_TMP/home"
export XDG_CONFIG_HOME="$HOME/.config" XDG_CACHE_HOME="$HOME/.cache" XDG_DATA_HOME="$HOME/.local/share"
export LANG=C.UTF-8 LC_ALL=C.UTF-8
unset DBUS_SESSION_BUS_ADDRESS SESSION_MANAGER

# ---------------------------------------------------------------------------------------------
# Reporting

e2e_note() { printf '# %s\n' "$*"; }

pass() {
    E2E_PASSED=$((E2E_PASSED + 1))
    printf 'ok   %s\n' "$1"
}

fail() {
    E2E_FAILED=$((E2E_FAILED + 1))
    printf 'FAIL %s\n' "$1"
    [ $# -lt 2 ] || printf '     %s\n' "${@:2}"
}

# A failure after which the script cannot go on (no X server, no window, ...).
fatal() {
    fail "$@"
    exit 1
}

# check DESCRIPTION COMMAND...: passes when the command succeeds.
check() {
    local what=$1
    shift
    if "$@"; then pass "$what"; else fail "$what" "command failed: $*"; fi
}

check_eq() {
    if [ "$2" = "$3" ]; then pass "$1"; else fail "$1" "expected: '$2'" "actual:   '$3'"; fi
}

check_contains() {
    case "$3" in
    *"$2"*) pass "$1" ;;
    *) fail "$1" "expected to contain: '$2'" "actual: '$3'" ;;
    esac
}

check_not_contains() {
    case "$3" in
    *"$2"*) fail "$1" "expected not to contain: '$2'" "actual: '$3'" ;;
    *) pass "$1" ;;
    esac
}

# check_until DESCRIPTION COMMAND...: passes once the command succeeds within the timeout.
check_until() {
    local what=$1
    shift
    if wait_until "$@"; then pass "$what"; else fail "$what" "not within ${E2E_TIMEOUT}s: $*"; fi
}

# check_holds SECONDS DESCRIPTION COMMAND...: the command keeps succeeding for that long
# (SECONDS may be a fraction).
check_holds() {
    local what=$2 end=$((${EPOCHREALTIME/./} + $(us_of "$1")))
    shift 2
    while [ "${EPOCHREALTIME/./}" -lt $end ]; do
        "$@" || {
            fail "$what" "stopped holding: $*"
            return
        }
        sleep 0.1
    done
    pass "$what"
}

# Times are kept in microseconds, ${EPOCHREALTIME/./}: bash's SECONDS counts whole seconds.
# us_of SECONDS: a number of seconds, fractions included, in microseconds.
us_of() { awk -v s="$1" 'BEGIN { printf "%d\n", s * 1000000 }'; }

# ---------------------------------------------------------------------------------------------
# Waiting

# wait_until COMMAND...: polls the command until it succeeds; fails after E2E_TIMEOUT seconds.
wait_until() {
    local end=$((${EPOCHREALTIME/./} + $(us_of "$E2E_TIMEOUT")))
    until "$@"; do
        [ "${EPOCHREALTIME/./}" -lt $end ] || return 1
        sleep 0.05
    done
}

# wait_for_output COMMAND...: polls until the command succeeds with non-empty output, prints it.
wait_for_output() {
    local end=$((${EPOCHREALTIME/./} + $(us_of "$E2E_TIMEOUT"))) out
    while :; do
        out=$("$@" 2>/dev/null) && [ -n "$out" ] && {
            printf '%s\n' "$out"
            return 0
        }
        [ "${EPOCHREALTIME/./}" -lt $end ] || return 1
        sleep 0.05
    done
}

# ---------------------------------------------------------------------------------------------
# Processes

# spawn LOGNAME COMMAND...: runs the command in the background with its output in the log;
# sets SPAWNED_PID.
spawn() {
    local log="$E2E_TMP/logs/$1.log"
    shift
    "$@" >>"$log" 2>&1 &
    SPAWNED_PID=$!
    E2E_PIDS+=("$SPAWNED_PID")
}

# A zombie still has its /proc entry: it counts as ended.
process_running() {
    local stat
    stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 1
    stat=${stat##*) }
    [ -n "$stat" ] && [ "${stat%% *}" != Z ] && [ "${stat%% *}" != X ]
}

process_ended() { ! process_running "$1"; }

# wait_exit PID: waits for a child to end, reaps it and sets EXIT_STATUS to its exit status.
# Only the shell that started the child can reap it: never call this in a $(...) subshell.
wait_exit() {
    EXIT_STATUS=
    wait_until process_ended "$1" || return 1
    EXIT_STATUS=0
    wait "$1" 2>/dev/null || EXIT_STATUS=$?
}

# stop_process PID: SIGTERM, then SIGKILL if it does not go within a few seconds.
stop_process() {
    process_running "$1" || {
        wait "$1" 2>/dev/null
        return 0
    }
    kill -TERM "$1" 2>/dev/null
    E2E_TIMEOUT=5 wait_until process_ended "$1" || kill -KILL "$1" 2>/dev/null
    wait "$1" 2>/dev/null
    return 0
}

e2e_dump_logs() {
    local log
    for log in "$E2E_TMP"/logs/*.log; do
        [ -s "$log" ] || continue
        printf -- '--- %s ---\n' "$(basename "$log" .log)"
        cat "$log"
    done
}

e2e_exit() {
    local status=$?
    trap - EXIT
    kill -TERM "$E2E_WATCHDOG" 2>/dev/null
    local i
    for ((i = ${#E2E_PIDS[@]} - 1; i >= 0; i--)); do
        stop_process "${E2E_PIDS[i]}"
    done
    # An unexpected end of the script (a crash in a helper, an unset variable) is a failure.
    if [ "$status" -ne 0 ] && [ "$E2E_FAILED" -eq 0 ]; then
        fail "script ended early with status $status"
    fi
    if [ $((E2E_PASSED + E2E_FAILED)) -eq 0 ]; then
        fail "no check ran"
    fi
    e2e_dump_logs
    rm -rf "$E2E_TMP"
    printf '%d passed, %d failed\n' "$E2E_PASSED" "$E2E_FAILED"
    exit $((E2E_FAILED > 0))
}
trap e2e_exit EXIT
trap 'fail "interrupted or out of time"; exit 1' INT TERM

# A stuck script ends itself before CTest's timeout would kill it, so its cleanup still runs.
E2E_SCRIPT_TIMEOUT=${E2E_SCRIPT_TIMEOUT:-150}
(
    trap 'kill "$nap" 2>/dev/null; exit 0' TERM
    sleep "$E2E_SCRIPT_TIMEOUT" &
    nap=$!
    wait "$nap" && kill -TERM $$
) >/dev/null 2>&1 &
E2E_WATCHDOG=$!

# ---------------------------------------------------------------------------------------------
# The desktop: Xvfb at 96 DPI and openbox

# desktop_start [TOP BOTTOM LEFT RIGHT]: starts the X server and the window manager; the
# margins (pixels) keep openbox's work area clear of the screen edges, as a panel would.
desktop_start() {
    local top=${1:-0} bottom=${2:-0} left=${3:-0} right=${4:-0}
    local displayfile="$E2E_TMP/display"
    : >"$displayfile"
    # -displayfd picks a free display number and writes it once the server accepts clients.
    spawn xvfb Xvfb -displayfd 3 -screen 0 "$E2E_SCREEN" -dpi 96 -nolisten tcp -noreset \
        3>"$displayfile"
    wait_until grep -q '[0-9]' "$displayfile" || fatal "Xvfb did not start"
    DISPLAY=":$(tr -dc 0-9 <"$displayfile")"
    export DISPLAY
    e2e_note "X server on $DISPLAY ($E2E_SCREEN)"

    openbox_write_config "$top" "$bottom" "$left" "$right"
    spawn openbox openbox --sm-disable --config-file "$E2E_TMP/openbox.xml"
    wait_until desktop_wm_running || fatal "openbox did not start"
    local screen_w=${E2E_SCREEN%%x*} rest=${E2E_SCREEN#*x}
    local screen_h=${rest%%x*}
    local want="$left $top $((screen_w - left - right)) $((screen_h - top - bottom))"
    wait_until desktop_workarea_is "$want" || fatal "work area is not $want" "$(desktop_workarea)"
}

# Edge resistance off: a drop position must be the program's doing, not the window manager's.
# A press on a window focuses and raises it, as on any desktop.
openbox_write_config() {
    local button bindings=
    for button in Left Middle Right; do
        bindings+="<mousebind button=\"$button\" action=\"Press\">"
        bindings+="<action name=\"Focus\"/><action name=\"Raise\"/></mousebind>"
    done
    cat >"$E2E_TMP/openbox.xml" <<EOF
<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <resistance><strength>0</strength><screen_edge_strength>0</screen_edge_strength></resistance>
  <focus><focusNew>yes</focusNew><followMouse>no</followMouse></focus>
  <margins><top>$1</top><bottom>$2</bottom><left>$3</left><right>$4</right></margins>
  <mouse><context name="Client">$bindings</context></mouse>
</openbox_config>
EOF
}

desktop_wm_running() {
    local check
    check=$(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null) || return 1
    [[ $check == *"window id #"* ]]
}

# Prints "x y width height" of the work area of the first desktop.
desktop_workarea() {
    xprop -root _NET_WORKAREA 2>/dev/null |
        awk -F' = ' '{split($2, v, ", "); print v[1], v[2], v[3], v[4]}'
}

desktop_workarea_is() { [ "$(desktop_workarea)" = "$1" ]; }

# Prints "width height" of the screen.
desktop_screen_size() {
    xdpyinfo | awk '/dimensions:/ {split($2, d, "x"); print d[1], d[2]}'
}

# ---------------------------------------------------------------------------------------------
# The program

# app_prepare: a fresh scratch directory with a copy of the program (a settings file beside its
# real path would make it a portable copy, so a symlink would not do), a configuration folder of
# its own, which holds the settings file, and a fresh private runtime directory, which holds the
# single-instance lock.
app_prepare() {
    [ -x "${YURANE_BIN:-}" ] || fatal "YURANE_BIN is not an executable: ${YURANE_BIN:-unset}"
    E2E_APP_RUNS=$((E2E_APP_RUNS + 1))
    APP_DIR="$E2E_TMP/app$E2E_APP_RUNS"
    APP_CONFIG="$APP_DIR/config"
    APP_INI="$APP_CONFIG/yurane/yurane.ini"
    APP_RUNTIME="$E2E_TMP/runtime$E2E_APP_RUNS"
    mkdir -p "$APP_DIR"
    mkdir -m 0700 "$APP_RUNTIME"
    cp "$YURANE_BIN" "$APP_DIR/yurane"
}

# app_write_ini LINE...: the settings file, one argument a line, with CR LF line ends.
app_write_ini() {
    mkdir -p "${APP_INI%/*}"
    printf '%s\r\n' "$@" >"$APP_INI"
}

# app_ini_value SECTION KEY: prints the value, fails when the key is missing.
app_ini_value() {
    [ -f "$APP_INI" ] || return 1
    awk -v section="[$1]" -v key="$2" '
        { sub(/\r$/, "") }
        /^\[/ { inside = ($0 == section); next }
        inside && index($0, key "=") == 1 { print substr($0, length(key) + 2); found = 1; exit }
        END { exit !found }' "$APP_INI"
}

# app_start: starts the prepared program in the background; sets APP_PID.
app_start() {
    local log="yurane-$E2E_APP_RUNS"
    [ ! -e "$E2E_TMP/logs/$log.log" ] || log="$log-$SECONDS-$RANDOM"
    spawn "$log" env -u QT_QPA_PLATFORM -u QT_SCALE_FACTOR -u QT_SCREEN_SCALE_FACTORS \
        -u QT_AUTO_SCREEN_SCALE_FACTOR -u QT_ENABLE_HIGHDPI_SCALING \
        QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$APP_RUNTIME" XDG_CONFIG_HOME="$APP_CONFIG" \
        "$APP_DIR/yurane"
    APP_PID=$SPAWNED_PID
}

app_running() { process_running "${1:-$APP_PID}"; }

# app_kill [PID]: ends the program without its own shutdown (nothing is saved).
app_kill() { stop_process "${1:-$APP_PID}"; }

# app_quit [PID]: ends the program the user's way, "終了(&X)" from the icon's pop-up menu,
# so that it saves its positions; fails when it does not end. Sets APP_STATUS to its exit
# status.
app_quit() {
    local pid=${1:-$APP_PID}
    APP_STATUS=
    menu_choose_of "$pid" x || return 1
    wait_exit "$pid" || return 1
    APP_STATUS=$EXIT_STATUS
}

# ---------------------------------------------------------------------------------------------
# Windows

# The visible top-level windows of a process, one id a line.
app_windows() {
    xdotool search --onlyvisible --pid "${1:-$APP_PID}" 2>/dev/null
}

win_role() {
    xprop -id "$1" WM_WINDOW_ROLE 2>/dev/null | sed -n 's/^WM_WINDOW_ROLE(STRING) = "\(.*\)"$/\1/p'
}

win_title() {
    xprop -id "$1" _NET_WM_NAME 2>/dev/null | sed -n 's/^_NET_WM_NAME(UTF8_STRING) = "\(.*\)"$/\1/p'
}

# app_find_window PID GETTER VALUE: prints the first visible window of the process whose
# GETTER (win_role, win_title) prints VALUE; fails when there is none.
app_find_window() {
    local w
    for w in $(app_windows "$1"); do
        if [ "$("$2" "$w")" = "$3" ]; then
            printf '%s\n' "$w"
            return 0
        fi
    done
    return 1
}

# app_form_count FORM [PID]: prints how many visible windows of the form there are.
app_form_count() {
    local w n=0
    for w in $(app_windows "${2:-$APP_PID}"); do
        [ "$(win_role "$w")" != "$1" ] || n=$((n + 1))
    done
    printf '%s\n' "$n"
}

form_count_is() { [ "$(app_form_count "$1")" -eq "$2" ]; }

# app_wait_form FORM [PID]: waits for the visible window of a form, prints its id.
app_wait_form() {
    wait_for_output app_find_window "${2:-$APP_PID}" win_role "$1"
}

# app_start_icon_at_300_200: starts the program from a fresh directory with its icon saved at
# 300,200 px and waits until it has settled there; APP_ICON is its window.
app_start_icon_at_300_200() {
    app_prepare
    app_write_ini '[Position]' 'MainTop=3000' 'MainLeft=4500'
    app_start
    APP_ICON=$(app_wait_form FrmMain) || fatal "the icon window did not appear"
    win_settle "$APP_ICON" 300,200 ||
        fatal "the icon did not open at 300,200" "$(win_position "$APP_ICON")"
}

# A message box carries the program's name as its title, as the replace dialog does, but no
# form role.
app_find_message_box() {
    local w
    for w in $(app_windows "$1"); do
        if [ "$(win_title "$w")" = "$E2E_DIALOG_TITLE" ] && [ -z "$(win_role "$w")" ]; then
            printf '%s\n' "$w"
            return 0
        fi
    done
    return 1
}

app_no_message_box() { ! app_find_message_box "${1:-$APP_PID}" >/dev/null; }

# app_wait_message_box [PID]: waits for a message box, prints its id.
app_wait_message_box() {
    wait_for_output app_find_message_box "${1:-$APP_PID}"
}

win_type() { xprop -id "$1" _NET_WM_WINDOW_TYPE 2>/dev/null; }

win_override_redirect() {
    xwininfo -id "$1" 2>/dev/null | grep -q 'Override Redirect State: yes'
}

# Qt's pop-up menus bypass the window manager and carry no role; tool tips do the same but say
# what they are in their window type.
app_find_popup_menu() {
    local w
    for w in $(app_windows "$1"); do
        if win_override_redirect "$w" && [ -z "$(win_role "$w")" ] &&
            [[ $(win_type "$w") != *_NET_WM_WINDOW_TYPE_TOOLTIP* ]]; then
            printf '%s\n' "$w"
            return 0
        fi
    done
    return 1
}

app_menu_shown() { app_find_popup_menu "${1:-$APP_PID}" >/dev/null; }
app_menu_closed() { ! app_menu_shown "$@"; }

# menu_open ICON [PID]: right-click on the icon; waits for the pop-up menu and prints its id.
menu_open() {
    mouse_click_window "$1" 3 || return 1
    wait_for_output app_find_popup_menu "${2:-$APP_PID}"
}

# menu_choose KEY...: opens the icon's pop-up menu and presses the keys there (an item's access
# key, or arrows and Return); waits until the menu has closed.
menu_choose() { menu_choose_of "$APP_PID" "$@"; }

menu_choose_of() {
    local pid=$1 icon
    shift
    icon=$(app_wait_form FrmMain "$pid") || return 1
    menu_open "$icon" "$pid" >/dev/null || return 1
    keys_press "$@"
    wait_until app_menu_closed "$pid"
}

win_visible() {
    xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'
}

win_gone() { ! win_visible "$1"; }

# Gives the window the keyboard focus, as a click on it would.
win_activate() {
    xdotool windowactivate --sync "$1" 2>/dev/null || xdotool windowfocus --sync "$1"
}

win_active() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ]; }

# Prints "x y" of the window's own area on the screen, inside the frame the window manager
# put around it: where the form's controls are laid out.
win_client_origin() {
    xwininfo -id "$1" 2>/dev/null |
        awk '/Absolute upper-left X:/ { x = $NF } /Absolute upper-left Y:/ { y = $NF }
             END { if (x == "") exit 1; print x, y }'
}

# Prints the four frame extents "left right top bottom" the window manager put around it.
win_frame_extents() {
    local extents
    extents=$(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/^.* = //p' | tr -d ,)
    printf '%s\n' "${extents:-0 0 0 0}"
}

# Prints "x y width height" of the window's outer rectangle, frame included, on the screen.
win_geometry() {
    local info ext
    info=$(xwininfo -id "$1" 2>/dev/null) || return 1
    ext=$(win_frame_extents "$1")
    awk -v ext="$ext" '
        /Absolute upper-left X:/ { x = $NF }
        /Absolute upper-left Y:/ { y = $NF }
        /^ *Width:/ { w = $NF }
        /^ *Height:/ { h = $NF }
        END { split(ext, e, " "); print x - e[1], y - e[3], w + e[1] + e[2], h + e[3] + e[4] }' \
        <<<"$info"
}

win_left() { win_geometry "$1" | awk '{print $1}'; }
win_top() { win_geometry "$1" | awk '{print $2}'; }
win_size() { win_geometry "$1" | awk '{print $3 "x" $4}'; }
win_position() { win_geometry "$1" | awk '{print $1 "," $2}'; }

win_at() { [ "$(win_position "$1")" = "$2" ]; }

# win_settle WINDOW POSITION: waits until the window is at POSITION and has stayed there for
# half a second, as long as a user takes at least to reach for it. A window just mapped is
# still being placed by the window manager, and the program learns its final position only
# from the window manager's notice, which may come after the move itself under load.
win_settle() {
    wait_until win_at "$1" "$2" || return 1
    local since=${EPOCHREALTIME/./}
    while [ $((${EPOCHREALTIME/./} - since)) -lt 500000 ]; do
        win_at "$1" "$2" || {
            wait_until win_at "$1" "$2" || return 1
            since=${EPOCHREALTIME/./}
        }
        sleep 0.05
    done
}

# Prints the window's _NET_WM_STATE atoms, separated by blanks.
win_net_state() {
    xprop -id "$1" _NET_WM_STATE 2>/dev/null | sed -n 's/^_NET_WM_STATE(ATOM) = //p' | tr -d ,
}

win_has_state() { [[ " $(win_net_state "$1") " == *" $2 "* ]]; }

# Prints the decorations field of _MOTIF_WM_HINTS, or nothing when the hint does not ask for
# any (flags without the decorations bit).
win_motif_decorations() {
    xprop -id "$1" _MOTIF_WM_HINTS 2>/dev/null |
        awk -F' = ' 'NF == 2 { split($2, v, ", "); if (int(v[1]) % 4 >= 2) print int(v[3]) }'
}

# ---------------------------------------------------------------------------------------------
# Mouse, keyboard, clipboard

# --sync waits for the pointer to move, so it is left out when the pointer is there already
# (xdotool would wait in vain). The position must lie on the screen for the same reason.
mouse_move() {
    [[ $(xdotool getmouselocation) == "x:$1 y:$2 "* ]] || xdotool mousemove --sync "$1" "$2"
}

# Pixel offset of the pointer inside a window when the helpers grab or click it: its middle.
win_middle() {
    win_geometry "$1" | awk '{print int($1 + $3 / 2), int($2 + $4 / 2)}'
}

mouse_click_window() {
    local xy
    read -r -a xy <<<"$(win_middle "$1")"
    [ ${#xy[@]} -eq 2 ] || return 1
    mouse_click "${xy[0]}" "${xy[1]}" "${2:-1}"
}

# mouse_click X Y [BUTTON [COUNT]]: one click, or COUNT clicks as fast as a double-click. A
# click on the spot of the one before with the same button waits until the double-click time
# (Qt's default 400 ms) has passed: it would be taken for the second half of a double-click.
# The last click is kept in a file, as helpers run in subshells too.
mouse_click() {
    local x=$1 y=$2 button=${3:-1} count=${4:-1} last=() wait_us
    read -r -a last 2>/dev/null <"$E2E_TMP/last_click"
    if [ ${#last[@]} -eq 4 ] && [ "${last[3]}" = "$button" ] &&
        [ $(((x - last[1]) ** 2 + (y - last[2]) ** 2)) -le 25 ]; then
        wait_us=$((last[0] + 500000 - ${EPOCHREALTIME/./}))
        [ $wait_us -le 0 ] || sleep "$(awk -v us=$wait_us 'BEGIN { print us / 1000000 }')"
    fi
    mouse_move "$x" "$y" && xdotool click --repeat "$count" --delay 80 "$button" || return 1
    printf '%s %s %s %s\n' "${EPOCHREALTIME/./}" "$x" "$y" "$button" >"$E2E_TMP/last_click"
}

# mouse_drag BUTTON FROM_X FROM_Y TO_X TO_Y: press, move in steps of at most 8 pixels, release.
mouse_drag() {
    local button=$1 x=$2 y=$3
    mouse_move "$x" "$y" && xdotool mousedown "$button" && mouse_steps "$x" "$y" "$4" "$5"
    xdotool mouseup "$button"
}

# One xdotool call for the whole path: a motion every 5 ms, about as often as a real mouse.
mouse_steps() {
    local x=$1 y=$2 dx=$(($3 - $1)) dy=$(($4 - $2))
    local far=$((${dx#-} > ${dy#-} ? ${dx#-} : ${dy#-}))
    local steps=$((far / 8 + 1)) i path=()
    for ((i = 1; i <= steps; i++)); do
        path+=(mousemove $((x + dx * i / steps)) $((y + dy * i / steps)) sleep 0.005)
    done
    xdotool "${path[@]}"
}

# win_drag WINDOW BUTTON DX DY: grabs the window in its middle, moves the pointer by DX, DY and
# releases. The window follows the pointer while it is dragged: after the first step the rest
# waits briefly until it does, so that a drag done by the window manager has begun (the drag
# goes on regardless; the caller checks where the window ends up).
win_drag() {
    local win=$1 button=$2 dx=$3 dy=$4 start xy
    start=$(win_position "$win") || return 1
    read -r -a xy <<<"$(win_middle "$win")"
    local x=${xy[0]} y=${xy[1]}
    local x1=$((x + (dx > 0 ? 4 : (dx < 0 ? -4 : 0)))) y1=$((y + (dy > 0 ? 4 : (dy < 0 ? -4 : 0))))
    mouse_move "$x" "$y" && xdotool mousedown "$button" || return 1
    if [ "$dx" -ne 0 ] || [ "$dy" -ne 0 ]; then
        mouse_move "$x1" "$y1"
        E2E_TIMEOUT=2 wait_until win_moved_from "$win" "$start"
        mouse_steps "$x1" "$y1" $((x + dx)) $((y + dy))
    fi
    xdotool mouseup "$button"
}

win_moved_from() { [ "$(win_position "$1")" != "$2" ]; }

# win_drag_to WINDOW BUTTON LEFT TOP: drags so that the outer top-left corner is dropped on
# LEFT, TOP (what the program does with it after the drop is up to the program).
win_drag_to() {
    local g
    read -r -a g <<<"$(win_geometry "$1")" || return 1
    win_drag "$1" "$2" $(($3 - g[0])) $(($4 - g[1]))
}

# Key names as xdotool knows them: Return, Escape, ctrl+v, ...
keys_press() { xdotool key --delay 50 "$@"; }

# Types text; its Japanese characters must have been bound to keys first (keys_map).
keys_type() { xdotool type --delay 60 -- "$1"; }

# keys_map TEXT...: binds every character of the texts that is not plain ASCII to a key of its
# own, before the program starts. xdotool would otherwise rebind a spare key for each such
# character as it types, and the program, reloading the map meanwhile, now and then loses a
# character or a held Ctrl.
keys_map() {
    local text=$*
    local -A seen=()
    local free=() bindings=() ch i
    # Unbound keys first, then the media keys, which no test presses.
    read -r -a free <<<"$(xmodmap -pke |
        awk 'NF == 3 { printf "%s ", $2 } NF > 3 && $4 ~ /^XF86/ { media = media $2 " " }
             END { print media }')"
    for ((i = 0; i < ${#text}; i++)); do
        ch=${text:i:1}
        [[ $ch == [[:ascii:]] ]] && continue
        [ -z "${seen[$ch]:-}" ] || continue
        [ ${#free[@]} -gt 0 ] || fatal "no free key left for «$ch»"
        seen[$ch]=1
        bindings+=(-e "keycode ${free[0]} = $(printf 'U%04X' "'$ch")")
        free=("${free[@]:1}")
    done
    [ ${#bindings[@]} -eq 0 ] || xmodmap "${bindings[@]}" || fatal "xmodmap could not bind keys"
}

clipboard_get() { timeout 5 xclip -o -selection clipboard; }

# xclip stays in the background as the owner of the selection: never wait for its output.
clipboard_set() { printf %s "$1" | xclip -i -selection clipboard >/dev/null 2>&1; }

E2E_OFFERS=0

# clipboard_offer TEXT: another program copies TEXT. Its own xclip owns the clipboard until
# someone else takes it over, then ends, and logs each paste it serves, so a test can tell
# whether and when the program has read the text. Sets OFFER_PID and OFFER_LOG.
clipboard_offer() {
    E2E_OFFERS=$((E2E_OFFERS + 1))
    local file="$E2E_TMP/offers/$E2E_OFFERS"
    mkdir -p "$E2E_TMP/offers"
    printf %s "$1" >"$file"
    OFFER_LOG="$file.log"
    xclip -verbose -selection clipboard -i "$file" >"$OFFER_LOG" 2>&1 &
    OFFER_PID=$!
    E2E_PIDS+=("$OFFER_PID")
    wait_until grep -q 'Waiting for selection requests' "$OFFER_LOG"
}

# How often the offered text has been pasted; clipboard_get counts as well.
offer_pastes() {
    local waits
    waits=$(grep -c 'Waiting for selection request number' "$OFFER_LOG")
    printf '%s\n' $((waits > 0 ? waits - 1 : 0))
}

offer_pasted() { [ "$(offer_pastes)" -ge "${1:-1}" ]; }
offer_unread() { [ "$(offer_pastes)" -eq 0 ]; }

# The offer's xclip ends once another program, the program under test included, writes the
# clipboard.
offer_owns_clipboard() { process_running "$OFFER_PID"; }
offer_ended() { ! offer_owns_clipboard; }

clipboard_is() { [ "$(clipboard_get)" = "$1" ]; }

# check_clipboard DESCRIPTION TEXT: passes once the clipboard holds TEXT.
check_clipboard() {
    if wait_until clipboard_is "$2"; then
        pass "$1"
    else
        fail "$1" "expected: «$2»" "actual:   «$(clipboard_get)»"
    fi
}

# ---------------------------------------------------------------------------------------------
# Units

# twips_of PIXELS
twips_of() { printf '%s\n' $(($1 * E2E_TWIPS_PER_PIXEL)); }

# within_half_pixel PIXELS TWIPS: a whole-pixel position may round a fractional twips value
# either way.
within_half_pixel() {
    awk -v px="$1" -v tw="$2" -v f="$E2E_TWIPS_PER_PIXEL" \
        'BEGIN { d = px * f - tw; exit !(d <= f / 2 && d >= -f / 2) }'
}

# ---------------------------------------------------------------------------------------------
# Table-driven drops

# check_drops WINDOW < TABLE: one drag a line, "BUTTON LEFT TOP WANT_LEFT WANT_TOP WHAT...":
# the window is dropped with its outer top-left corner on LEFT, TOP and must settle on
# WANT_LEFT, WANT_TOP. Blank lines and lines starting with # are skipped.
check_drops() {
    local win=$1 button left top want_left want_top what
    while read -r button left top want_left want_top what; do
        case $button in '' | '#'*) continue ;; esac
        win_drag_to "$win" "$button" "$left" "$top" </dev/null
        check_until "$what: dropped at $left,$top, settles at $want_left,$want_top" \
            win_at "$win" "$want_left,$want_top"
        e2e_note "now at $(win_position "$win")"
    done
}

# ---------------------------------------------------------------------------------------------
# The program's forms

# The replace dialog's buttons by caption: "LEFT TOP WIDTH HEIGHT" in twips in its client area,
# as the form lays them out. "表示" and "非表示" take turns in one place.
replace_button_place() {
    case $1 in
    表示 | 非表示) echo 120 1080 855 375 ;;
    更新) echo 1080 1080 975 375 ;;
    置換) echo 2160 1080 975 375 ;;
    元に戻す) echo 3240 1080 975 375 ;;
    閉じる) echo 4320 1080 855 375 ;;
    *) return 1 ;;
    esac
}

# control_click WINDOW LEFT TOP WIDTH HEIGHT: clicks the middle of a control laid out in twips.
control_click() {
    local origin f=$E2E_TWIPS_PER_PIXEL
    read -r -a origin <<<"$(win_client_origin "$1")"
    [ ${#origin[@]} -eq 2 ] || return 1
    mouse_click $((origin[0] + ($2 + $4 / 2) / f)) $((origin[1] + ($3 + $5 / 2) / f))
}

# field_enter WINDOW TEXT LEFT TOP WIDTH HEIGHT: clicks into a text field (an editable combo
# box) and replaces its text by typing TEXT, which may be empty; fails unless the field then
# holds exactly TEXT.
field_enter() {
    local win=$1 text=$2
    shift 2
    control_click "$win" "$@" || return 1
    keys_press ctrl+a BackSpace
    [ -n "$text" ] || return 0
    keys_type "$text"
    E2E_TIMEOUT=2 wait_until field_holds "$text" || {
        e2e_note "the field reads «$(primary_get)» after typing «$text»"
        return 1
    }
}

# field_holds TEXT: the focused field's whole text is TEXT. Selecting it all hands it to the
# X primary selection, where xclip reads it; the clipboard is left alone.
field_holds() {
    keys_press ctrl+a
    [ "$(primary_get)" = "$1" ]
}

primary_get() { timeout 5 xclip -o -selection primary 2>/dev/null; }

icon_double_click() {
    local xy
    read -r -a xy <<<"$(win_middle "$1")"
    [ ${#xy[@]} -eq 2 ] || return 1
    mouse_click "${xy[0]}" "${xy[1]}" 1 2
}

# replace_dialog_open: double-clicks the icon; waits until the replace dialog has the keyboard
# focus and prints its id.
replace_dialog_open() {
    local icon dlg
    icon=$(app_wait_form FrmMain) || return 1
    icon_double_click "$icon" || return 1
    dlg=$(app_wait_form FrmReplace) || return 1
    wait_until win_active "$dlg" || return 1
    printf '%s\n' "$dlg"
}

# replace_enter DIALOG SEARCH REPLACEMENT: types the two strings into the dialog's combo boxes.
replace_enter() {
    field_enter "$1" "$2" 1560 240 3615 300 && field_enter "$1" "$3" 1560 600 3615 300
}

# replace_press DIALOG CAPTION: clicks the dialog's button of that caption.
replace_press() {
    local place
    read -r -a place <<<"$(replace_button_place "$2")"
    [ ${#place[@]} -eq 4 ] || return 1
    control_click "$1" "${place[@]}"
}

# msgbox_confirm [PID]: waits for a message box, presses OK (Return) and waits until it has
# closed; fails when no box appears or it stays.
msgbox_confirm() {
    local box
    box=$(app_wait_message_box "$@") || return 1
    win_activate "$box" || return 1
    keys_press Return
    wait_until win_gone "$box"
}
