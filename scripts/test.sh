#!/usr/bin/env bash
# Builds Mistrel and runs every test; the tests start their own Xvfb servers and compositors, so
# the session's own Wayland compositor is no business of theirs (in-process tests would take it).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

"$root/scripts/install-deps.sh" test
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON >/dev/null
cmake --build "$root/build" -j"$(nproc)"
(cd "$root/build" && env -u WAYLAND_DISPLAY ctest --output-on-failure -j"$(nproc)")
"$root/scripts/test-windows.sh"
