#!/usr/bin/env bash
# Builds and runs Mistrel's benchmark: the built program as its own process on private Xvfb
# servers, under bursts, a backlog, live rates beside a bare client and the reference peer
# `xinput test-xi2 --root`, single motions timed to the screen, mock kernel mice (umockdev)
# beside the X11 source, live rates on a headless sway beside X11's, and the instructions a packet
# under valgrind; then the Windows build's memo under wine64. About eight minutes; prints every
# figure with its goal, "met" or "MISSED".
# Arguments go to the benchmark: `--program PATH` measures another build of Mistrel, and section
# names (bursts backlog live latency kernel wayland instructions windows) run only those sections.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

"$root/scripts/install-deps.sh" test
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON >/dev/null
cmake --build "$root/build" --target mistrel_bench -j2 >/dev/null

# The Windows section, when it runs: the 64-bit MinGW build of its program, configured as
# scripts/test-windows.sh configures it, and wine64 with the build's own Wine prefix.
windows=yes
for argument in "$@"; do
  case $argument in bursts | backlog | live | latency | kernel | wayland | instructions) windows=no ;; esac
done
for argument in "$@"; do
  [ "$argument" = windows ] && windows=yes
done
windows_arguments=()
if [ $windows = yes ]; then
  # Debian keeps wine64 out of PATH.
  wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
  cmake -S "$root" -B "$root/build-win64" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-x86_64.cmake" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DBUILD_TESTING=ON -DCMAKE_CROSSCOMPILING_EMULATOR="$wine" >/dev/null
  cmake --build "$root/build-win64" --target mistrel_windows_bench -j2 >/dev/null
  export WINEPREFIX=$root/build-win64/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  if [ ! -d "$WINEPREFIX" ]; then
    # The first start makes the prefix; done here, without a display, it stays out of the figures.
    env -u DISPLAY "$wine" wineboot --init >/dev/null 2>&1
    "$(dirname "$wine")/wineserver" -w
  fi
  windows_arguments=(--windows-program "$root/build-win64/bench/windows/mistrel_windows_bench.exe" --wine "$wine")
fi

# Xvfb tells on standard error of each display number it finds taken while it picks a free one.
"$root/build/bench/mistrel_bench" "${windows_arguments[@]}" "$@" 2> >(grep -v '^_XSERVTrans' >&2)
