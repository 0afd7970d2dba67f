#!/usr/bin/env bash
# Tries the two quick-start commands the way a newcomer meets them: in a fresh
# Debian 12 root made with debootstrap that has only git, build-essential and
# cmake, with this checkout cloned into it and nothing beside it (the clone
# carries its sample files in data/). Not part of CI: it needs root, the network and a few GB.
#
#   1. as an ordinary user, scripts/demo.sh and scripts/test.sh each print one
#      `apt-get install` line and exit 2 before building anything;
#   2. as root with --no-install, the same;
#   3. as root with the npm registry out of reach, scripts/demo.sh installs
#      the Debian packages it needs and finishes without the page, saying so
#      in one line; then, with the registry, it runs again and writes the page;
#   4. as root, scripts/test.sh installs the rest and passes (left out with --quick);
#   5. as the ordinary user again, with everything installed, .ci/run passes
#      (left out with --quick).
#
# Usage: scripts/check-fresh-debian.sh [--quick] [--keep] [ROOT-DIRECTORY]
#   (QELT_JOBS=<n> is passed on to the test command inside)
#   --quick  stop after step 3
#   --keep   leave the Debian root in place (default /var/tmp/qelt-fresh-debian)
#   --reuse  take the root a --keep run left, with a new clone, from step 3 on
# Exit codes: 0 every step behaved, 1 a step did not, 2 cannot run here.
set -euo pipefail
cd "$(dirname "$0")/.."
checkout=$PWD

quick=0
keep=0
reuse=0
target=/var/tmp/qelt-fresh-debian
for argument in "$@"; do
  case $argument in
    --quick) quick=1 ;;
    --keep) keep=1 ;;
    --reuse) reuse=1 ;;
    --help | -h) sed -n '/^# Usage:/,/^# Exit codes:/s/^# \{0,1\}//p' "$0"; exit 0 ;;
    -*) echo "unknown option $argument" >&2; exit 1 ;;
    *) target=$argument ;;
  esac
done

[[ $(id -u) == 0 ]] || { echo "run as root: debootstrap and chroot need it" >&2; exit 2; }
if ! command -v debootstrap >/dev/null 2>&1; then
  echo "installing debootstrap"
  apt-get install -y -q --no-install-recommends debootstrap >/dev/null
fi

user=newcomer
home=/home/$user
work=$home/work
logs=$(mktemp -d)
mounted=()

cleanup() {
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
    umount -l "${mounted[$i]}" 2>/dev/null || true
  done
  if ((keep)); then
    echo "the Debian root stays in $target"
  else
    rm -rf --one-file-system "$target"
  fi
}
trap cleanup EXIT

mount_system() {
  local point
  for point in proc sys dev dev/pts dev/shm; do
    mkdir -p "$target/$point"
    mount --bind "/$point" "$target/$point"
    mounted+=("$target/$point")
  done
}

make_root() {
  [[ ! -e $target ]] || { echo "$target exists; remove it, name another directory or --reuse it" >&2; exit 2; }
  echo "== debootstrap bookworm into $target (git, build-essential, cmake)"
  debootstrap --variant=minbase --include=git,build-essential,cmake bookworm "$target" \
    http://deb.debian.org/debian >"$logs/debootstrap.log" 2>&1 || {
    tail -n 20 "$logs/debootstrap.log" >&2
    exit 2
  }
  cat >"$target/etc/apt/sources.list" <<'EOF'
deb http://deb.debian.org/debian bookworm main
deb http://deb.debian.org/debian bookworm-updates main
deb http://deb.debian.org/debian-security bookworm-security main
EOF
  cp /etc/resolv.conf "$target/etc/resolv.conf"
  chroot "$target" useradd --create-home --shell /bin/bash "$user"
}

# Behind a TLS-inspecting proxy the host names its certificate in
# NODE_EXTRA_CA_CERTS; npm inside the root needs it just the same.
carry_node_ca() {
  node_ca=""
  if [[ -n ${NODE_EXTRA_CA_CERTS:-} && -f $NODE_EXTRA_CA_CERTS ]]; then
    mkdir -p "$target/etc/ssl"
    cp "$NODE_EXTRA_CA_CERTS" "$target/etc/ssl/host-extra-ca.pem"
    node_ca=/etc/ssl/host-extra-ca.pem
  fi
}

copy_checkout() {
  echo "== clone $(git -C "$checkout" rev-parse --short HEAD) into $work/main, nothing beside it"
  rm -rf "${target:?}$work"
  mkdir -p "$target$work"
  git clone -q "$checkout" "$target$work/main"
  git -C "$target$work/main" checkout -q "$(git -C "$checkout" rev-parse HEAD)"
  chroot "$target" chown -R "$user:$user" "$work"
}

# in_root <as> <command...>: runs a shell command in the checkout inside the root.
in_root() {
  local as=$1
  shift
  local -a userspec_args=()
  [[ $as == root ]] || userspec_args=(--userspec="$as:$as")
  chroot "${userspec_args[@]}" "$target" /usr/bin/env -i HOME="$([[ $as == root ]] && echo /root || echo "$home")" \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 ${QELT_JOBS:+QELT_JOBS=$QELT_JOBS} ${node_ca:+NODE_EXTRA_CA_CERTS=$node_ca} \
    /bin/bash -c "cd $work/main && $*"
}

failures=0
report() {
  if [[ $1 == ok ]]; then echo "   ok: $2"; else echo "   FAILED: $2"; failures=$((failures + 1)); fi
}

# Expects exit 2, exactly one apt-get install line, and no build folder.
expect_install_line() {
  local as=$1 command=$2 name
  name=$(echo "$as-$command" | tr ' /' '__')
  local rc=0 built=absent
  [[ -e $target$work/main/build ]] && built=there
  in_root "$as" "$command" >"$logs/$name.log" 2>&1 || rc=$?
  [[ $built == absent && -e $target$work/main/build ]] && built=made
  local lines
  lines=$(grep -c 'apt-get install' "$logs/$name.log" || true)
  if ((rc == 2)) && ((lines == 1)) && [[ $built != made ]]; then
    report ok "$command as $as: exit 2, one install line, nothing built"
    grep 'apt-get install' "$logs/$name.log" | sed 's/^/        /'
  else
    report failed "$command as $as: exit $rc, $lines install line(s), build folder $built"
    sed 's/^/        /' "$logs/$name.log" | tail -n 20
  fi
}

expect_success() {
  local as=$1 command=$2 name start=$SECONDS
  name=$(echo "$as-$command" | tr ' /' '__')
  local rc=0
  in_root "$as" "$command" >"$logs/$name.log" 2>&1 || rc=$?
  if ((rc == 0)); then
    report ok "$command as $as: passed in $((SECONDS - start)) s"
    grep -E '^installing|^summary|passed|skipped' "$logs/$name.log" | sed 's/^/        /' | tail -n 15 || true
  else
    report failed "$command as $as: exit $rc after $((SECONDS - start)) s; the end of its output:"
    sed 's/^/        /' "$logs/$name.log" | tail -n 40
  fi
}

# Expects exit 0, one line saying the page was left out, and no page.
expect_without_page() {
  local as=$1 command=$2 name
  name=$(echo "$as-$command" | tr ' /=:' '____')
  local rc=0 lines page
  in_root "$as" "$command" >"$logs/$name.log" 2>&1 || rc=$?
  lines=$(grep -c '^the viewer page is left out' "$logs/$name.log" || true)
  page=$(find "$target$work/main/build/demo/output" -maxdepth 1 -name '*.html' 2>/dev/null | wc -l)
  if ((rc == 0)) && ((lines == 1)) && ((page == 0)); then
    report ok "$command as $as: exit 0, the page left out in one line"
    grep '^the viewer page is left out' "$logs/$name.log" | sed 's/^/        /'
  else
    report failed "$command as $as: exit $rc, $lines line(s) on the page, $page page(s)"
    sed 's/^/        /' "$logs/$name.log" | tail -n 20
  fi
}

if ((reuse)); then
  [[ -d $target/etc/apt ]] || { echo "no Debian root in $target to reuse" >&2; exit 2; }
else
  make_root
fi
mount_system
carry_node_ca
copy_checkout

((reuse)) || {
  echo "== 1. as $user: the install line, nothing built"
  expect_install_line "$user" scripts/test.sh
  expect_install_line "$user" scripts/demo.sh
  echo "== 2. as root with --no-install: the same"
  expect_install_line root "scripts/test.sh --no-install"
  expect_install_line root "scripts/demo.sh --no-install"
}
echo "== 3. as root: the demo installs what it needs and runs, first without the npm registry"
expect_without_page root "npm_config_registry=http://127.0.0.1:9 scripts/demo.sh"
expect_success root scripts/demo.sh
if ((!quick)); then
  echo "== 4. as root: the test command installs the rest and passes"
  expect_success root scripts/test.sh
  echo "== 5. as $user, everything installed: .ci/run"
  in_root root "chown -R $user:$user $work"
  # Inside a chroot the kernel refuses new user namespaces, which chromium's
  # sandbox uses when it does not run as root; a real machine has them. The
  # setuid sandbox stands in for them here.
  in_root root "apt-get install -y -q --no-install-recommends chromium-sandbox >/dev/null 2>&1"
  expect_success "$user" "CI=true bash .ci/run"
fi
echo "(whole outputs in $logs)"
if ((failures)); then
  echo "$failures step(s) did not behave"
  exit 1
fi
echo "every step behaved"
