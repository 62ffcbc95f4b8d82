#!/bin/sh
# Evaluates Mistrel's installed udev rule with the system's own rules on mock devices
# (umockdev-run, udevadm test): a mouse is tagged uaccess, so that the user at the seat may read
# it; a keyboard, a receiver that is keyboard and mouse in one, and a touchpad are not.
# udevadm test writes /dev and /run/udev/data: run this only inside a scratch root (as
# scripts/check-fresh.sh does), never on a machine of its own. Needs the rule installed.
set -eu
fail() {
  echo "FAILED: $1"
  exit 1
}
[ -f /usr/lib/udev/rules.d/70-mistrel-mice.rules ] || fail "the rule is not installed"
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq udev umockdev >/dev/null
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# One input device with its event node; the capabilities are what the kernel reports (hex words,
# the highest first) and what udev's input_id reads to tell mice, keyboards and touchpads apart.
# Arguments: number, name, then ev, key, rel, abs and properties capabilities.
device() {
  cat <<DEVICE
P: /devices/virtual/input/input$1
E: SUBSYSTEM=input
E: PRODUCT=3/46d/c077/111
E: NAME="$2"
A: name=$2
A: capabilities/ev=$3
A: capabilities/key=$4
A: capabilities/rel=$5
A: capabilities/abs=$6
A: capabilities/msc=10
A: capabilities/led=0
A: capabilities/sw=0
A: capabilities/ff=0
A: capabilities/snd=0
A: properties=$7

P: /devices/virtual/input/input$1/event$1
N: input/event$1
E: SUBSYSTEM=input
E: DEVNAME=/dev/input/event$1
E: MAJOR=13
E: MINOR=$((64 + $1))
A: dev=13:$((64 + $1))
L: device=../../input$1

DEVICE
}
# kind, number, name, ev, key, rel, abs, properties, whether it gets the uaccess tag
cat >"$scratch/cases" <<'CASES'
mouse 10 Optical|Mouse 17 70000|0|0|0|0 103 0 0 yes
keyboard 11 USB|Keyboard 120013 fffffffffffffffe 0 0 0 no
receiver 12 Wireless|Receiver 120017 70000|0|0|0|fffffffffffffffe 103 0 0 no
touchpad 13 Touchpad 1b 2420|10000|0|0|0|0 0 3 1 no
CASES
status=0
while read -r kind number name ev key rel abs properties tagged; do
  device "$number" "$(echo "$name" | tr '|' ' ')" "$ev" "$(echo "$key" | tr '|' ' ')" "$rel" "$abs" "$properties" >"$scratch/$kind.umockdev"
  umockdev-run -d "$scratch/$kind.umockdev" -- udevadm test --action=add "/sys/devices/virtual/input/input$number/event$number" \
    >"$scratch/$kind.out" 2>&1 || { cat "$scratch/$kind.out"; fail "udevadm test of the $kind"; }
  tags=$(sed -n 's/^TAGS=//p' "$scratch/$kind.out")
  input=$(grep -o '^ID_INPUT_[A-Z]*=1' "$scratch/$kind.out" | tr '\n' ' ')
  case $tags in *:uaccess:*) got=yes ;; *) got=no ;; esac
  echo "$kind: $input TAGS=$tags"
  if [ "$got" != "$tagged" ]; then
    echo "FAILED: the $kind is tagged uaccess: $got, not $tagged"
    status=1
  fi
done <"$scratch/cases"
[ $status -eq 0 ] || exit 1
echo "the udev rule tags mice alone"
