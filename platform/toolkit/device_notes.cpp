// The platform's start-up notes about input devices, kept for the program.
#include "device_notes.h"

namespace {

std::vector<String> notes;

}  // namespace

const std::vector<String>& DeviceNotes() { return notes; }

void SetDeviceNotes(std::vector<String> startNotes) { notes = std::move(startNotes); }
