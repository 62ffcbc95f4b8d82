#!/bin/sh
# Checks the Windows zip scripts/package.sh made: in one folder, the 32-bit GUI executable that
# imports only DLLs every Windows has, the licence and a README.txt with CR LF line ends.
# Arguments: the zip, the version, the source tree.
set -eu
zip=$1 version=$2 source=$3
fail() {
  echo "FAILED: $1"
  exit 1
}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

folder=Mistrel-$version-win32
[ "$(basename "$zip")" = "$folder.zip" ] || fail "the zip is named $(basename "$zip")"
printf '%s\n' "$folder/LICENSE" "$folder/Mistrel.exe" "$folder/README.txt" >"$scratch/expected"
zipinfo -1 "$zip" | grep -v '/$' | sort >"$scratch/found"
diff "$scratch/expected" "$scratch/found" || fail "the zip's files differ from the list above (< expected, > found)"
unzip -q "$zip" -d "$scratch"

exe=$scratch/$folder/Mistrel.exe
file -b "$exe" | grep -q '^PE32 executable (GUI) Intel 80386' || fail "not a 32-bit GUI executable: $(file -b "$exe")"
for dll in $(objdump -p "$exe" | sed -n 's/^[[:space:]]*DLL Name: //p'); do
  case $(echo "$dll" | tr '[:upper:]' '[:lower:]') in
    kernel32.dll | user32.dll | gdi32.dll | msvcrt.dll) ;;
    *) fail "Mistrel.exe needs $dll" ;;
  esac
done
cmp -s "$scratch/$folder/LICENSE" "$source/LICENSE" || fail "LICENSE is not the project's"
readme=$scratch/$folder/README.txt
[ -s "$readme" ] || fail "README.txt is empty"
[ "$(grep -c "$(printf '\r')\$" "$readme")" -eq "$(wc -l <"$readme")" ] || fail "a line of README.txt does not end in CR LF"
[ "$(tail -c 2 "$readme" | od -An -tx1 | tr -d ' ')" = 0d0a ] || fail "README.txt does not end in CR LF"
echo "the Windows zip holds what it should"
