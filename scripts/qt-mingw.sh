#!/usr/bin/env bash
# Qt 6 for 64-bit Windows, cross-built with MinGW-w64 from Debian's own source package of the
# qt6-base the machine has, into a cache outside the clone. The cache's name carries a hash of
# this script and of the toolchain file, so a changed recipe builds anew; a finished cache is
# reused. Prints the Qt prefix on its last line. QT_JOBS (default JOBS, else 8) bounds the build.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
toolchain="$here/cmake/mingw-w64-x86_64.cmake"

version="$(dpkg-query -W -f='${Version}' qt6-base-dev-tools)" # the host tools must match
upstream="${version%%+*}"
hash="$(cat "$0" "$toolchain" | sha256sum | cut -c1-12)"
cache="${XDG_CACHE_HOME:-$HOME/.cache}/yurane"
prefix="$cache/qt-$upstream-mingw64-$hash"
if [ -f "$prefix/configure-line.txt" ]; then
  echo "$prefix"
  exit 0
fi

work="$cache/qt-build-$hash"
rm -rf "$work" "$prefix" # an unfinished prefix has no configure line yet
mkdir -p "$work/apt/lists/partial" "$work/apt/sources"

# The machine's apt sources list binary packages only: a deb-src entry of the same archive, in
# a sources file and lists folder of this build's own, is all that apt-get source needs.
origin="$(apt-cache policy qt6-base-dev-tools | awk -v v="$version" '
  $1 == "***" || $1 == v { want = 1; next } want && $1 ~ /^[0-9]+$/ && $2 ~ /^https?:/ { print $2, $3; exit }')"
read -r uri suite <<<"$origin"
cat >"$work/apt/sources/qt-src.sources" <<SRC
Types: deb-src
URIs: $uri
Suites: ${suite%%/*}
Components: ${suite#*/}
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SRC
apt_own=(-o Dir::Etc::SourceList=/dev/null -o "Dir::Etc::SourceParts=$work/apt/sources"
  -o "Dir::State::Lists=$work/apt/lists" -o Dir::Cache::pkgcache= -o Dir::Cache::srcpkgcache=)
apt-get "${apt_own[@]}" update -q >&2
(cd "$work" && apt-get "${apt_own[@]}" source -q --download-only "qt6-base=$version" >&2)
(cd "$work" && dpkg-source --no-check -x qt6-base_*.dsc src >&2)

configure=(cmake -S "$work/src" -B "$work/build" -G Ninja
  -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix"
  -DBUILD_SHARED_LIBS=ON -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake
  -DQT_QMAKE_TARGET_MKSPEC=win32-g++ -DQT_BUILD_TOOLS_WHEN_CROSSCOMPILING=OFF
  -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF
  # The program needs Core, Gui, Widgets, Network (its local socket), Concurrent, and Test for its
  # tests; everything else is left out, and the third-party libraries are Qt's bundled ones.
  -DFEATURE_sql=OFF -DFEATURE_dbus=OFF -DFEATURE_printsupport=OFF -DFEATURE_xml=OFF
  -DFEATURE_opengl=OFF -DINPUT_opengl=no -DFEATURE_vulkan=OFF
  -DFEATURE_zstd=OFF -DFEATURE_icu=OFF -DFEATURE_glib=OFF
  -DFEATURE_system_zlib=OFF -DFEATURE_system_png=OFF -DFEATURE_system_jpeg=OFF
  -DFEATURE_system_harfbuzz=OFF -DFEATURE_system_freetype=OFF -DFEATURE_system_pcre2=OFF
  -DFEATURE_system_doubleconversion=OFF
  # Debian's repacked source has no wintab headers. Direct2D stays on: qwindows needs it to link.
  -DFEATURE_tabletevent=OFF)
"${configure[@]}" >&2
cmake --build "$work/build" --parallel "${QT_JOBS:-${JOBS:-8}}" >&2
cmake --install "$work/build" --strip >&2
# Written last: its presence marks a finished cache.
{ printf '%q ' "${configure[@]}"; echo; } >"$prefix/configure-line.txt.new"
mv "$prefix/configure-line.txt.new" "$prefix/configure-line.txt"
rm -rf "$work"
echo "$prefix"
