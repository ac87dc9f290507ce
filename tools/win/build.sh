#!/usr/bin/env bash
# Cross-builds the whole program and its tests for 64-bit Windows, with the
# portable zip and the installer.
# Usage: tools/win/build.sh [--no-gui] [build-dir [native-build-dir]]
#   (defaults build/win and build/win-host). --no-gui builds only what needs no
#   Qt (the core, the help texts, the platform code and their tests), so that
#   they can be tested before Qt for Windows is built; a later full build
#   carries on in the same folder. The native build provides the generators
#   that the cross build runs; an existing one is reused.
set -euo pipefail
cd "$(dirname "$0")/../.."
gui=true
if [ "${1:-}" = --no-gui ]; then gui=false; shift; fi
build=${1:-build/win}
host=${2:-build/win-host}
jobs=$(nproc)
step=$SECONDS
took() { echo "win-build: $1 ($((SECONDS - step)) s)"; step=$SECONDS; }

for tool in cmake ninja x86_64-w64-mingw32-g++-posix makensis; do
  command -v "$tool" >/dev/null || { echo "win-build: $tool is missing (tools/deps.sh test)" >&2; exit 1; }
done

mpfr=$(tools/win/mpfr.sh)
took "GMP and MPFR for Windows"
flint=$(tools/win/flint.sh)
took "FLINT and Arb for Windows"
# The preset "win" takes its prefixes from ORVANTA_WIN_PREFIXES.
configure() {
  ORVANTA_WIN_PREFIXES=$1 cmake --preset win -B "$build" "${@:2}" >/dev/null
}
if ! $gui; then
  configure "$flint;$mpfr" -DORVANTA_BUILD_GUI=OFF
  cmake --build "$build" -j "$jobs"
  took "cross build without the GUI"
  exit 0
fi

if [ ! -f "$host/OrvantaHostTools.cmake" ]; then
  cmake -S . -B "$host" -G Ninja -DCMAKE_BUILD_TYPE=Release -DORVANTA_BUILD_TESTS=OFF >/dev/null
fi
cmake --build "$host" -j "$jobs" --target orvanta_render_icons orvanta_make_pdf orvanta_window_pixels
took "native generators"
qt=$(tools/win/qt.sh)
took "Qt for Windows"

configure "$qt;$flint;$mpfr" -DORVANTA_BUILD_GUI=ON \
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
  -DORVANTA_HOST_TOOLS="$(cd "$host" && pwd)/OrvantaHostTools.cmake"
cmake --build "$build" -j "$jobs"
took "cross build"
cmake --build "$build" --target orvanta_packages
took "zip and installer"
ls -l "$build"/orvanta-*-win64.zip "$build"/orvanta-*-setup.exe
