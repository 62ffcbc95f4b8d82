// Raw input: the bound platform functions, the table of mice, and the packet buffer.
#pragma once

#include "win32.h"

#include <cstdint>

class TForm1;

constexpr int RAW_INPUT_MAX_DEVICES = 10;

using RegisterRawInputDevices_t = BOOL(WINAPI*)(const RAWINPUTDEVICE* devices, UINT count, UINT size);
using GetRawInputData_t = UINT(WINAPI*)(HRAWINPUT input, UINT command, void* data, UINT* size, UINT headerSize);
using GetRawInputDeviceList_t = UINT(WINAPI*)(RAWINPUTDEVICELIST* list, UINT* count, UINT entrySize);

struct RawInputState {
    std::int32_t mouse_count;
    HANDLE Amouse[RAW_INPUT_MAX_DEVICES];
    RegisterRawInputDevices_t RegisterRawInputDevices_f;
    GetRawInputData_t GetRawInputData_f;
    GetRawInputDeviceList_t GetRawInputDeviceList_f;
    unsigned char* packet_buffer;
    std::uint32_t packet_buffer_size;
};

extern RawInputState raw_input_state;

// Binds the raw input functions, lists the devices in the form's memo, fills Amouse and
// registers for mouse input. 1 when registered (or already bound), 0 otherwise.
int raw_input_init(TForm1* form);
// Frees the packet buffer and empties the whole state.
void raw_input_reset();
// Reads one WM_INPUT packet and, for a mouse, records, logs, shows and draws it. 1 when read.
int raw_input_read(TForm1* form, HRAWINPUT handle);
