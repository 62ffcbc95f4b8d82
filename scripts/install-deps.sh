#!/usr/bin/env bash
# Installs the Debian packages that building (and, with "test", testing) Mistrel needs; does
# nothing when they are all present. Runs as root; uses sudo when it is not root.
set -euo pipefail

packages=(cmake g++ make pkg-config libx11-dev libxi-dev libxft-dev libxpm-dev libfontconfig-dev libfreetype-dev fonts-dejavu-core libx11-xcb-dev libxcb-xinput-dev libudev-dev libevdev-dev)
if [ "${1:-}" = test ]; then
  packages+=(libgtest-dev libxtst-dev xvfb xinput imagemagick g++-mingw-w64-i686 g++-mingw-w64-x86-64 wine64 umockdev libumockdev-dev desktop-file-utils)
fi

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)
echo "Installing: ${missing[*]}"
"${as_root[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -qq "${missing[@]}" >/dev/null
