#!/usr/bin/env bash
# Installs the Debian packages that a step needs; does nothing when they are all present. Steps:
# none (building and running Mistrel), "test" (the tests, the benchmark, the demo, the Windows
# builds and the packages' tests, on top of the build's and the packaging's), "package"
# (scripts/package.sh, on top of the build's), "fresh" (scripts/check-fresh.sh's own tools on the
# machine that runs it). Each list is exactly what its step uses: scripts/check-fresh.sh proves the
# build and test lists on a minimal Debian 12, where a missing package fails its step. The test
# step's GNOME and KDE compositors are installed without the packages they recommend (KWin's
# recommend the whole Plasma desktop); their list holds what the tests need of them beside.
# Runs as root; uses sudo when it is not root.
set -euo pipefail

build=(cmake g++ make pkg-config libx11-dev libxi-dev libxft-dev libxpm-dev libfontconfig-dev libfreetype-dev fonts-dejavu-core
       libx11-xcb-dev libxcb-xinput-dev libudev-dev libevdev-dev libwayland-dev wayland-protocols libdecor-0-dev)
test=(libgtest-dev libxtst-dev libxcursor-dev xvfb xinput imagemagick g++-mingw-w64-i686 g++-mingw-w64-x86-64 wine64 umockdev libumockdev-dev
      desktop-file-utils unzip file sway grim weston valgrind x11-xserver-utils fonts-noto-core)
package=(dpkg-dev lintian appstream g++-mingw-w64-i686 imagemagick)
fresh=(debootstrap xvfb g++ libx11-dev)
# mutter, and KWin with its Breeze frames; a D-Bus session for each; GIO for mutter's D-Bus input.
desktops=(mutter kwin-wayland kwin-style-breeze dbus-daemon libglib2.0-dev)

without_recommends=()
case "${1:-}" in
  "") packages=("${build[@]}") ;;
  test) packages=("${build[@]}" "${test[@]}" "${package[@]}") without_recommends=("${desktops[@]}") ;;
  package) packages=("${build[@]}" "${package[@]}") ;;
  fresh) packages=("${fresh[@]}") ;;
  *) echo "usage: $0 [test | package | fresh]" >&2; exit 2 ;;
esac

# The packages of the lists given that are not installed, each named once.
missing() {
  for package in $(printf '%s\n' "$@" | sort -u); do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || echo "$package"
  done
}
mapfile -t missing_packages < <(missing "${packages[@]}")
mapfile -t missing_bare < <(missing "${without_recommends[@]}")
[ ${#missing_packages[@]} -eq 0 ] && [ ${#missing_bare[@]} -eq 0 ] && exit 0

as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)
echo "Installing: ${missing_packages[*]} ${missing_bare[*]}"
"${as_root[@]}" apt-get update -qq
install() { DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -qq "$@" >/dev/null; }
[ ${#missing_packages[@]} -eq 0 ] || install "${missing_packages[@]}"
[ ${#missing_bare[@]} -eq 0 ] || install --no-install-recommends "${missing_bare[@]}"
