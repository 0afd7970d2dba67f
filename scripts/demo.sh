#!/usr/bin/env bash
# Builds the library and the demo, then runs the demo: it builds a small
# machined part with its PMI, serves it through the exporters, reads it back
# as a writer would and prints the tree. The SVG pictures of the PMI bodies
# go to build/demo/output (or the directory given as the first argument).
#
# Usage: scripts/demo.sh [--no-install] [OUTPUT-DIRECTORY]
#   --no-install  never install packages, even as root: print the install line and exit 2
# Exit codes: 0 done, 1 the build or the demo failed, 2 missing packages.
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=lib/prerequisites.sh
. scripts/lib/prerequisites.sh

install_mode=install
arguments=()
for argument in "$@"; do
  case $argument in
    --no-install) install_mode=report ;;
    --help | -h) sed -n '/^# Usage:/,/^# Exit codes:/s/^# \{0,1\}//p' "$0"; exit 0 ;;
    -*) echo "unknown option $argument" >&2; exit 1 ;;
    *) arguments+=("$argument") ;;
  esac
done
build=build/demo
output=${arguments[0]:-$build/output}

qelt_require_packages demo "$install_mode"

# Runs a build step with its output in a log; on a terminal one line shows how
# far the build is, elsewhere a line every tenth of the way. A failing step
# prints the end of its log.
run_logged() {
  local what=$1 log=$build/$2.log
  shift 2
  mkdir -p "$build"
  local rc=0 last=-10 percent
  while IFS= read -r line; do
    echo "$line" >>"$log"
    [[ $line =~ ^\[\ *([0-9]+)%\] ]] || continue
    percent=${BASH_REMATCH[1]}
    if [[ -t 1 ]]; then
      printf '\r%s: %3d%%' "$what" "$percent"
    elif ((percent >= last + 10)); then
      echo "$what: $percent%"
      last=$percent
    fi
  done < <(: >"$log"; "$@" 2>&1 || echo "qelt-step-failed $?")
  [[ -t 1 ]] && printf '\r\033[K'
  if grep -q '^qelt-step-failed' "$log"; then
    echo "$what failed; the end of $log:" >&2
    grep -v '^qelt-step-failed' "$log" | tail -n 40 >&2
    exit 1
  fi
}

echo "configuring $build"
run_logged configure configure cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DQELT_BUILD_TESTS=OFF \
  -DQELT_BUILD_BENCHMARKS=OFF -DQELT_BUILD_TOOLS=ON
run_logged building build cmake --build "$build" -j "$(nproc 2>/dev/null || echo 2)" --target QELTVisualizationDemo
echo "built $build/QELTVisualizationDemo"
echo
"$build/QELTVisualizationDemo" "$output"
