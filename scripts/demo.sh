#!/usr/bin/env bash
# Builds the library and the demo, then runs the demo: it builds a small
# machined part with its PMI, serves it through the exporters, reads it back
# as a writer would and prints the tree. The SVG pictures of the PMI bodies
# go to build/demo/output (or the directory given as the first argument).
set -euo pipefail
cd "$(dirname "$0")/.."
build=build/demo
output=${1:-$build/output}

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DQELT_BUILD_TESTS=OFF -DQELT_BUILD_BENCHMARKS=OFF \
  -DQELT_BUILD_TOOLS=ON >/dev/null
cmake --build "$build" -j "$(nproc 2>/dev/null || echo 2)" --target QELTVisualizationDemo >/dev/null
"$build/QELTVisualizationDemo" "$output"
