#!/usr/bin/env bash
# Proves that a new user's machine can build, run and test what is committed: in a minimal
# Debian 12 root (debootstrap, variant minbase, from this machine's own apt sources) holding
# the committed tree, as root, it runs the README's run command on an Xvfb started out here and
# closes the window as a user does (exit status 0 expected), then the README's test command,
# then the install recipe; then, in a second root unpacked from the same base, the Debian package
# the test command made: installed, run and purged, and its udev rule on mock devices. Prints how long each step took; a failing step is named with its
# command and its last lines. The root is removed on every ending, SIGTERM and SIGINT included;
# the base it is unpacked from is kept in /tmp for the next run on this machine.
set -euo pipefail
project=$(cd "$(dirname "$0")/.." && pwd)
base=/tmp/mistrel-fresh-base-bookworm.tar
started_all=$SECONDS

"$project/scripts/install-deps.sh" fresh

work=$(mktemp -d /tmp/mistrel-fresh.XXXXXX)
root=$work/root
second=$work/second
xvfb=

# The mount points under the root, deepest first.
mounts_under() {
  awk -v root="$1" '$5 == root || index($5, root "/") == 1 { print $5 }' /proc/self/mountinfo | sort -r
}

# Ends whatever still runs inside the roots (an Xvfb or a wineserver left by a test), unmounts what
# was mounted there and removes them, only within its own file system and only once nothing is
# mounted under it: a bind mount there would let the removal reach the machine's own files.
cleanup() {
  local status=$? pid mount
  trap - EXIT TERM INT
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
  for pid in $(ls /proc | grep -E '^[0-9]+$'); do
    case "$(readlink "/proc/$pid/root" 2>/dev/null)" in
      "$root" | "$second") kill -9 "$pid" 2>/dev/null || true ;;
    esac
  done
  for mount in $(mounts_under "$work"); do
    umount "$mount" 2>/dev/null || umount -l "$mount" || true
  done
  if [ -n "$(mounts_under "$work")" ]; then
    echo "check-fresh: still mounted under $work, left in place: $(mounts_under "$work" | tr '\n' ' ')" >&2
    exit 1
  fi
  rm -rf --one-file-system "$work"
  exit "$status"
}
trap cleanup EXIT
trap 'exit 143' TERM
trap 'exit 130' INT

# Runs a step with its output in a file of its own; on failure names it, shows its last lines and
# fails. The time of each step is printed. Steps run in the background, so that a signal ends the
# check at once rather than after the step.
step() {
  local name=$1 started=$SECONDS status=0
  shift
  echo "== $name"
  "$@" >"$work/step.log" 2>&1 &
  wait $! || status=$?
  if [ $status -ne 0 ]; then
    echo "FAILED: $name (exit status $status, after $((SECONDS - started)) s): $*" >&2
    tail -n 40 "$work/step.log" >&2
    exit 1
  fi
  echo "   $name: $((SECONDS - started)) s"
}

# The same, its output shown as it comes (the test run's).
step_shown() {
  local name=$1 started=$SECONDS status=0
  shift
  echo "== $name"
  { "$@" 2>&1 | tee "$work/step.log"; } &
  wait $! || status=$?
  if [ $status -ne 0 ]; then
    echo "FAILED: $name (exit status $status, after $((SECONDS - started)) s): $*" >&2
    exit 1
  fi
  echo "   $name: $((SECONDS - started)) s"
}

# The machine's apt sources: every entry, as this machine has them.
sources_files() {
  ls /etc/apt/sources.list.d/*.sources /etc/apt/sources.list 2>/dev/null || true
}

# The mirror of Debian 12 itself (not its security archive), from those sources.
bookworm_mirror() {
  local file
  for file in $(sources_files); do
    case $file in
      *.sources)
        awk 'BEGIN { RS = ""; FS = "\n" }
             /(^|\n)Suites:[^\n]*[ \t]bookworm([ \t]|\n|$)/ {
               for (i = 1; i <= NF; i++) if ($i ~ /^URIs:/) { split($i, uri, /[ \t]+/); print uri[2]; exit }
             }' "$file" ;;
      *) awk '$1 == "deb" && $3 == "bookworm" { print $2; exit }' "$file" ;;
    esac
  done | head -n 1
}

make_base() {
  local mirror scratch
  mirror=$(bookworm_mirror)
  [ -n "$mirror" ] || { echo "no Debian 12 (bookworm) entry in this machine's apt sources"; return 1; }
  scratch=$work/base
  debootstrap --variant=minbase bookworm "$scratch" "$mirror"
  tar --numeric-owner -C "$scratch" -cf "$base.part" .
  mv "$base.part" "$base"
  rm -rf --one-file-system "$scratch"
}

# A root unpacked from the base, with this machine's apt sources and name service.
unpack_root() {
  local root=$1
  mkdir "$root"
  tar --numeric-owner -C "$root" -xf "$base"
  rm -f "$root/etc/apt/sources.list"
  local file
  for file in $(sources_files); do cp "$file" "$root/etc/apt/${file#/etc/apt/}"; done
  # How this machine's apt reaches its mirror (an archive snapshot's Release files are past their
  # validity, for one): its own settings, not the packages'.
  for file in /etc/apt/apt.conf.d/*; do
    dpkg -S "$file" >/dev/null 2>&1 || cp "$file" "$root/etc/apt/apt.conf.d/"
  done
  # debootstrap leaves /etc/hosts out, so that "localhost" would not resolve there.
  cp /etc/resolv.conf /etc/hosts "$root/etc/"
}

# The root of the README's commands: the committed tree in a root of its own.
make_root() {
  unpack_root "$root"
  mkdir "$root/root/mistrel"
  git -C "$project" archive HEAD | tar -C "$root/root/mistrel" -x
}

# As little of the machine as the tools need: /proc, /sys read-only, and a /dev of the root's
# own with a few nodes and a private devpts, so that nothing run inside can make or reach the
# machine's devices.
mount_root() {
  local root=$1
  mount -t proc proc "$root/proc"
  mount -t sysfs -o ro,nosuid,nodev,noexec sysfs "$root/sys"
  mount -t tmpfs -o mode=755,nosuid dev "$root/dev"
  local node
  for node in "null 1 3" "zero 1 5" "full 1 7" "random 1 8" "urandom 1 9" "tty 5 0"; do
    set -- $node
    mknod -m 666 "$root/dev/$1" c "$2" "$3"
  done
  mkdir "$root/dev/pts" "$root/dev/shm"
  mount -t devpts -o newinstance,ptmxmode=0666,mode=620 devpts "$root/dev/pts"
  touch "$root/dev/ptmx"
  mount --bind "$root/dev/pts/ptmx" "$root/dev/ptmx"
  mount -t tmpfs -o mode=1777,nosuid,nodev shm "$root/dev/shm"
  ln -s /proc/self/fd "$root/dev/fd"
  ln -s /proc/self/fd/0 "$root/dev/stdin"
  ln -s /proc/self/fd/1 "$root/dev/stdout"
  ln -s /proc/self/fd/2 "$root/dev/stderr"
}

# A command in the root, in the tree, as root with a clean environment.
in_root() {
  chroot "$root" /usr/bin/env -i HOME=/root PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    LANG=C.UTF-8 TERM=dumb ${DISPLAY:+DISPLAY=$DISPLAY} /bin/bash -c "cd /root/mistrel && $1"
}

# The README's two set-up commands, in their order: the run command, then the test command.
readme_commands() {
  awk '/^## Set-up on a fresh Debian 12 machine/ { inside = 1; next }
       inside && /^## / { exit }
       inside && /^    [^ ]/ { sub(/^    /, ""); print }' "$project/README.md"
}

# The window closer, built out here from the tests' X client.
build_closer() {
  g++ -std=c++20 -O1 -I"$project/tests/support" -o "$work/close_window" \
    "$project/tests/tools/close_window.cpp" "$project/tests/support/x_client.cpp" -lX11
}

start_xvfb() {
  Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 1280x1024x24 3>"$work/display" 2>"$work/xvfb.log" &
  xvfb=$!
  local _
  for _ in $(seq 300); do
    [ -s "$work/display" ] && break
    sleep 0.1
  done
  [ -s "$work/display" ] || { cat "$work/xvfb.log"; return 1; }
  DISPLAY=:$(head -n 1 "$work/display")
  export DISPLAY
}

# The run command builds Mistrel (installing what the build needs first) and starts it; it is
# closed as a user does, and must end with exit status 0.
run_and_close() {
  in_root "$run_command" &
  local program=$!
  "$work/close_window" "$DISPLAY" Corvane 1800 &
  local closer=$! status=0
  wait -n "$program" "$closer" || true
  if kill -0 "$closer" 2>/dev/null; then
    kill "$closer"
    wait "$program" || status=$?
    echo "the run command ended with exit status $status before its window was closed"
    return 1
  fi
  if ! wait "$closer"; then
    kill "$program" 2>/dev/null || true
    return 1
  fi
  wait "$program" || status=$?
  echo "exit status $status once the window was closed"
  [ $status -eq 0 ]
}

# The install recipe: building the program alone and installing it; the udev commands need a
# running udevd, which a root without one cannot have.
install_recipe() {
  in_root "cmake -S . -B build-install -DBUILD_TESTING=OFF >/dev/null && cmake --build build-install -j\$(nproc) >/dev/null && cmake --install build-install"
  local manifest=$root/root/mistrel/build-install/install_manifest.txt file
  for file in /usr/local/bin/mistrel-launcher /usr/local/share/applications/org.mistrel.Mistrel.desktop /usr/lib/udev/rules.d/70-mistrel-mice.rules; do
    grep -qx "$file" "$manifest" && [ -f "$root$file" ] || { echo "not installed: $file"; return 1; }
  done
  grep -qE '^/usr/local/bin/[Mm]istrel$' "$manifest" || { echo "the program is not installed in /usr/local/bin"; return 1; }
  echo "SKIPPED: udevadm control --reload and udevadm trigger: no udevd runs in the root"
}

# The second root: the Debian package that the test command made in the first, with its tests
# and the window closer.
make_second_root() {
  unpack_root "$second"
  mkdir "$second/root/package"
  cp "$root"/root/mistrel/build-package/mistrel_*_amd64.deb "$project/tests/package_install_test.sh" \
    "$project/tests/udev_rule_test.sh" "$work/close_window" "$second/root/package/"
}

# A command in the second root, in the package's folder, as root with a clean environment.
in_second_root() {
  chroot "$second" /usr/bin/env -i HOME=/root PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    LANG=C.UTF-8 DISPLAY="$DISPLAY" /bin/sh -c "cd /root/package && $1"
}

mapfile -t commands < <(readme_commands)
[ ${#commands[@]} -eq 2 ] || { echo "check-fresh: the README's set-up section has ${#commands[@]} commands, not 2" >&2; exit 1; }
run_command=${commands[0]} test_command=${commands[1]}
echo "The README's run command: $run_command"
echo "The README's test command: $test_command"

[ -f "$base" ] || step "minimal Debian 12 base (debootstrap)" make_base
step "fresh root with the committed tree" make_root
step "mounts" mount_root "$root"
step "window closer" build_closer
start_xvfb >"$work/step.log" 2>&1 || { echo "FAILED: Xvfb did not start" >&2; cat "$work/step.log" >&2; exit 1; }
step "run command, window closed (exit status 0)" run_and_close
step_shown "test command" in_root "$test_command"
step "install recipe" install_recipe
step "second root from the same base, with the package" make_second_root
step "mounts of the second root" mount_root "$second"
step "package installed, run and purged" in_second_root "./package_install_test.sh ./mistrel_*_amd64.deb ./close_window"
step "udev rule on mock devices" in_second_root "apt-get install -y -qq ./mistrel_*_amd64.deb && ./udev_rule_test.sh"
echo "check-fresh: passed in $((SECONDS - started_all)) s"
