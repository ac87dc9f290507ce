#!/usr/bin/env bash
# Provides FLINT and Arb for 64-bit Windows as static libraries, built from
# Debian's flint and flint-arb sources with the mingw-w64 posix compilers
# against the GMP and MPFR DLLs of tools/win/mpfr.sh, and cached outside the
# clone beside them.
# Usage: tools/win/flint.sh        prints the prefix (builds it when missing)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
host=x86_64-w64-mingw32

mpfr=$("$here/mpfr.sh")
# The versions of the build machine's own libraries, whose sources are at hand.
flint_version=$(dpkg-query -W -f='${source:Version}' libflint-dev)
arb_version=$(dpkg-query -W -f='${source:Version}' libflint-arb-dev)
compiler=$($host-gcc-posix -dumpfullversion)-$(dpkg-query -W -f='${Version}' gcc-mingw-w64-x86-64-posix)
# GMP's and MPFR's prefix names their versions, compiler and script: a new one
# means a new build here too.
script_hash=$( (cat "$0" "$here/debsrc.sh" "$here/flint-configure.patch"; basename "$mpfr") |
  sha256sum | cut -c1-12)
key="flint${flint_version}-arb${arb_version}-gcc${compiler}-$script_hash"
cache=${XDG_CACHE_HOME:-$HOME/.cache}/orvanta
prefix=$cache/flint-win64-${key//[:~+]/_}
if [ -f "$prefix/.complete" ]; then
  echo "win-flint: reusing $prefix" >&2
  echo "$prefix"
  exit 0
fi

mkdir -p "$cache"
work=$(mktemp -d "$cache/flint-build.XXXXXX")
trap 'rm -rf "$work"' EXIT
echo "win-flint: building FLINT $flint_version and Arb $arb_version for Windows" >&2
rm -rf "$prefix.tmp"
jobs=$(nproc)

run() { # log-name command...
  local log=$work/$1.log; shift
  "$@" >"$log" 2>&1 || { tail -n 40 "$log" >&2; echo "win-flint: failed: $*" >&2; exit 1; }
}

# Both configure scripts are their own, not autoconf's: --build names the
# target (x86_64, MINGW64), and they build in their source folders. Upstream's
# flags for MINGW64 without -g; no CPU probing (the probes' programs cannot
# run here, so the code stays generic x86-64).
cflags="-std=c99 -O2 -funroll-loops"
flint=$("$here/debsrc.sh" flint "$flint_version" "$work/dl")
# The endianness probe greps the program it links, which the compiler names
# .exe here; it greps the object file instead. A static library exports
# nothing, so its headers declare no __declspec(dllexport).
patch -d "$flint" -p1 --quiet <"$here/flint-configure.patch"
(cd "$flint" && run flint-configure ./configure --build=x86_64-MINGW64 --prefix="$prefix.tmp" \
  --disable-shared --enable-static --with-gmp="$mpfr" --with-mpfr="$mpfr" \
  CC=$host-gcc-posix CXX=$host-g++-posix AR=$host-ar CFLAGS="$cflags")
# The thread-local storage probe runs its program too. Windows has it (the
# compiler's emulated TLS), and Arb's caches (constants, scratch space) are
# per thread with it, as in Debian's own build.
sed -i 's/^#define FLINT_USES_TLS 0$/#define FLINT_USES_TLS 1/' "$flint/flint-config.h"
grep -qx '#define FLINT_USES_TLS 1' "$flint/flint-config.h" ||
  { echo "win-flint: no thread-local storage in flint-config.h" >&2; exit 1; }
grep -q 'declspec' "$flint/flint-config.h" &&
  { echo "win-flint: flint-config.h still declares a DLL" >&2; exit 1; }
run flint-build make -C "$flint" -j "$jobs" library
run flint-install make -C "$flint" install

arb=$("$here/debsrc.sh" flint-arb "$arb_version" "$work/dl")
(cd "$arb" && run arb-configure ./configure --build=x86_64-MINGW64 --prefix="$prefix.tmp" \
  --disable-shared --enable-static --with-gmp="$mpfr" --with-mpfr="$mpfr" \
  --with-flint="$prefix.tmp" CC=$host-gcc-posix CXX=$host-g++-posix AR=$host-ar CFLAGS="$cflags")
run arb-build make -C "$arb" -j "$jobs" library
run arb-install make -C "$arb" install

# The licence texts travel with the program that holds them; Debian's
# copyright files name the parts under other terms (FLINT's FFT code is
# BSD-licensed).
mkdir -p "$prefix.tmp/share/licenses/flint" "$prefix.tmp/share/licenses/arb"
cp "$flint/LICENSE" "$flint/debian/copyright" "$prefix.tmp/share/licenses/flint/"
cp "$arb/LICENSE" "$arb/debian/copyright" "$prefix.tmp/share/licenses/arb/"
touch "$prefix.tmp/.complete"
rm -rf "$prefix"
mv "$prefix.tmp" "$prefix"
echo "$prefix"
