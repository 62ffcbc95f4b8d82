#!/usr/bin/env bash
# Makes the packages users install, from scratch, in build-package/: the Debian package
# mistrel_<version>_amd64.deb of the Linux program and Mistrel-<version>-win32.zip of the 32-bit
# Windows program; then shows what lintian and appstreamcli say of the Debian package and fails
# on any error or warning of theirs. The version is the one CMakeLists.txt's project() gives.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=$root/build-package
started=$SECONDS

"$root/scripts/install-deps.sh" package
rm -rf "$out"
mkdir -p "$out"

# Linux: the program as Debian builds its packages (its compiler and linker flags), installed
# under /usr with the udev rule where udev reads a package's rules, whatever udev.pc says here.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cmake -S "$root" -B "$out/linux" -DBUILD_TESTING=OFF -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DMISTREL_UDEV_RULES_DIR=/usr/lib/udev/rules.d \
  -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)" \
  -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" >/dev/null
cmake --build "$out/linux" -j2 >/dev/null
(cd "$out/linux" && cpack -B "$out" >/dev/null)

# Windows: the 32-bit program, the one to ship.
cmake -S "$root" -B "$out/win32" -DBUILD_TESTING=OFF -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" >/dev/null
cmake --build "$out/win32" -j2 >/dev/null
(cd "$out/win32" && cpack -B "$out" >/dev/null)
rm -rf "$out/_CPack_Packages"

deb=$(ls "$out"/mistrel_*_amd64.deb)
zip=$(ls "$out"/Mistrel-*-win32.zip)
echo "$deb: $(stat -c %s "$deb") bytes"
echo "$zip: $(stat -c %s "$zip") bytes"
echo "Depends: $(dpkg-deb -f "$deb" Depends)"

# Lintian's tags, information included; the metadata as the software centres read it.
lintian --display-info --fail-on error,warning "$deb"
metainfo=$(mktemp -d)
trap 'rm -rf "$metainfo"' EXIT
dpkg-deb -x "$deb" "$metainfo"
appstreamcli validate --no-net "$metainfo"/usr/share/metainfo/*.metainfo.xml
echo "Packages made in $((SECONDS - started)) s"
