#!/usr/bin/env bash
# Runs a command on a private X server (Xvfb at 96 DPI, a free display) with openbox as the
# window manager, then ends both. Usage: bench/with-xvfb.sh COMMAND [ARG...]
set -euo pipefail

[ $# -gt 0 ] || {
    echo "usage: $0 COMMAND [ARG...]" >&2
    exit 2
}

tmp=$(mktemp -d "${TMPDIR:-/tmp}/yurane-xvfb.XXXXXX")
pids=()

cleanup() {
    local i
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        kill "${pids[i]}" 2>/dev/null || true
        wait "${pids[i]}" 2>/dev/null || true
    done
    rm -rf "$tmp"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# wait_for WHAT COMMAND...: polls the command for up to ten seconds.
wait_for() {
    local what=$1 tries=200
    shift
    until "$@" >/dev/null 2>&1; do
        tries=$((tries - 1))
        [ "$tries" -gt 0 ] || {
            echo "$0: $what did not start" >&2
            cat "$tmp"/*.log >&2
            exit 1
        }
        sleep 0.05
    done
}

# The window manager names its check window on the root once it manages the screen.
wm_running() { [[ $(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null) == *"window id #"* ]]; }

# -displayfd picks a free display number and writes it once the server accepts clients.
Xvfb -displayfd 3 -screen 0 1024x768x24 -dpi 96 -nolisten tcp -noreset \
    3>"$tmp/display" >"$tmp/xvfb.log" 2>&1 &
pids+=($!)
wait_for Xvfb grep -q '[0-9]' "$tmp/display"
DISPLAY=":$(tr -dc 0-9 <"$tmp/display")"
export DISPLAY

# Its own home, so that the user's openbox settings play no part.
mkdir "$tmp/home"
HOME="$tmp/home" openbox --sm-disable >"$tmp/openbox.log" 2>&1 &
pids+=($!)
wait_for openbox wm_running

status=0
"$@" || status=$?
exit "$status"
