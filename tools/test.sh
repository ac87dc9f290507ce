#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: the build
# with warnings as errors and all its tests, the same tests under
# AddressSanitizer and UndefinedBehaviorSanitizer, the fuzzers for a bounded
# time, the whole program cross-built for Windows with its zip and installer
# and tested under Wine (the test programs without Qt first, before Qt is built), and the package and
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
cmake --preset ci
cmake --build --preset ci -j "$jobs"
ctest --preset ci -j "$jobs"

stage "the same tests under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake --preset asan
cmake --build --preset asan -j "$jobs"
ctest --preset asan -j "$jobs"

stage "fuzzing the number texts and the calculation"
tools/fuzz.sh 25

stage "Windows: the core, help and platform tests under Wine before Qt; Qt, GMP, MPFR, FLINT and Arb (cached), the cross build, the zip and the installer"
tools/win/build.sh --no-gui build/win build/ci
tools/win/test.py --base build/win
tools/win/build.sh build/win build/ci

stage "Windows: the Qt test programs, the real window, the zip and the installer under Wine"
tools/win/test.py build/win

stage "install tree, desktop entry, metadata, Debian package, Windows resource"
tools/package-test.sh build/ci

stage_end
echo
echo "==== all tests passed in $((SECONDS - run_start)) s"
printf '%s\n' "${times[@]}"
