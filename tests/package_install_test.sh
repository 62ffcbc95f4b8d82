#!/bin/sh
# Installs the Debian package as a user does and takes it out again: apt-get pulls in every
# dependency; /usr/bin/mistrel shows its window on $DISPLAY and ends with exit status 0 once the
# window is closed as a user closes it; the desktop entry's Exec line runs Mistrel in ~/Mistrel,
# with log.txt there and both of Mistrel's outputs appended to messages.txt; apt-get purge removes
# every file the package installed. Run it only inside a fresh Debian 12 root, as root (as
# scripts/check-fresh.sh does), with DISPLAY naming an X server.
# Arguments: the package, the window closer (tests/tools/close_window).
set -eu
deb=$1 closer=$2
fail() {
  echo "FAILED: $1"
  exit 1
}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

apt-get update -qq
DEBIAN_FRONTEND=noninteractive apt-get install -y -q "$deb" >"$scratch/apt.log" 2>&1 || { cat "$scratch/apt.log"; fail "apt-get install"; }
grep -E '^(Unpacking|Setting up) ' "$scratch/apt.log"
[ "$(dpkg-query -W -f='${Status}' mistrel)" = "install ok installed" ] || fail "mistrel is not installed"
[ "$(command -v mistrel)" = /usr/bin/mistrel ] || fail "the command mistrel is not /usr/bin/mistrel"
ldd /usr/bin/mistrel | grep 'not found' && fail "a library the program links is missing"
# The package's files and links, as they were before the purge.
dpkg-query -L mistrel | while read -r path; do [ -d "$path" ] || echo "$path"; done >"$scratch/installed"

# Starts a command in a folder, closes its window "Corvane" and expects exit status 0.
run_and_close() {  # folder, command...
  folder=$1
  shift
  (cd "$folder" && exec "$@") &
  program=$!
  "$closer" "$DISPLAY" Corvane 60 || { kill "$program"; fail "$* showed no window \"Corvane\" within 60 s"; }
  status=0
  wait "$program" || status=$?
  [ "$status" -eq 0 ] || fail "$* ended with exit status $status once its window was closed"
}
mkdir "$scratch/run"
run_and_close "$scratch/run" /usr/bin/mistrel
[ -f "$scratch/run/log.txt" ] || fail "/usr/bin/mistrel made no log.txt in its folder"

# The menu's way: the entry's Exec line, from the home folder.
command=$(sed -n 's/^Exec=//p' /usr/share/applications/org.mistrel.Mistrel.desktop)
home=$scratch/home
mkdir "$home"
HOME=$home run_and_close "$home" $command
[ -f "$home/Mistrel/log.txt" ] || fail "no ~/Mistrel/log.txt"
[ -f "$home/Mistrel/messages.txt" ] || fail "no ~/Mistrel/messages.txt"
[ ! -e "$home/log.txt" ] || fail "log.txt made in the home folder"
# Without a display Mistrel says why on standard error, which is appended as well.
status=0
HOME=$home DISPLAY= $command || status=$?
[ "$status" -eq 1 ] || fail "without a display the launcher ended with status $status, not Mistrel's 1"
grep -q "cannot open an X display" "$home/Mistrel/messages.txt" || fail "Mistrel's standard error is not in messages.txt"

DEBIAN_FRONTEND=noninteractive apt-get purge -y -q mistrel >"$scratch/apt.log" 2>&1 || { cat "$scratch/apt.log"; fail "apt-get purge"; }
while read -r path; do
  if [ -e "$path" ] || [ -L "$path" ]; then fail "left after the purge: $path"; fi
done <"$scratch/installed"
[ ! -e /usr/share/doc/mistrel ] || fail "left after the purge: /usr/share/doc/mistrel"
echo "installed with every dependency, run from the command and the menu, and purged: $(wc -l <"$scratch/installed") files"
