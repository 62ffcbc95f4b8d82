#!/usr/bin/env bash
# Builds Mistrel and starts it on the current display, in the current directory (where it writes
# log.txt): on the Wayland compositor's where WAYLAND_DISPLAY is set, else on the X display.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

if [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${DISPLAY:-}" ]; then
  echo "Mistrel needs a display, and neither WAYLAND_DISPLAY nor DISPLAY is set: run it from a Wayland or X11 session." >&2
  exit 1
fi

"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF >/dev/null
cmake --build "$root/build" --target Mistrel -j"$(nproc)"
exec "$root/build/mistrel"
