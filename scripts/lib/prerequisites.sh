# Sourced by scripts/test.sh and scripts/demo.sh: checks, before anything is
# built, that every Debian package the command needs is there (the list is
# scripts/packages.txt). When some are missing and we run as root on a machine
# with apt, it installs them and says which; otherwise it prints one
# `apt-get install` line naming all of them and exits 2.
#
#   qelt_require_packages <command> <mode>
#     <command>  demo or test: which lines of packages.txt apply
#     <mode>     install   install what is missing when root with apt
#                report    never install (a root run with --no-install)
#                continue  report what is missing and go on (stages that need
#                          it are then skipped and named in the summary)

qelt_packages_file=${qelt_packages_file:-scripts/packages.txt}

# Prints "<package> <command-to-look-for or -> <description>" for every line of
# packages.txt that applies to <command>. Lines without for= apply to the test
# command only.
qelt_package_lines() {
  local command=$1
  sed -e 's/#.*//' -e '/^[[:space:]]*$/d' "$qelt_packages_file" | awk -v want="$command" '
    {
      package = $1; users = "test"; probe = "-"; text = ""
      for (i = 2; i <= NF; i++) {
        if ($i ~ /^for=/) users = substr($i, 5)
        else if ($i ~ /^cmd=/) probe = substr($i, 5)
        else text = text (text == "" ? "" : " ") $i
      }
      if (("," users ",") !~ ("," want ",")) next
      if (package in seen) { if (probe != "-") probes[package] = probe; next }
      seen[package] = 1; order[++n] = package; probes[package] = probe; texts[package] = text
    }
    END { for (i = 1; i <= n; i++) print order[i], probes[order[i]], texts[order[i]] }'
}

# A package counts as present when dpkg has it installed or, for a line with
# cmd=, when that command is on PATH (node and npm may come from a package of
# another name, e.g. one nodejs package that carries npm too).
qelt_package_present() {
  local package=$1 probe=$2
  if [[ $probe != - ]] && command -v "$probe" >/dev/null 2>&1; then
    return 0
  fi
  if command -v dpkg-query >/dev/null 2>&1; then
    [[ $(dpkg-query -W -f='${Status}' "$package" 2>/dev/null) == "install ok installed" ]]
    return
  fi
  # Without dpkg only a command can be checked; a library is assumed present and
  # the configure step of the room that needs it says otherwise.
  [[ $probe == - ]]
}

# Sets qelt_missing (package names) and qelt_missing_why (one line each).
qelt_find_missing() {
  local command=$1 package probe text
  qelt_missing=()
  qelt_missing_why=()
  while read -r package probe text; do
    if ! qelt_package_present "$package" "$probe"; then
      qelt_missing+=("$package")
      qelt_missing_why+=("$(printf '  %-32s %s' "$package" "$text")")
    fi
  done < <(qelt_package_lines "$command")
}

qelt_install_packages() {
  echo "installing the missing Debian packages: ${qelt_missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  local log
  log=$(mktemp)
  if ! { apt-get update -q && apt-get install -y -q --no-install-recommends "${qelt_missing[@]}"; } >"$log" 2>&1; then
    tail -n 30 "$log" >&2
    rm -f "$log"
    echo "error: apt-get could not install: ${qelt_missing[*]}" >&2
    exit 2
  fi
  rm -f "$log"
}

qelt_require_packages() {
  local command=$1 mode=$2
  qelt_find_missing "$command"
  ((${#qelt_missing[@]} == 0)) && return 0

  if [[ $mode == install && $(id -u) == 0 ]] && command -v apt-get >/dev/null 2>&1; then
    qelt_install_packages
    qelt_find_missing "$command"
    ((${#qelt_missing[@]} == 0)) && return 0
    echo "error: still missing after apt-get install: ${qelt_missing[*]}" >&2
    exit 2
  fi

  local install="apt-get install --no-install-recommends ${qelt_missing[*]}" how
  if [[ $(id -u) == 0 ]]; then
    how="Install them all with (or run scripts/$command.sh without --no-install, which installs them):"
  elif command -v sudo >/dev/null 2>&1; then
    how="Install them all as root (a run of scripts/$command.sh as root installs them itself):"
    install="sudo $install"
  else
    how="Install them all as root, e.g. after su (a run of scripts/$command.sh as root installs them itself):"
  fi
  {
    echo "scripts/$command.sh needs these Debian packages, which are not installed:"
    printf '%s\n' "${qelt_missing_why[@]}"
    echo "$how"
    echo "  $install"
  } >&2
  if [[ $mode == continue ]]; then
    echo "continuing without them (--skip-missing): the stages that need them are skipped" >&2
    return 0
  fi
  exit 2
}

# Puts llvm-symbolizer on PATH under the name the sanitizer runtimes look for
# (Debian installs it as llvm-symbolizer-14), so their reports name functions
# and lines instead of raw addresses. Returns 1 when there is none.
qelt_find_symbolizer() {
  local tools=$1 found=""
  for candidate in llvm-symbolizer-14 llvm-symbolizer /usr/lib/llvm-14/bin/llvm-symbolizer; do
    if found=$(command -v "$candidate" 2>/dev/null); then
      break
    fi
  done
  [[ -n $found ]] || return 1
  mkdir -p "$tools"
  ln -sf "$found" "$tools/llvm-symbolizer"
  export PATH="$tools:$PATH"
  export ASAN_SYMBOLIZER_PATH="$found"
}

# Installs the npm packages of viewer/ (the page's bundler and three.js, and
# the browser tests' driver) from its lock file when they are missing or the
# lock file changed since the last install.
#   qelt_install_viewer_packages [or-skip]
# By default a failing npm ci fails the caller. With or-skip (the demo), a
# failure (offline, a proxy, a certificate) is one line on stderr that says
# the page is left out and what to run later; npm's own output goes to
# build/logs/npm-ci.log, whatever npm ci left half installed is removed (so
# the build sees no packages rather than broken ones), and the function
# returns 1.
qelt_install_viewer_packages() {
  local mode=${1:-fail}
  [[ -f viewer/package-lock.json ]] || return 0
  command -v npm >/dev/null 2>&1 || return 0
  local stamp=viewer/node_modules/.qelt-lock-hash hash
  hash=$(sha256sum viewer/package-lock.json | cut -d' ' -f1)
  [[ -f $stamp && $(cat "$stamp") == "$hash" ]] && return 0
  echo "installing the viewer's npm packages (npm ci in viewer/)"
  if [[ $mode != or-skip ]]; then
    npm ci --prefix viewer --no-audit --no-fund --loglevel=error
    echo "$hash" >"$stamp"
    return 0
  fi
  local log=build/logs/npm-ci.log
  mkdir -p "${log%/*}"
  if npm ci --prefix viewer --no-audit --no-fund --loglevel=error >"$log" 2>&1; then
    echo "$hash" >"$stamp"
    return 0
  fi
  rm -rf viewer/node_modules
  echo "the viewer page is left out: npm ci could not install the viewer's packages (see $log);" \
    "once the npm registry can be reached, run: npm ci --prefix viewer, then this command again" >&2
  return 1
}
