#!/usr/bin/env bash
# Builds Mistrel and starts it on the current X display, in the current directory (where it
# writes log.txt).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF >/dev/null
cmake --build "$root/build" --target Mistrel -j"$(nproc)"

if [ -z "${DISPLAY:-}" ]; then
  echo "Mistrel needs an X display, and DISPLAY is not set: run it from an X11 session." >&2
  exit 1
fi
exec "$root/build/mistrel"
