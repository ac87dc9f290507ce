#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: the build
# with warnings as errors and all its tests, the same tests under
# AddressSanitizer and UndefinedBehaviorSanitizer, the fuzzers for a bounded
# time, the whole program cross-built for Windows with its zip and installer
# and tested under Wine (the platform code first, before Qt), and the package and
# install checks. Each stage prints how long it took.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/deps.sh test

jobs=$(nproc)
run_start=$SECONDS
stage_start=$SECONDS
stage_name=""
times=()
stage_end() {
  [ -n "$stage_name" ] || return 0
  times+=("$(printf '%5d s  %s' $((SECONDS - stage_start)) "$stage_name")")
  echo "==== $((SECONDS - stage_start)) s: $stage_name"
}
stage() {
  stage_end
  stage_name=$*
  stage_start=$SECONDS
  echo
  echo "==== $*"
}

stage "build with warnings as errors, and its tests"
cmake -S . -B build/ci -G Ninja -DCMAKE_BUILD_TYPE=Debug -DORVANTA_WERROR=ON \
  -DCMAKE_INSTALL_PREFIX=/usr
cmake --build build/ci -j "$jobs"
ctest --test-dir build/ci --output-on-failure -j "$jobs"

stage "the same tests under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DORVANTA_WERROR=ON \
  -DORVANTA_SANITIZE=address,undefined
cmake --build build/asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  LSAN_OPTIONS="suppressions=$PWD/tests/ui/lsan.supp" \
  ctest --test-dir build/asan --output-on-failure -j "$jobs"

stage "fuzzing the number texts and the calculation"
tools/fuzz.sh 25

stage "Windows: the platform tests under Wine before Qt; Qt, GMP and MPFR (cached), the cross build, the zip and the installer"
tools/win/build.sh --no-gui build/win build/ci
tools/win/test.sh --platform build/win
tools/win/build.sh build/win build/ci

stage "Windows: the test programs, the real window, the zip and the installer under Wine"
tools/win/test.sh build/win

stage "install tree, desktop entry, metadata, Debian package, Windows resource"
tools/package-test.sh build/ci

stage_end
echo
echo "==== all tests passed in $((SECONDS - run_start)) s"
printf '%s\n' "${times[@]}"
