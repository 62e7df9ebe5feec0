#!/usr/bin/env bash
# Makes a Wine prefix for the tests once (several tests may ask at the same time): no desktop
# integration, and a Japanese font for the system's own dialogs. Usage: prefix.sh <folder>
set -euo pipefail
prefix="$1"
[ -f "$prefix/.yurane-ready" ] && exit 0
mkdir -p "$(dirname "$prefix")"
exec 9>"$prefix.lock"
flock 9
[ -f "$prefix/.yurane-ready" ] && exit 0
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY
wineboot -i >/dev/null 2>&1
# The Japanese fonts the forms ask for, in the system's font folder (Qt's offscreen platform
# reads only that folder), and linked to the UI font for the system's own message boxes.
fonts="$prefix/drive_c/windows/Fonts"
for face in IPAGothic IPAPGothic; do
  cp "$(fc-match -f '%{file}' "$face")" "$fonts/"
done
font="$(basename "$(fc-match -f '%{file}' IPAGothic)")"
reg="$prefix/yurane.reg"
{
  echo 'REGEDIT4'
  echo
  echo '[HKEY_CURRENT_USER\Software\Wine\DllOverrides]'
  echo '"winemenubuilder.exe"=""'
  echo
  echo '[HKEY_LOCAL_MACHINE\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink]'
  link="$(printf '%s,IPAGothic' "$font" | od -An -tx1 -v | tr -s ' \n' ',' | sed 's/^,//; s/,$//')"
  for face in Tahoma "MS Shell Dlg" "MS Shell Dlg 2" "Microsoft Sans Serif" "Segoe UI"; do
    echo "\"$face\"=hex(7):$link,00,00"
  done
} >"$reg"
wine regedit "$reg" >/dev/null 2>&1
wineserver -w
touch "$prefix/.yurane-ready"
