#!/usr/bin/env bash
# Builds and runs every test twice: a warnings-as-errors build, then a build
# under AddressSanitizer, UndefinedBehaviorSanitizer and LeakSanitizer. Any
# failure or sanitizer report fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc 2>/dev/null || echo 2)

run_build() {
  local dir=$1
  shift
  echo "== configure $dir"
  cmake -S . -B "$dir" -DQELT_WERROR=ON "$@"
  echo "== build $dir"
  cmake --build "$dir" -j "$jobs"
  echo "== test $dir"
  ctest --test-dir "$dir" --output-on-failure -j "$jobs"
}

run_build build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo
if command -v clang++-14 >/dev/null 2>&1; then
  CXX=clang++-14 run_build build/clang -DCMAKE_BUILD_TYPE=Debug -DQELT_BUILD_BENCHMARKS=OFF
fi
run_build build/sanitize -DCMAKE_BUILD_TYPE=Debug -DQELT_SANITIZE=ON -DQELT_BUILD_BENCHMARKS=OFF

# Delivery checks on the warnings-as-errors build.
tests/consumer/run.sh build/release
# A short libFuzzer run of the framed-text resolution under the sanitizers.
if command -v clang++-14 >/dev/null 2>&1; then
  echo "== fuzz build/fuzz"
  CXX=clang++-14 cmake -S . -B build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQELT_WERROR=ON -DQELT_BUILD_FUZZERS=ON \
    -DQELT_BUILD_TESTS=OFF -DQELT_BUILD_BENCHMARKS=OFF -DQELT_BUILD_TOOLS=OFF -DQELT_INSTALL=OFF
  cmake --build build/fuzz -j "$jobs"
  corpus=$(mktemp -d)
  build/fuzz/fuzz_PMIResolutionFuzz -seed=1 -max_total_time=30 -rss_limit_mb=2048 "$corpus"
  rm -rf "$corpus"
fi
echo "== all test builds passed"
