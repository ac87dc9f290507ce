#!/usr/bin/env bash
# Cross-compiles the Windows half of platform/ and its test with mingw-w64 and
# runs the test under Wine, against registry values and programs put into a
# fresh prefix. Usage: tools/wine-test.sh [build-dir]   (default build/wine)
set -euo pipefail
cd "$(dirname "$0")/.."
source_dir=$PWD
build=${1:-build/wine}

for tool in cmake ninja x86_64-w64-mingw32-g++ wine wineserver; do
  command -v "$tool" >/dev/null || { echo "wine-test: $tool is missing (tools/deps.sh test)" >&2; exit 1; }
done

cmake -S tests/platform/wine -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_TOOLCHAIN_FILE="$source_dir/tests/platform/wine/mingw-w64.cmake" >/dev/null
cmake --build "$build"
build=$(cd "$build" && pwd)

work=$(mktemp -d)
export WINEPREFIX="$work/prefix" WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
# Our own wineserver only, and never left running.
cleanup() {
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

echo "wine-test: creating a fresh prefix"
wine wineboot -i >"$work/wineboot.log" 2>&1 || { cat "$work/wineboot.log" >&2; exit 1; }

# The programs that the test starts are copies of one marker program. The
# paths must match tests/platform/wine/WinPlatformTest.cpp.
drive_c=$WINEPREFIX/drive_c
tools="$drive_c/Program Files/Orvanta Test"
mkdir -p "$tools/MSInfo Dir" "$work/cwd"
marker=$build/orvanta_marker.exe
cp "$marker" "$tools/tool.exe"
cp "$marker" "$tools/args dump.exe"
cp "$marker" "$tools/MSInfo Dir/MSINFO32.EXE"
# Run by anything that splits "C:\Program Files\..." at its first blank.
cp "$marker" "$drive_c/Program.exe"
# Run by anything that looks for the editor or the viewer in the current folder.
cp "$marker" "$work/cwd/notepad.exe"
cp "$marker" "$work/cwd/hh.exe"

repeat() { local text=""; for ((i = 0; i < $2; i++)); do text+=$1; done; printf '%s' "$text"; }
reg_add() { wine reg add "$@" /f >/dev/null; }
echo "wine-test: adding the registry values"
reg_add 'HKLM\SOFTWARE\Microsoft\Shared Tools\MSINFO' /v PATH /t REG_SZ \
  /d 'C:\Program Files\Orvanta Test\tool.exe'
reg_add 'HKLM\SOFTWARE\Microsoft\Shared Tools Location' /v MSINFO /t REG_SZ \
  /d 'C:\Program Files\Orvanta Test\MSInfo Dir'
key='HKLM\SOFTWARE\Orvanta Test'
reg_add "$key" /v Text /t REG_SZ /d 'text with blanks'
reg_add "$key" /v Dword261 /t REG_DWORD /d 0x105
reg_add "$key" /v DwordMinusOne /t REG_DWORD /d 0xffffffff
reg_add "$key" /v Binary /t REG_BINARY /d 0102
reg_add "$key" /v Expand /t REG_EXPAND_SZ /d '%SystemRoot%\notepad.exe'
reg_add "$key" /v Fits /t REG_SZ /d "$(repeat y 1023)"
reg_add "$key" /v TooLong /t REG_SZ /d "$(repeat x 1100)"
reg_add "$key" /v FullBinary /t REG_BINARY /d "$(repeat ff 1024)"

echo "wine-test: running the Windows platform tests"
cd "$work/cwd"
wine "$build/orvanta_platform_wine_tests.exe"
