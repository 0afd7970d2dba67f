#!/usr/bin/env bash
# Installs the library into a temporary prefix and builds and runs the
# consumer project against it through find_package and through pkg-config,
# then once more through add_subdirectory of this checkout.
# Usage: tests/consumer/run.sh <configured build directory>
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:?usage: $0 <build directory>}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix

echo "== install $build into a temporary prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null
for lib in QELTBase QELTMivor QELTVisualizationRep; do
  test -L "$prefix/lib/lib$lib.so" && test -L "$prefix/lib/lib$lib.so.1" || {
    echo "lib$lib.so is not installed with its SOVERSION link" >&2
    exit 1
  }
done

consume() {
  local mode=$1
  shift
  echo "== consumer through $mode"
  cmake -S "$root/tests/consumer" -B "$work/$mode" -DQELT_CONSUMER_MODE="$mode" "$@" >/dev/null
  cmake --build "$work/$mode" -j "$(nproc 2>/dev/null || echo 2)" >/dev/null
  "$work/$mode/consumer"
}

consume package -DCMAKE_PREFIX_PATH="$prefix"
PKG_CONFIG_PATH="$prefix/lib/pkgconfig" consume pkgconfig
consume subdirectory -DQELT_SOURCE_DIR="$root"
