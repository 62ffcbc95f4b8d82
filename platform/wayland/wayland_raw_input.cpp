// Seat pointers' records as the platform's raw input packets.
#include "wayland_raw_input.h"

void SeatRawInput::Register() { seats_.onPacket = DeliverMousePacket; }
