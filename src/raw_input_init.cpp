// Raw input start-up: binds the platform's raw input functions by name, lists the devices in
// the memo, remembers the mice and registers for mouse input.
#include "principal.h"
#include "raw_input.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

RawInputState raw_input_state;

namespace {

// A handle as the signed decimal number of its 32-bit value.
String HandleText(HANDLE handle) { return IntToStr(static_cast<std::int32_t>(reinterpret_cast<std::uintptr_t>(handle))); }

String TypeWord(DWORD type) {
    switch (type) {
    case RIM_TYPEMOUSE: return "Mouse";
    case RIM_TYPEKEYBOARD: return "Keyboard";
    case RIM_TYPEHID: return "HID";
    default: return "";
    }
}

// A function of the module, by name, as the function type it stands for. Passing through
// the generic function pointer type keeps the compiler from taking the cast for a mistake.
template <class Function>
Function Bind(HMODULE module, const char* name) {
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

int Fail(RAWINPUTDEVICELIST* list) {
    std::free(list);
    raw_input_reset();
    return 0;
}

}  // namespace

void raw_input_reset() {
    std::free(raw_input_state.packet_buffer);
    raw_input_state = {};
}

int raw_input_init(TForm1* form) {
    RawInputState& state = raw_input_state;
    if (state.RegisterRawInputDevices_f) return 1;
    state.packet_buffer = nullptr;
    state.packet_buffer_size = 0;

    HMODULE user32 = LoadLibraryA("user32.dll");
    if (!user32) return Fail(nullptr);
    state.RegisterRawInputDevices_f = Bind<RegisterRawInputDevices_t>(user32, "RegisterRawInputDevices");
    state.GetRawInputData_f = Bind<GetRawInputData_t>(user32, "GetRawInputData");
    state.GetRawInputDeviceList_f = Bind<GetRawInputDeviceList_t>(user32, "GetRawInputDeviceList");
    if (!state.RegisterRawInputDevices_f || !state.GetRawInputData_f || !state.GetRawInputDeviceList_f) return Fail(nullptr);

    UINT count = 0;
    if (state.GetRawInputDeviceList_f(nullptr, &count, sizeof(RAWINPUTDEVICELIST)) != 0) return Fail(nullptr);
    // calloc guards the size against overflow; an empty list is no failure.
    auto* list = static_cast<RAWINPUTDEVICELIST*>(std::calloc(count, sizeof(RAWINPUTDEVICELIST)));
    if (!list && count > 0) return Fail(nullptr);
    UINT stored = state.GetRawInputDeviceList_f(list, &count, sizeof(RAWINPUTDEVICELIST));
    if (stored == static_cast<UINT>(-1)) return Fail(list);

    // Only the entries the platform filled are examined: a device removed between the two calls
    // leaves fewer than the count.
    UINT examined = std::min({count, stored, static_cast<UINT>(RAW_INPUT_MAX_DEVICES)});
    state.mouse_count = 0;
    for (UINT i = 0; i < examined; ++i) {
        const RAWINPUTDEVICELIST& device = list[i];
        form->Memo1->Lines->Add(IntToStr(static_cast<int>(i)) + " " + HandleText(device.hDevice) + "  " + TypeWord(device.dwType));
        if (device.hDevice && device.dwType == RIM_TYPEMOUSE) {
            int slot = state.mouse_count;
            state.Amouse[slot] = device.hDevice;
            state.mouse_count = slot + 1;
            form->Memo1->Lines->Add("Amouse[" + IntToStr(slot) + "] = " + HandleText(device.hDevice));
        }
    }
    std::free(list);

    // All mice (generic desktop page, mouse usage), in the foreground, following the focus.
    RAWINPUTDEVICE mice{};
    mice.usUsagePage = 1;
    mice.usUsage = 2;
    mice.dwFlags = 0;
    mice.hwndTarget = nullptr;
    if (state.RegisterRawInputDevices_f(&mice, 1, sizeof(RAWINPUTDEVICE))) return 1;
    std::printf("RegisterRawInputDevices_f failed: 0x%08lx\n", static_cast<unsigned long>(GetLastError()));
    return 0;
}
