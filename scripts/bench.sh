#!/usr/bin/env bash
# Builds and runs Mistrel's benchmark: the whole packet path under a stream of injected mouse
# packets on a private Xvfb, with the reference peer `xinput test-xi2 --root` on the same
# stream. Takes about two minutes and prints its figures.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

"$root/scripts/install-deps.sh" test
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON >/dev/null
cmake --build "$root/build" --target mistrel_bench -j"$(nproc)" >/dev/null
# Xvfb tells on standard error of each display number it finds taken while it picks a free one.
"$root/build/bench/mistrel_bench" 2> >(grep -v '^_XSERVTrans' >&2)
