#!/usr/bin/env bash
# Provides Qt 6 qtbase for 64-bit Windows, built from Debian's qt6-base source
# with the mingw-w64 posix compilers, and cached outside the clone. The host
# Qt of the same version supplies moc, rcc and uic.
# Usage: tools/win/qt.sh        prints the prefix (builds it when missing)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
toolchain=$root/cmake/mingw-w64-posix.cmake
cxx=x86_64-w64-mingw32-g++-posix

# The host Qt must be the same version, so its source version is the one to build.
version=$(dpkg-query -W -f='${source:Version}' qt6-base-dev)
compiler=$($cxx -dumpfullversion)-$(dpkg-query -W -f='${Version}' g++-mingw-w64-x86-64-posix)
script_hash=$(cat "$0" "$here/debsrc.sh" "$toolchain" | sha256sum | cut -c1-12)
cache=${XDG_CACHE_HOME:-$HOME/.cache}/orvanta
prefix=$cache/qt6-win64-${version//[:~+]/_}-gcc${compiler//[:~+]/_}-$script_hash
if [ -f "$prefix/.complete" ]; then
  echo "win-qt: reusing $prefix" >&2
  echo "$prefix"
  exit 0
fi

mkdir -p "$cache"
work=$(mktemp -d "$cache/qt-build.XXXXXX")
trap 'rm -rf "$work"' EXIT
echo "win-qt: building Qt $version for Windows in $work" >&2

# Debian's patch series, except cross.patch: it makes a cross build also build
# Debian's Android deployment tool for the target, which only Debian's own
# cross-built packages want.
src=$("$here/debsrc.sh" qt6-base "$version" "$work/dl" cross.patch)

mkdir -p "$work/build"
(
  cd "$work/build"
  # The wintab headers are not in Debian's tarball; without tablet events the
  # Windows platform plugin does not need them.
  "$src/configure" -prefix "$prefix.tmp" -xplatform win32-g++ -release -shared \
    -qt-host-path /usr -nomake examples -nomake tests \
    -qt-zlib -qt-pcre -qt-libpng -qt-libjpeg -qt-freetype -qt-harfbuzz \
    -no-opengl -no-dbus -no-icu -no-pkg-config \
    -no-feature-network -no-feature-sql -no-feature-xml -no-feature-concurrent \
    -no-feature-printsupport -no-feature-vulkan -no-feature-tabletevent \
    -- -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake
) >"$work/configure.log" 2>&1 || { tail -n 60 "$work/configure.log" >&2; exit 1; }
rm -rf "$prefix.tmp"
cmake --build "$work/build" --parallel "$(nproc)" >"$work/build.log" 2>&1 ||
  { grep -B5 -A20 -m3 'FAILED\|error:' "$work/build.log" >&2 || tail -n 60 "$work/build.log" >&2; exit 1; }
cmake --install "$work/build" >/dev/null
# Qt is shipped under the LGPL 3, which is the GPL 3 with extra permissions.
mkdir -p "$prefix.tmp/share/licenses/qt"
cp "$src/LICENSES/LGPL-3.0-only.txt" "$src/LICENSES/GPL-3.0-only.txt" "$prefix.tmp/share/licenses/qt/"
touch "$prefix.tmp/.complete"
rm -rf "$prefix"
mv "$prefix.tmp" "$prefix"
echo "$prefix"
