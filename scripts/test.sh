#!/usr/bin/env bash
# The test command: checks the Debian packages it needs (installing them when
# run as root), then runs the stages listed in `stages` below, one line each
# with its time, and ends with a summary that names every stage or test that
# was skipped. Each stage's full output goes to build/logs/<stage>.log; a
# failing stage prints the end of its log.
#
# Usage: scripts/test.sh [--no-install] [--skip-missing] [--strict] [--verbose] [STAGE...]
#   --no-install    never install packages, even as root: print the install line and exit 2
#   --skip-missing  go on without missing packages; the stages that need them are skipped
#   --strict        any skipped stage or test fails the run (QELT_TEST_STRICT=1; CI sets it)
#   --verbose       also stream each stage's output to the console (QELT_TEST_VERBOSE=1)
#   STAGE...        run only these stages (--list names them)
# Builds and ctest use every core (nproc); QELT_JOBS=<n> sets another count.
# QELT_TESTS=<regex> runs only the ctest tests whose names match it in the
# stages that build and test (QELT_TESTS=python: the Python package's tests).
# Exit codes: 0 passed, 1 a stage failed (or a skip in strict mode), 2 missing packages.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
# shellcheck source=lib/prerequisites.sh
. scripts/lib/prerequisites.sh

jobs=${QELT_JOBS:-$(nproc 2>/dev/null || echo 2)}
logs=$root/build/logs
strict=${QELT_TEST_STRICT:-0}
verbose=${QELT_TEST_VERBOSE:-0}

# ---------------------------------------------------------------------------
# The stages, in order: name, the function that runs it, what it is.
# To add one, write a stage_<name> function below and add its line here. A
# stage fails by returning non-zero (every command runs under `set -e`) and
# skips itself with `skip_stage "why"`; ctest tests that report a skip (exit
# code 77 with SKIP_RETURN_CODE) are picked up from its log by name.
stages=(
  "release   stage_release   GCC RelWithDebInfo -Werror: every ctest test"
  "clang     stage_clang     clang-14 Debug -Werror: the model's ctest tests"
  "sanitize  stage_sanitize  GCC Debug under ASan+UBSan+LSan: every ctest test"
  "clang-asan stage_clang_asan clang-14 Debug under ASan+UBSan+LSan: the model's ctest tests"
  "tsan      stage_tsan      clang-14 under ThreadSanitizer: the platform and thread tests"
  "consumer  stage_consumer  install, then find_package, pkg-config and add_subdirectory"
  "fuzz      stage_fuzz      libFuzzer targets under the sanitizers, 30 s each"
)
# ---------------------------------------------------------------------------

lean_options=(-DQELT_BUILD_BENCHMARKS=OFF)
# Without the io rooms, tools and install rules, which release and sanitize
# build and test (the browser tests too), to keep the test command short.
model_only_options=(-DQELT_BUILD_TOOLS=OFF -DQELT_INSTALL=OFF -DQELT_BUILD_STEP=OFF -DQELT_BUILD_MESH=OFF
  -DQELT_BUILD_GLTF=OFF -DQELT_BUILD_SVG=OFF -DQELT_BUILD_VIEWER=OFF)

stage_release() {
  build_and_test build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo
}

stage_clang() {
  need_command clang++-14
  CXX=clang++-14 build_and_test build/clang -DCMAKE_BUILD_TYPE=Debug "${lean_options[@]}" "${model_only_options[@]}"
}

stage_sanitize() {
  build_and_test build/sanitize -DCMAKE_BUILD_TYPE=Debug -DQELT_SANITIZE=ON "${lean_options[@]}"
}

stage_clang_asan() {
  need_command clang++-14
  CXX=clang++-14 build_and_test build/clang-asan -DCMAKE_BUILD_TYPE=Debug -DQELT_SANITIZE=ON \
    "${lean_options[@]}" "${model_only_options[@]}"
}

stage_tsan() {
  need_command clang++-14
  CXX=clang++-14 build_and_test build/tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQELT_SANITIZE_THREAD=ON \
    "${lean_options[@]}" "${model_only_options[@]}"
}

stage_consumer() {
  [[ -f build/release/CMakeCache.txt ]] || { echo "build/release is not configured: run the release stage first"; return 1; }
  need_command pkg-config
  tests/consumer/run.sh build/release
}

stage_fuzz() {
  need_command clang++-14
  echo "== configure build/fuzz"
  CXX=clang++-14 cmake -S . -B build/fuzz -DQELT_WERROR=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQELT_BUILD_FUZZERS=ON \
    -DQELT_BUILD_TESTS=OFF -DQELT_BUILD_TOOLS=OFF -DQELT_INSTALL=OFF "${lean_options[@]}"
  # Only the fuzz targets and what they link, not the rooms around them.
  local targets fuzzers
  mapfile -t targets < <(cmake --build build/fuzz --target help | sed -n 's/^\.\.\. \(fuzz_[A-Za-z0-9_]*\).*/\1/p')
  ((${#targets[@]} > 0)) || { echo "no fuzz_* target is configured"; return 1; }
  echo "== build ${targets[*]}"
  cmake --build build/fuzz -j "$jobs" --target "${targets[@]}"
  mapfile -t fuzzers < <(find build/fuzz -type f -executable -name 'fuzz_*' | sort)
  run_fuzzers 30 "${fuzzers[@]}"
}

# ---------------------------------------------------------------------------
# Helpers for the stages.

configure_and_build() {
  local dir=$1
  shift
  echo "== configure $dir"
  cmake -S . -B "$dir" -DQELT_WERROR=ON "$@"
  echo "== build $dir"
  cmake --build "$dir" -j "$jobs"
}

build_and_test() {
  configure_and_build "$@"
  echo "== test $1"
  ctest --test-dir "$1" --output-on-failure -j "$jobs" ${QELT_TESTS:+-R "$QELT_TESTS"}
}

need_command() {
  command -v "$1" >/dev/null 2>&1 || skip_stage "$1 not found"
}

# Ends the stage as skipped; the reason appears in the summary.
skip_stage() {
  echo "$*" >"$stage_skip_note"
  exit 77
}

# A line on the console under the stage's own line (the stage's output
# otherwise goes to its log).
say() {
  echo "    $*" >&3
}

# Runs the fuzzers side by side, as many at a time as there are cores, each for
# <seconds>. Each one's progress goes to <binary>.log next to it; the console
# gets its closing statistics, or the crash report when it finds a fault.
run_fuzzers() {
  local seconds=$1 failed=0 fuzzer
  shift
  local -a pids=() names=()
  for fuzzer in "$@"; do
    while (($(jobs -rp | wc -l) >= jobs)); do wait -n || true; done
    run_one_fuzzer "$seconds" "$fuzzer" &
    pids+=($!)
    names+=("$fuzzer")
  done
  local i
  for i in "${!pids[@]}"; do
    wait "${pids[$i]}" || failed=1
  done
  return $failed
}

run_one_fuzzer() {
  local seconds=$1 fuzzer=$2 name corpus log artifacts
  name=$(basename "$fuzzer")
  log=$root/$fuzzer.log
  artifacts=$root/build/fuzz/artifacts/$name/
  corpus=$(mktemp -d)
  mkdir -p "$artifacts"
  # Seed inputs kept in the tree, when the target has any, are read but never written.
  local -a seeds=()
  [[ -d tests/fuzz/corpus/${name#fuzz_} ]] && seeds=("tests/fuzz/corpus/${name#fuzz_}")
  local rc=0
  UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1} \
    "$fuzzer" -seed=1 -max_total_time="$seconds" -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$artifacts" "$corpus" "${seeds[@]}" >"$log" 2>&1 || rc=$?
  rm -rf "$corpus"
  if ((rc == 0)); then
    say "$name: $(grep -E '^Done [0-9]+ runs' "$log" | tail -n 1)," \
      "$(grep -oE 'cov: [0-9]+ ft: [0-9]+ corp: [0-9]+' "$log" | tail -n 1) (log: $fuzzer.log)"
    return 0
  fi
  say "$name FOUND A FAULT (exit $rc); the report (full log: $fuzzer.log, input in $artifacts):"
  # The report runs from the first sanitizer or libFuzzer error line to the
  # line naming the saved input.
  awk '/runtime error:|^==[0-9]+==|^ERROR:|^SUMMARY:/ { report = 1 } report && !/^#[0-9]+/ { print }
       /^artifact_prefix/ { exit }' "$log" | head -n 80 | sed 's/^/      /' >&3
  return 1
}

# ---------------------------------------------------------------------------
# The runner.

usage() {
  sed -n '/^# Usage:/,/^# Exit codes:/s/^# \{0,1\}//p' "$0"
}

list_stages() {
  local line name function text
  for line in "${stages[@]}"; do
    read -r name function text <<<"$line"
    printf '  %-10s %s\n' "$name" "$text"
  done
}

format_time() {
  local seconds=$1
  if ((seconds >= 60)); then
    printf '%dm%02ds' $((seconds / 60)) $((seconds % 60))
  else
    printf '%ds' "$seconds"
  fi
}

install_mode=install
selected=()
while (($#)); do
  case $1 in
    --no-install) install_mode=report ;;
    --skip-missing) install_mode=continue ;;
    --strict) strict=1 ;;
    --verbose | -v) verbose=1 ;;
    --list) list_stages; exit 0 ;;
    --help | -h) usage; exit 0 ;;
    -*) echo "unknown option $1" >&2; usage >&2; exit 1 ;;
    *) selected+=("$1") ;;
  esac
  shift
done

for name in "${selected[@]}"; do
  printf '%s\n' "${stages[@]}" | awk '{print $1}' | grep -qxF "$name" || {
    echo "no stage named $name; the stages are:" >&2
    list_stages >&2
    exit 1
  }
done

qelt_require_packages test "$install_mode"

qelt_install_viewer_packages

mkdir -p "$logs"
if ! qelt_find_symbolizer "$root/build/tools"; then
  echo "note: no llvm-symbolizer (Debian package llvm-14): sanitizer reports will show raw addresses" >&2
fi

exec 3>&1
passed=()
skipped=()
skipped_tests=()
failed=""
run_start=$SECONDS
for line in "${stages[@]}"; do
  read -r name function text <<<"$line"
  if ((${#selected[@]})) && ! printf '%s\n' "${selected[@]}" | grep -qxF "$name"; then
    continue
  fi
  log=$logs/$name.log
  stage_skip_note=$logs/$name.skip
  rm -f "$stage_skip_note"
  # On a terminal the line is rewritten with the result; in a file or a pipe
  # it stays, so a long stage shows what is running.
  if [[ -t 1 ]]; then
    printf '%-10s running (%s) ...\r' "$name" "$text"
  else
    printf '%-10s started  %6s  %s\n' "$name" "" "$text"
  fi
  start=$SECONDS
  set +e
  if ((verbose)); then
    (set -e; "$function") 2>&1 | tee "$log"
    rc=${PIPESTATUS[0]}
  else
    (set -e; "$function") >"$log" 2>&1
    rc=$?
  fi
  set -e
  took=$(format_time $((SECONDS - start)))
  [[ -t 1 ]] && printf '\033[K'
  if ((rc == 77)) && [[ -f $stage_skip_note ]]; then
    printf '%-10s skipped  %6s  %s\n' "$name" "" "$(cat "$stage_skip_note")"
    skipped+=("$name: $(cat "$stage_skip_note")")
    continue
  fi
  # ctest's list of tests that did not run, and the configure step's own
  # "skipped: <why>" of a part whose library was not found (not of one a stage
  # turned off on purpose: "skipped: QELT_BUILD_<ROOM> is OFF").
  while read -r test_name; do
    [[ -n $test_name ]] && skipped_tests+=("$name: $test_name")
  done < <(sed -n -e 's/^[[:space:]]*[0-9]* - \(.*\) (\(Skipped\|Disabled\))$/\1/p' \
    -e '/[Ss]kipped: QELT_BUILD_[A-Z]* is OFF/d' \
    -e 's/^-- \(.*[Ss]kipped: .*\)$/\1 (configure)/p' "$log" | sort -u)
  if ((rc != 0)); then
    printf '%-10s FAILED   %6s  %s\n' "$name" "$took" "$text"
    if [[ ${CI:-} == true ]]; then
      echo "---- $log"
      cat "$log"
    else
      echo "---- last lines of $log"
      tail -n 60 "$log"
    fi
    echo "----"
    failed=$name
    break
  fi
  printf '%-10s passed   %6s  %s\n' "$name" "$took" "$text"
  passed+=("$name")
done

echo
echo "summary: ${#passed[@]} stage(s) passed, ${#skipped[@]} skipped, $([[ -n $failed ]] && echo "1 failed ($failed)" || echo "none failed")," \
  "${#skipped_tests[@]} test(s) skipped, in $(format_time $((SECONDS - run_start)))"
for entry in "${skipped[@]}"; do echo "  skipped stage $entry"; done
for entry in "${skipped_tests[@]}"; do echo "  skipped test  $entry"; done
[[ -z $failed ]] || exit 1
if ((strict)) && ((${#skipped[@]} + ${#skipped_tests[@]} > 0)); then
  echo "strict mode (QELT_TEST_STRICT=1, set by CI): a skipped stage or test fails the run"
  exit 1
fi
if ((${#skipped[@]} + ${#skipped_tests[@]} > 0)); then
  echo "every stage that ran passed; the skips above did not run"
else
  echo "all stages passed"
fi
