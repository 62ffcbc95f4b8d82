// A paced stream's mouse on a Wayland compositor: a virtual pointer on one of its seats.
#pragma once

#include <string>

#include "paced_stream.h"

// A virtual pointer (with a keyboard beside it) of its own on the seat, made from a connection
// of the pacing process's own to the compositor at socketPath: one mouse, a frame per packet.
OpenStreamMice SeatStreamMouse(const std::string& socketPath, const std::string& seat);
