#!/usr/bin/env bash
# Builds Mistrel and its demo driver, starts Mistrel on a private Xvfb, leads three mice so that
# its tracks draw a square, a triangle and a spiral, saves a picture of the window as
# docs/demo.png and closes the window.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

"$root/scripts/install-deps.sh" test
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON >/dev/null
cmake --build "$root/build" --target Mistrel mistrel_demo -j"$(nproc)" >/dev/null
mkdir -p "$root/docs"
# Xvfb tells on standard error of each display number it finds taken while it picks a free one.
"$root/build/demo/mistrel_demo" "$root/docs/demo.png" 2> >(grep -v '^_XSERVTrans' >&2)
