#!/usr/bin/env bash
# Installs the Debian packages that are missing for a purpose: run | test.
set -euo pipefail

run_pkgs=(build-essential cmake ninja-build pkg-config qt6-base-dev libgl-dev
          libmpfr-dev libgmp-dev libflint-dev libflint-arb-dev fonts-ipafont-gothic qt6-translations-l10n)
test_pkgs=("${run_pkgs[@]}" libgtest-dev xvfb xauth clang libclang-rt-dev
           desktop-file-utils appstream dpkg-dev fakeroot file
           mingw-w64 wine wine64 poppler-utils
           python3 python3-pyatspi at-spi2-core dbus-daemon procps
           g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix patch autoconf automake libtool
           nsis unzip xdotool xclip x11-apps netpbm
           openbox x11-utils wmctrl locales)

case "${1:-run}" in
  run) wanted=("${run_pkgs[@]}") ;;
  test) wanted=("${test_pkgs[@]}") ;;
  *) echo "usage: $0 run|test" >&2; exit 2 ;;
esac

missing=()
for p in "${wanted[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
echo "Installing: ${missing[*]}"
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
