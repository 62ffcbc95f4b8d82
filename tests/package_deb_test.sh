#!/bin/sh
# Checks the Debian package scripts/package.sh made: its control fields, the exact list of what it
# installs with root ownership and the usual modes, a stripped program, a desktop entry and
# AppStream metadata that their validators accept, a changelog of this version and lintian without
# an error or a warning. Arguments: the package, the version, the source tree.
set -eu
deb=$1 version=$2 source=$3
fail() {
  echo "FAILED: $1"
  exit 1
}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

[ "$(basename "$deb")" = "mistrel_${version}_amd64.deb" ] || fail "the package is named $(basename "$deb")"
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = mistrel ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version), not $version"
[ "$(field Architecture)" = amd64 ] || fail "Architecture: $(field Architecture)"
field Maintainer | grep -q "^Mistrel developers <" || fail "Maintainer: $(field Maintainer)"
# What the program links, as dpkg-shlibdeps found it.
for library in libc6 libx11-6 libxi6 libxft2 libxpm4 libxcb-xinput0 libudev1 libevdev2 libwayland-client0 libwayland-cursor0 libdecor-0-0; do
  field Depends | grep -Eq "(^|, )$library( |,|$)" || fail "Depends lacks $library: $(field Depends)"
done
# What the Wayland window loads at run time, listed by hand: the window frame library's plugin,
# and a cursor theme (without one, libwayland-cursor's own arrow shows).
field Depends | grep -Fq "libdecor-0-plugin-1-cairo | libdecor-0-plugin-1" || fail "Depends lacks the frame plugin: $(field Depends)"
field Recommends | grep -Fq "adwaita-icon-theme | dmz-cursor-theme" || fail "Recommends: $(field Recommends)"
[ "$(field Description | sed -n '2,$p' | grep -c .)" -gt 0 ] || fail "no extended description"

# Every entry, with its mode, owner and (for a link) target; directories are all drwxr-xr-x.
dpkg-deb -c "$deb" | awk '{ $3 = $4 = $5 = ""; print }' | tr -s ' ' >"$scratch/entries"
grep -v '^drwxr-xr-x root/root ./' "$scratch/entries" | grep -v '/$' >"$scratch/files" || true
grep '/$' "$scratch/entries" | grep -v '^drwxr-xr-x root/root ' && fail "a directory with another mode or owner"
cat >"$scratch/expected" <<LIST
-rwxr-xr-x root/root ./usr/bin/mistrel
-rwxr-xr-x root/root ./usr/bin/mistrel-launcher
-rw-r--r-- root/root ./usr/lib/udev/rules.d/70-mistrel-mice.rules
-rw-r--r-- root/root ./usr/share/applications/org.mistrel.Mistrel.desktop
-rw-r--r-- root/root ./usr/share/doc/mistrel/changelog.gz
-rw-r--r-- root/root ./usr/share/doc/mistrel/copyright
-rw-r--r-- root/root ./usr/share/icons/hicolor/128x128/apps/org.mistrel.Mistrel.png
-rw-r--r-- root/root ./usr/share/icons/hicolor/32x32/apps/org.mistrel.Mistrel.png
-rw-r--r-- root/root ./usr/share/icons/hicolor/64x64/apps/org.mistrel.Mistrel.png
lrwxrwxrwx root/root ./usr/share/man/man1/mistrel-launcher.1.gz -> mistrel.1.gz
-rw-r--r-- root/root ./usr/share/man/man1/mistrel.1.gz
-rw-r--r-- root/root ./usr/share/metainfo/org.mistrel.Mistrel.metainfo.xml
LIST
diff "$scratch/expected" "$scratch/files" || fail "the package's files differ from the list above (< expected, > found)"

# The maintainer scripts that apply the udev rule, executable.
dpkg-deb -I "$deb" | grep -Eq '^ +[0-9]+ bytes, +[0-9]+ lines +\* +postinst ' || fail "no executable postinst"
dpkg-deb -I "$deb" | grep -Eq '^ +[0-9]+ bytes, +[0-9]+ lines +\* +postrm ' || fail "no executable postrm"

# What the files hold.
tree=$scratch/tree
dpkg-deb -x "$deb" "$tree"
file -b "$tree/usr/bin/mistrel" | grep -q ', stripped' || fail "the program is not stripped: $(file -b "$tree/usr/bin/mistrel")"
desktop-file-validate "$tree/usr/share/applications/org.mistrel.Mistrel.desktop" || fail "desktop-file-validate"
grep -qx 'Exec=/usr/bin/mistrel-launcher' "$tree/usr/share/applications/org.mistrel.Mistrel.desktop" || fail "the entry does not run /usr/bin/mistrel-launcher"
appstreamcli validate --no-net "$tree/usr/share/metainfo/org.mistrel.Mistrel.metainfo.xml" || fail "appstreamcli validate"
for size in 32 64 128; do
  identify -format '%m %wx%h\n' "$tree/usr/share/icons/hicolor/${size}x${size}/apps/org.mistrel.Mistrel.png" | grep -qx "PNG ${size}x${size}" ||
    fail "the ${size}x${size} icon is not a PNG of that size"
done
# The 32x32 icon is the picture of res/, pixel for pixel.
[ "$(compare -metric AE "$source/res/mistrel.xpm" "$tree/usr/share/icons/hicolor/32x32/apps/org.mistrel.Mistrel.png" null: 2>&1)" = 0 ] ||
  fail "the 32x32 icon is not res/mistrel.xpm"
gunzip -c "$tree/usr/share/doc/mistrel/changelog.gz" >"$scratch/changelog"
[ "$(dpkg-parsechangelog -l "$scratch/changelog" -S Version)" = "$version" ] || fail "the changelog's newest entry is not $version"
grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/$' "$tree/usr/share/doc/mistrel/copyright" ||
  fail "the copyright file is not in the machine-readable format"

lintian --display-info --fail-on error,warning "$deb" 2>/dev/null || fail "lintian found an error or a warning"
echo "the Debian package holds what it should"
