#!/usr/bin/env bash
# Fetches one Debian source package through a private apt configuration (a
# temporary deb-src list made from the sources this machine already has
# configured; the system's apt setup is not touched), unpacks it and applies
# Debian's patch series, except the patches named after the folder.
# Usage: tools/win/debsrc.sh PACKAGE VERSION DEST-DIR [PATCH-TO-LEAVE-OUT...]
# Prints the unpacked source folder on stdout.
set -euo pipefail
pkg=$1 version=$2 dest=$3
shift 3
left_out=" $* "

apt_dir=$(mktemp -d)
trap 'rm -rf "$apt_dir"' EXIT
mkdir -p "$apt_dir/parts" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"

# deb822 files: every enabled "Types: deb" stanza also as deb-src. One-line
# lists: every "deb" line also as "deb-src". Files switched off by a suffix are
# not read by apt, and not here either.
shopt -s nullglob
for f in /etc/apt/sources.list.d/*.sources; do
  awk 'BEGIN { RS = ""; ORS = "\n\n" }
       /(^|\n)Types:[^\n]*(^|[ \t])deb([ \t]|\n|$)/ && !/(^|\n)Enabled: *no/ {
         sub(/(^|\n)Types:[^\n]*/, "\nTypes: deb-src"); print }' "$f" \
    >"$apt_dir/parts/$(basename "$f")"
done
for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
  [ -f "$f" ] || continue
  sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$f"
done >"$apt_dir/sources.list"

apt_opts=(-o "Dir::Etc::SourceList=$apt_dir/sources.list"
          -o "Dir::Etc::SourceParts=$apt_dir/parts"
          -o "Dir::State::Lists=$apt_dir/lists"
          -o "Dir::Cache=$apt_dir/cache"
          -o "Debug::NoLocking=1"
          -o "APT::Sandbox::User=$(id -un)")
# A configured source without source indexes only warns; the package itself must come.
apt-get "${apt_opts[@]}" -qq update >&2 || true
mkdir -p "$dest"
(cd "$dest" && apt-get "${apt_opts[@]}" -qq source --download-only "$pkg=$version" >&2)
dsc=$(ls "$dest"/"${pkg}"_*.dsc | head -n 1)
out=$dest/$pkg-src
rm -rf "$out"
dpkg-source --skip-patches -x "$dsc" "$out" >&2
if [ -f "$out/debian/patches/series" ]; then
  while read -r patch _; do
    case "$patch" in '' | '#'*) continue ;; esac
    [[ $left_out == *" $patch "* ]] && continue
    patch -d "$out" -p1 --quiet --forward <"$out/debian/patches/$patch" >&2
  done <"$out/debian/patches/series"
fi
echo "$out"
