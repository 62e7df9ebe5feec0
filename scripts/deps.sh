#!/usr/bin/env bash
# Installs every Debian package the build, the program and the tests need.
# Safe to run again: apt-get is called only when something is missing.
set -euo pipefail

packages=(
  build-essential cmake pkg-config clang-format clang-tidy
  clang-14 libclang-rt-14-dev
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev libgl-dev libxcb1-dev libxcb-xfixes0-dev libxcb-ewmh-dev libxcb-icccm4-dev qt6-translations-l10n
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb openbox xdotool xclip x11-utils x11-xserver-utils
  fonts-noto-cjk fonts-ipafont-gothic
  python3-pytest python3-xlib python3-pil
  at-spi2-core python3-pyatspi dbus-daemon dbus-bin
  librsvg2-bin dpkg-dev lintian desktop-file-utils appstream debootstrap weston qt6-wayland
  libwayland-dev librust-wayland-protocols-dev
  sway mutter kwin-wayland xwayland wl-clipboard
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix ninja-build googletest icoutils
  wine wine64 nsis locales
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
# Another install on the same machine holds dpkg's lock for a while: wait for it, do not fail.
lock=(-o DPkg::Lock::Timeout=900)
$sudo apt-get "${lock[@]}" update -q
$sudo apt-get "${lock[@]}" install -y -q --no-install-recommends "${missing[@]}"
