#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: the build
# with warnings as errors and all its tests, the same tests under
# AddressSanitizer and UndefinedBehaviorSanitizer, the fuzzers for a bounded
# time, the Windows code under Wine, and the package and install checks.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/deps.sh test

jobs=$(nproc)
stage() { echo; echo "==== $*"; }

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
  ctest --test-dir build/asan --output-on-failure -j "$jobs" -LE no-sanitizer

stage "fuzzing the number texts and the calculation"
tools/fuzz.sh 25

stage "the Windows registry and process code under Wine"
tools/wine-test.sh build/wine

stage "install tree, desktop entry, metadata, Debian package, Windows resource"
tools/package-test.sh build/ci

stage "all tests passed"
