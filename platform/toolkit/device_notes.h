// The lines the platform printed at start-up about input devices it cannot read (a mouse node it
// may not open, for one): the program shows them in its memo as well, where a user looks when
// only one track moves.
#pragma once

#include "system.h"

#include <vector>

const std::vector<String>& DeviceNotes();
// Called once by the platform's start-up, before the main window is created.
void SetDeviceNotes(std::vector<String> notes);
