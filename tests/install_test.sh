#!/bin/sh
# Installs Mistrel into a scratch root and checks what lands there: program, launcher, icons, udev
# rule, AppStream metadata, manual page, licence and a desktop entry that desktop-file-validate
# accepts; then starts the launcher as the menu
# would, with no display, and checks that it works in ~/Mistrel and appends both of Mistrel's
# outputs to messages.txt, also when it is started by a relative path.
# Arguments: the build directory, the install prefix, the udev rules directory.
set -eu
build=$1 prefix=$2 rules=$3
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
image=$scratch/image
fail() {
  echo "$1"
  exit 1
}

DESTDIR=$image cmake --install "$build" >/dev/null
for file in "$prefix/bin/mistrel" "$prefix/bin/mistrel-launcher"; do
  [ -x "$image$file" ] || fail "not installed or not executable: $file"
done
for file in "$prefix/share/icons/hicolor/32x32/apps/org.mistrel.Mistrel.png" "$rules/70-mistrel-mice.rules" \
  "$prefix/share/metainfo/org.mistrel.Mistrel.metainfo.xml" "$prefix/share/man/man1/mistrel.1.gz" \
  "$prefix/share/doc/mistrel/copyright"; do
  [ -f "$image$file" ] || fail "not installed: $file"
done
entry=$image$prefix/share/applications/org.mistrel.Mistrel.desktop
desktop-file-validate "$entry"
grep -qx "Exec=$prefix/bin/mistrel-launcher" "$entry" || fail "the entry does not run the launcher"

# Without a display Mistrel ends with status 1 and says why on standard error.
home=$scratch/home
messages=$home/Mistrel/messages.txt
mkdir "$home"
mkdir "$home/Mistrel"
echo "an earlier line" >"$messages"
launch() {  # how the launcher is started: the folder to start it from, the path to start it by
  status=0
  (cd "$1" && HOME=$home DISPLAY= "$2") || status=$?
  [ "$status" -eq 1 ] || fail "the launcher started by $2 ended with status $status, not Mistrel's 1"
}
launch "$scratch" "$image$prefix/bin/mistrel-launcher"
launch "$image$prefix/bin" ./mistrel-launcher
launch "$image$prefix" bin/mistrel-launcher
[ "$(head -n 1 "$messages")" = "an earlier line" ] || fail "messages.txt was emptied"
complaints=$(grep -c "cannot open an X display" "$messages" || true)
[ "$complaints" -eq 3 ] || fail "messages.txt holds $complaints of the 3 lines Mistrel wrote to standard error"
[ ! -e "$home/log.txt" ] || fail "log.txt made in the home folder"
echo "installed and started as a desktop would"
