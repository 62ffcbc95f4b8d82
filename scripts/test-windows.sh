#!/usr/bin/env bash
# Builds Mistrel for Windows with MinGW-w64, 32-bit (the deliverable) and 64-bit, checks that
# both need no DLL beyond the system's own, and runs the 64-bit build under wine64: its unit
# tests, and one session in a private Xvfb in which pointer motion ends up in "log.txt".
# 32-bit programs cannot run here: there is no 32-bit Wine (wine32) on these machines.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

"$root/scripts/install-deps.sh" test || echo "test-windows: not every test dependency could be installed; going on with what is here" >&2

for compiler in i686-w64-mingw32-g++-posix x86_64-w64-mingw32-g++-posix; do
  command -v "$compiler" >/dev/null || { echo "test-windows: $compiler is missing (Debian package g++-mingw-w64)" >&2; exit 1; }
done
# Debian keeps wine64 out of PATH.
wine=$(command -v wine64 || true)
if [ -z "$wine" ] && [ -x /usr/lib/wine/wine64 ]; then wine=/usr/lib/wine/wine64; fi

build() {  # build directory, toolchain, further cmake arguments
  local dir=$root/$1 toolchain=$root/cmake/$2
  shift 2
  cmake -S "$root" -B "$dir" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
  cmake --build "$dir" -j"$(nproc)"
}

# Fails unless the executable imports only DLLs that every Windows has; reports its size.
check_imports() {
  local dll imports
  imports=$(objdump -p "$1" | sed -n 's/^[[:space:]]*DLL Name: //p')
  for dll in $imports; do
    case "${dll,,}" in
      kernel32.dll | user32.dll | gdi32.dll | msvcrt.dll) ;;
      *) echo "FAILED: $1 needs $dll" >&2; return 1 ;;
    esac
  done
  echo "$1: $(stat -c %s "$1") bytes, imports: ${imports//$'\n'/ }"
}

# Fails unless the icon made at build time holds one 32x32 image of 16 colours, 4 bits a pixel.
check_icon() {
  local count width height colours bits
  read -r count width height colours bits < <(od -An -tu1 -j4 -N12 "$1" | awk '{print $1 + 256 * $2, $3, $4, $5, $9 + 256 * $10}')
  [ "$count $width $height $colours $bits" = "1 32 32 16 4" ] || { echo "FAILED: $1 is not one 32x32 image of 16 colours" >&2; return 1; }
}

started=$SECONDS
build build-win32 mingw-i686.cmake
if [ -n "$wine" ]; then
  build build-win64 mingw-x86_64.cmake -DCMAKE_CROSSCOMPILING_EMULATOR="$wine"
else
  build build-win64 mingw-x86_64.cmake
fi
echo "Windows builds: $((SECONDS - started)) s"
check_imports "$root/build-win32/Mistrel.exe"
check_imports "$root/build-win64/Mistrel.exe"
check_icon "$root/build-win32/mistrel.ico"

if [ -z "$wine" ]; then
  echo "SKIPPED: the Windows program's tests under Wine: wine64 is not installed and could not be installed (Debian package wine64)"
  exit 0
fi

# A prefix of the build's own; no Wine chatter, no installers for .NET or HTML.
export WINEPREFIX=$root/build-win64/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wineserver=$(dirname "$wine")/wineserver
[ -x "$wineserver" ] || wineserver=$(command -v wineserver || echo wineserver)
work=$(mktemp -d)
xvfb=
program=
# Ends what this script started, whether or not it is still running; keeps the exit status.
cleanup() {
  if [ -n "$program" ]; then kill "$program" 2>/dev/null || true; fi
  "$wineserver" -k 2>/dev/null || true
  if [ -n "$xvfb" ]; then kill "$xvfb" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

wine_started=$SECONDS
# The first start makes the prefix; doing it here, without a display, keeps it out of the tests.
if [ ! -d "$WINEPREFIX" ]; then
  started=$SECONDS
  env -u DISPLAY "$wine" wineboot --init >"$work/wineboot.log" 2>&1 || { cat "$work/wineboot.log" >&2; exit 1; }
  "$wineserver" -w
  echo "Wine prefix made: $((SECONDS - started)) s"
fi

# A private X server for Wine's windows.
Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 1280x1024x24 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
for _ in $(seq 300); do
  [ -s "$work/display" ] && break
  kill -0 "$xvfb" 2>/dev/null || break
  sleep 0.1
done
[ -s "$work/display" ] || { echo "FAILED: Xvfb did not start:" >&2; cat "$work/xvfb.log" >&2; exit 1; }
display=:$(head -n1 "$work/display")

# The unit tests, run by wine64 through ctest.
started=$SECONDS
DISPLAY=$display ctest --test-dir "$root/build-win64" --output-on-failure
grep -h -A2 ': Skipped$' "$root/build-win64/Testing/Temporary/LastTest.log" || true
echo "Windows unit tests under Wine: $((SECONDS - started)) s"

# The session: the real program, moved by XTest and closed as a window manager does, by a
# native X client from the native build (scripts/test.sh's, which has it built already).
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON >/dev/null
cmake --build "$root/build" --target pointer_session -j"$(nproc)" >/dev/null

mkdir "$work/run"
printf 'left by an earlier run\r\n' >"$work/run/log.txt"
started=$SECONDS
(cd "$work/run" && DISPLAY=$display exec "$wine" "$root/build-win64/Mistrel.exe") >"$work/stdout" 2>"$work/stderr" &
program=$!
failures=()
if "$root/build/tests/pointer_session" "$display" Corvane; then
  for _ in $(seq 600); do
    kill -0 "$program" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$program" 2>/dev/null; then
    failures+=("the program did not end within 60 s of its window being closed")
  else
    status=0
    wait "$program" || status=$?
    program=
    [ "$status" -eq 0 ] || failures+=("exit status $status, not 0")
  fi
else
  failures+=("the session did not run to its end")
fi
echo "Wine session: $((SECONDS - started)) s"

# Every record comes from Wine's one mouse, Amouse[0], and ends in CR CR LF.
record='^Mouse: num 0, usFlags=[0-9a-f]{4} ulButtons=[0-9a-f]{4,8} usButtonFlags=[0-9a-f]{4} usButtonData=[0-9a-f]{4} '
record+='ulRawButtons=[0-9a-f]{4,8} lLastX=[0-9a-f]{4,8} lLastY=[0-9a-f]{4,8} ulExtraInformation=[0-9a-f]{4,8}'$'\r\r''$'
log=$work/run/log.txt
[ -s "$work/stdout" ] && failures+=("diagnostics on standard output: $(cat "$work/stdout")")
if [ ! -f "$log" ]; then
  failures+=("no log.txt")
else
  records=$(LC_ALL=C grep -c '' "$log" || true)
  [ "$records" -gt 0 ] || failures+=("no record in log.txt")
  if LC_ALL=C grep -qvE "$record" "$log"; then
    failures+=("a line of log.txt is not a record of mouse 0: $(LC_ALL=C grep -vE -m1 "$record" "$log" | od -c | head -n3)")
  fi
  [ "$(tail -c3 "$log" | od -An -tx1 | tr -d ' ')" = 0d0d0a ] || failures+=("log.txt does not end with a whole record")
  echo "log.txt: $records records, $(stat -c %s "$log") bytes"
fi

if [ ${#failures[@]} -gt 0 ]; then
  printf 'FAILED: the Windows program under Wine: %s\n' "${failures[@]}" >&2
  echo "Its standard error:" >&2
  cat "$work/stderr" >&2
  exit 1
fi
echo "Wine, all told: $((SECONDS - wine_started)) s"
echo "PASSED: the Windows program under Wine: window opened, motion recorded, closed, exit status 0"
