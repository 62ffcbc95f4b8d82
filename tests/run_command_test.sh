#!/bin/sh
# The run command, scripts/run.sh, in each kind of session: it starts Mistrel where
# WAYLAND_DISPLAY or DISPLAY is set (a Wayland session without XWayland too) and, where neither
# is, says what is missing before it installs or builds anything. The script runs from a copy of
# the tree's scripts folder beside stand-ins for what it calls (the package installer, cmake and
# the built program, each noting its call), so that it neither installs packages nor builds into
# the tree's own build folder.
# Argument: the source tree.
set -eu
source_tree=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() {
  echo "FAILED: $1"
  exit 1
}

mkdir -p "$scratch/root/scripts" "$scratch/root/build" "$scratch/bin"
cp "$source_tree/scripts/run.sh" "$scratch/root/scripts/"
calls=$scratch/calls
stand_in() {
  printf '#!/bin/sh\necho "%s $*" >>%s\n' "$2" "$calls" >"$1"
  chmod +x "$1"
}
stand_in "$scratch/root/scripts/install-deps.sh" install-deps
stand_in "$scratch/bin/cmake" cmake
printf '#!/bin/sh\necho "mistrel WAYLAND_DISPLAY=${WAYLAND_DISPLAY:-} DISPLAY=${DISPLAY:-}" >>%s\n' "$calls" >"$scratch/root/build/mistrel"
chmod +x "$scratch/root/build/mistrel"

# Arguments: the case's name, WAYLAND_DISPLAY and DISPLAY (empty: unset), what is expected:
# "started" or "refused".
check() {
  : >"$calls"
  status=0
  (cd "$scratch" && env -u WAYLAND_DISPLAY -u DISPLAY ${2:+WAYLAND_DISPLAY=$2} ${3:+DISPLAY=$3} PATH="$scratch/bin:$PATH" \
    "$scratch/root/scripts/run.sh" 2>"$scratch/stderr" >/dev/null) || status=$?
  case $4 in
  started)
    [ "$status" -eq 0 ] || fail "$1: exit status $status: $(cat "$scratch/stderr")"
    [ "$(head -n 1 "$calls")" = "install-deps " ] || fail "$1: the packages the build needs are not installed first"
    grep -q "^cmake --build .* --target Mistrel" "$calls" || fail "$1: Mistrel is not built"
    [ "$(tail -n 1 "$calls")" = "mistrel WAYLAND_DISPLAY=$2 DISPLAY=$3" ] ||
      fail "$1: Mistrel is not started last, on the session's displays: $(cat "$calls")"
    ;;
  refused)
    [ "$status" -eq 1 ] || fail "$1: exit status $status, not 1"
    [ ! -s "$calls" ] || fail "$1: it went on before saying what is missing: $(cat "$calls")"
    grep -q "neither WAYLAND_DISPLAY nor DISPLAY is set" "$scratch/stderr" ||
      fail "$1: it does not say what is missing: $(cat "$scratch/stderr")"
    ;;
  esac
  echo "$1: $4"
}

check "a Wayland session without XWayland" wayland-1 "" started
check "an X11 session" "" :5 started
check "a Wayland session with XWayland" wayland-1 :5 started
check "no session" "" "" refused
