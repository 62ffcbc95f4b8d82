#!/bin/sh
# Installs Mistrel into a scratch root and checks what lands there: program, launcher, icon, udev
# rule and a desktop entry that desktop-file-validate accepts; then starts the launcher as the menu
# would, with no display, and checks that it works in ~/Mistrel and appends to messages.txt.
# Arguments: the build directory, the install prefix, the udev rules directory.
set -eu
build=$1 prefix=$2 rules=$3
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
image=$scratch/image

DESTDIR=$image cmake --install "$build" >/dev/null
for file in "$prefix/bin/Mistrel" "$prefix/bin/mistrel-launcher"; do
  [ -x "$image$file" ] || { echo "not installed or not executable: $file"; exit 1; }
done
for file in "$prefix/share/icons/hicolor/32x32/apps/mistrel.xpm" "$rules/70-mistrel-mice.rules"; do
  [ -f "$image$file" ] || { echo "not installed: $file"; exit 1; }
done
entry=$image$prefix/share/applications/mistrel.desktop
desktop-file-validate "$entry"
grep -qx "Exec=$prefix/bin/mistrel-launcher" "$entry" || { echo "the entry does not run the launcher"; exit 1; }

home=$scratch/home
mkdir "$home"
HOME=$home DISPLAY= "$image$prefix/bin/mistrel-launcher" 2>/dev/null && { echo "Mistrel started without a display"; exit 1; }
[ -f "$home/Mistrel/messages.txt" ] || { echo "no ~/Mistrel/messages.txt"; exit 1; }
echo "an earlier line" >"$home/Mistrel/messages.txt"
HOME=$home DISPLAY= "$image$prefix/bin/mistrel-launcher" 2>/dev/null || true
[ "$(head -n 1 "$home/Mistrel/messages.txt")" = "an earlier line" ] || { echo "messages.txt was emptied"; exit 1; }
[ ! -e "$home/log.txt" ] || { echo "log.txt made in the home folder"; exit 1; }
echo "installed and started as a desktop would"
