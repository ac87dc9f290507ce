#!/usr/bin/env bash
# Provides GMP and MPFR for 64-bit Windows as shared DLLs (they are LGPL and
# stay replaceable, like Qt), built from Debian's gmp and mpfr4 sources with
# the mingw-w64 posix compilers and cached outside the clone.
# Usage: tools/win/mpfr.sh        prints the prefix (builds it when missing)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
host=x86_64-w64-mingw32

# The versions of the build machine's own libraries, whose sources are at hand.
gmp_version=$(dpkg-query -W -f='${source:Version}' libgmp-dev)
mpfr_version=$(dpkg-query -W -f='${source:Version}' libmpfr-dev)
compiler=$($host-gcc-posix -dumpfullversion)-$(dpkg-query -W -f='${Version}' gcc-mingw-w64-x86-64-posix)
script_hash=$(cat "$0" "$here/debsrc.sh" | sha256sum | cut -c1-12)
key="gmp${gmp_version}-mpfr${mpfr_version}-gcc${compiler}-$script_hash"
cache=${XDG_CACHE_HOME:-$HOME/.cache}/orvanta
prefix=$cache/mpfr-win64-${key//[:~+]/_}
if [ -f "$prefix/.complete" ]; then
  echo "win-mpfr: reusing $prefix" >&2
  echo "$prefix"
  exit 0
fi

mkdir -p "$cache"
work=$(mktemp -d "$cache/mpfr-build.XXXXXX")
trap 'rm -rf "$work"' EXIT
echo "win-mpfr: building GMP $gmp_version and MPFR $mpfr_version for Windows" >&2
rm -rf "$prefix.tmp"
jobs=$(nproc)
cross=(--host=$host --prefix="$prefix.tmp" --enable-shared --disable-static
       CC=$host-gcc-posix CFLAGS=-O2)

run() { # log-name command...
  local log=$work/$1.log; shift
  "$@" >"$log" 2>&1 || { tail -n 40 "$log" >&2; echo "win-mpfr: failed: $*" >&2; exit 1; }
}

gmp=$("$here/debsrc.sh" gmp "$gmp_version" "$work/dl")
# Debian's series drops the manual from the build files, so they are
# regenerated, as Debian's own build does. Generic x86-64 code, no CPU probing.
run gmp-autoreconf autoreconf -fi "$gmp"
mkdir -p "$work/gmp"
(cd "$work/gmp" && run gmp-configure "$gmp/configure" "${cross[@]}" --disable-fat)
run gmp-build make -C "$work/gmp" -j "$jobs"
run gmp-install make -C "$work/gmp" install

mpfr=$("$here/debsrc.sh" mpfr4 "$mpfr_version" "$work/dl")
mkdir -p "$work/mpfr"
(cd "$work/mpfr" && run mpfr-configure "$mpfr/configure" "${cross[@]}" --with-gmp="$prefix.tmp")
run mpfr-build make -C "$work/mpfr" -j "$jobs"
run mpfr-install make -C "$work/mpfr" install

# The licence texts travel with the DLLs.
mkdir -p "$prefix.tmp/share/licenses/gmp" "$prefix.tmp/share/licenses/mpfr"
cp "$gmp/COPYING.LESSERv3" "$gmp/COPYINGv2" "$gmp/COPYINGv3" "$prefix.tmp/share/licenses/gmp/"
cp "$mpfr/COPYING.LESSER" "$mpfr/COPYING" "$prefix.tmp/share/licenses/mpfr/"
touch "$prefix.tmp/.complete"
rm -rf "$prefix"
mv "$prefix.tmp" "$prefix"
echo "$prefix"
