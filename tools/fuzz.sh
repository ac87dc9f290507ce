#!/usr/bin/env bash
# Builds the libFuzzer targets with clang under AddressSanitizer and
# UndefinedBehaviorSanitizer and runs each for a bounded time on its seed corpus,
# written afresh from the reference cases by fuzz/make_corpus.py. Installs nothing:
# clang, libclang-rt-dev and python3 must be there (tools/deps.sh test).
#   tools/fuzz.sh [seconds-per-target]    default 25; a long run: tools/fuzz.sh 3600
# A crash leaves its input in the build folder (crash-*), to be replayed with
#   build/fuzz/fuzz/fuzz_<target> <file>
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-25}
build=${FUZZ_BUILD_DIR:-build/fuzz}
targets=(numtext calculate)
# numtext takes pasted paragraphs; calculate reads 46 bytes at most.
declare -A extra=([numtext]="-max_len=4096 -dict=fuzz/numtext.dict" [calculate]="-max_len=46")

if ! { cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
         -DCMAKE_CXX_COMPILER=clang++ -DORVANTA_BUILD_GUI=OFF -DORVANTA_BUILD_TESTS=OFF \
         -DORVANTA_WERROR=ON -DORVANTA_FUZZ=ON -DORVANTA_SANITIZE=address,undefined &&
       cmake --build "$build" -j "$(nproc)" --target "${targets[@]/#/fuzz_}"; }; then
  echo "the fuzz build failed"
  echo "fuzz: 0 passed, ${#targets[@]} failed"
  exit 1
fi

build=$(cd "$build" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 fuzz/make_corpus.py "$work"

passed=0
failed=0
for t in "${targets[@]}"; do
  echo
  echo "==== fuzz_$t for ${seconds} s"
  if ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
     "$build/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
       -print_final_stats=1 -artifact_prefix="$build/" ${extra[$t]} "$work/$t" 2>&1 | grep -v '# Uses:'; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "fuzz_$t FAILED; its input is in $build/ (crash-*, leak-*, timeout-* or oom-*)"
  fi
done
echo
echo "fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
