#!/usr/bin/env bash
# Remakes the screenshots that docs/DEVELOPING.md shows (docs/screenshots/*-1x.png,
# *-2x.png) with the fonts that a clean installation of the package has, and no others:
# fonts-ipafont-gothic, a dependency of the package, and fonts-dejavu-core, which Qt's
# fontconfig brings (fontconfig-config's first choice). A private fontconfig file names one
# folder, which holds links to just those packages' font files.
# Usage: tools/screenshots.sh [native build dir, default build/ci]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/ci}
packages=(fonts-ipafont-gothic fonts-dejavu-core)

cmake --build "$build" --target orvanta_screenshots
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

dpkg -L "${packages[@]}" | grep -E '\.(ttf|otf)$' | sort >"$work/package-fonts"
mkdir "$work/fonts"
xargs ln -s -t "$work/fonts" <"$work/package-fonts"
{
  echo '<?xml version="1.0"?>'
  echo '<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">'
  echo '<fontconfig>'
  echo "  <dir>$work/fonts</dir>"
  echo "  <cachedir>$work/cache</cachedir>"
  # The system's rules (hinting, aliases), not its font folders.
  echo '  <include ignore_missing="yes">/etc/fonts/conf.d</include>'
  echo '</fontconfig>'
} >"$work/fonts.conf"
export FONTCONFIG_FILE=$work/fonts.conf QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8

# A rule that adds a folder of its own (a user's fonts.conf) would let other fonts in.
fc-list --format='%{file}\n' | xargs -r readlink -f | sort >"$work/visible-fonts"
if ! cmp -s "$work/package-fonts" "$work/visible-fonts"; then
  echo "fonts other than the package's are visible:" >&2
  comm -13 "$work/package-fonts" "$work/visible-fonts" >&2
  exit 1
fi
echo "Fonts of this run:"
sed 's|^|  |' "$work/visible-fonts"

for scale in 1 2; do
  QT_SCALE_FACTOR=$scale "$build/tests/ui/orvanta_screenshots" "$work/$scale"
  cp "$work/$scale/frmForm1.png" "docs/screenshots/main-${scale}x.png"
  cp "$work/$scale/frmValue.png" "docs/screenshots/value-${scale}x.png"
  cp "$work/$scale/frmRate.png" "docs/screenshots/rate-${scale}x.png"
  cp "$work/$scale/frmCashFlow.png" "docs/screenshots/cashflow-${scale}x.png"
done
echo "Written: docs/screenshots/{main,value,rate,cashflow}-{1,2}x.png"
