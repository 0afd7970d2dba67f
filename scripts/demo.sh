#!/usr/bin/env bash
# The main job on a real part: builds qeltviz, reads a STEP file with its PMI
# (the NIST CTC-01 sample by default), prints what the reader filled (counts,
# every framed text cell by cell with its anchor, the saved views), and writes
# into one folder the .glb, the viewer page and one SVG per PMI body.
#
# Usage: scripts/demo.sh [--no-install] [--out DIRECTORY] [FILE]
#   FILE          the model to convert (default data/nist/nist_ctc_01_asme1_ap242.stp)
#   --out DIR     where the files go (default build/demo/output)
#   --no-install  never install packages, even as root: print the install line and exit 2
# Exit codes: 0 done, 1 the build failed or the file could not be converted, 2 missing packages.
set -euo pipefail
caller_dir=$PWD
cd "$(dirname "$0")/.."
# shellcheck source=lib/prerequisites.sh
. scripts/lib/prerequisites.sh

# Paths on the command line are taken from where the script was started.
from_caller() {
  if [[ $1 == /* ]]; then echo "$1"; else echo "$caller_dir/$1"; fi
}

install_mode=install
input=data/nist/nist_ctc_01_asme1_ap242.stp
build=build/demo
output=$build/output
while (($#)); do
  case $1 in
    --no-install) install_mode=report ;;
    --out) output=$(from_caller "${2:?--out needs a directory}"); shift ;;
    --help | -h) sed -n '/^# Usage:/,/^# Exit codes:/s/^# \{0,1\}//p' "$0"; exit 0 ;;
    -*) echo "unknown option $1" >&2; exit 1 ;;
    *) input=$(from_caller "$1") ;;
  esac
  shift
done
[[ -f $input ]] || { echo "no file $input" >&2; exit 1; }

qelt_require_packages demo "$install_mode"
# Without the viewer's npm packages the demo writes everything but the page.
with_page=1 viewer_room=ON
qelt_install_viewer_packages or-skip || { with_page=0; viewer_room=OFF; }

# Runs a build step with its output in a log; on a terminal one line shows how
# far the build is, elsewhere a line every tenth of the way. A failing step
# prints the end of its log.
run_logged() {
  local what=$1 log=$build/$2.log
  shift 2
  mkdir -p "$build"
  local last=-10 percent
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

echo "configuring $build (Release; the STEP and mesh readers, the glTF, page and SVG writers, qeltviz)"
run_logged configure configure cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DQELT_BUILD_TESTS=OFF \
  -DQELT_BUILD_BENCHMARKS=OFF -DQELT_BUILD_TOOLS=ON -DQELT_INSTALL=OFF \
  -DQELT_BUILD_STEP=ON -DQELT_BUILD_MESH=ON -DQELT_BUILD_GLTF=ON -DQELT_BUILD_SVG=ON -DQELT_BUILD_VIEWER=$viewer_room
run_logged building build cmake --build "$build" -j "$(nproc 2>/dev/null || echo 2)" --target qeltviz
qeltviz=$build/tools/qeltviz/qeltviz
echo "built $qeltviz"

# One qeltviz run per output; each says on stderr what failed, in one line.
convert() {
  "$qeltviz" "$@" || {
    echo "qeltviz $1 failed (exit $?): see the line above" >&2
    exit 1
  }
}

stem=$(basename "${input%.*}")
mkdir -p "$output"
echo
echo "== $(realpath -ms --relative-to="$caller_dir" "$input"): what the reader filled the model with"
convert info "$input" --json >"$output/$stem.json"
python3 scripts/lib/summary.py <"$output/$stem.json"

echo
echo "== writing into $output/"
convert convert "$input" "$output/$stem.glb"
if ((with_page)); then
  convert view "$input" "$output/$stem.html"
  page_text="the viewer page: one self-contained file, nothing fetched, works offline"
else
  rm -f "$output/$stem.html"
  page_text="left out: the viewer's npm packages are not installed (npm ci --prefix viewer)"
fi
rm -rf "$output/svg"
pmi_bodies=$(python3 -c 'import json, sys; print(json.load(sys.stdin)["counts"]["pmiBodies"])' <"$output/$stem.json")
if ((pmi_bodies > 0)); then
  convert svg "$input" "$output/svg" >/dev/null
  drawings="svg/ ($(find "$output/svg" -name '*.svg' | wc -l) files)"
  drawings_text="one drawing per PMI body in its text plane: frame lines, each cell at its anchor"
else
  drawings="svg/"
  drawings_text="none: the model has no PMI to draw"
fi
printf '  %-30s %s\n' \
  "$stem.glb" "glTF 2.0: the part shaded, its edges, the PMI wires, the texts in extras, the views as cameras" \
  "$stem.html" "$page_text" \
  "$drawings" "$drawings_text" \
  "$stem.json" "the whole model as qeltviz info --json prints it"

((with_page)) || exit 0
page_path=$(cd "$output" && pwd)/$stem.html
echo
echo "Open the page in a browser; it needs nothing else and works offline:"
echo "  file://$page_path"
echo "  (from a desktop session: xdg-open $output/$stem.html)"
echo "Its side bar lists the saved views (a click moves the camera there) and the PMI groups to"
echo "show or hide; drag to orbit, right-drag to pan, wheel to zoom."
