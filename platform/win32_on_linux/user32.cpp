// user32.dll as this platform has it: the raw input functions over the platform's sources.
// The current packet is the only one GetRawInputData can copy: as on the platform, a handle is
// valid only while its WM_INPUT is handled, so no older packet needs to be kept.
#include "user32.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr DWORD ERROR_INVALID_HANDLE = 6;
constexpr DWORD ERROR_INVALID_PARAMETER = 87;
constexpr DWORD ERROR_INSUFFICIENT_BUFFER = 122;
constexpr UINT kFailed = static_cast<UINT>(-1);

struct RawInput {
    std::vector<RawInputSource*> sources;
    std::function<void(HRAWINPUT)> receiver;
    // The list the last count query reported: the fill that follows answers from it, so a
    // device plugged in between the two calls does not make the fill fail.
    std::vector<RAWINPUTDEVICELIST> counted;
    bool registered = false;
    RAWINPUT packet{};
    std::uintptr_t packetSerial = 0;
    std::uintptr_t nextHandle = 0x10000;
};

// Never destroyed: the platform driver, itself a static's member, still resets it at exit.
RawInput& State() {
    static RawInput& state = *new RawInput;
    return state;
}

// Every source's devices: mice first, then keyboards, then the rest, each group in source order.
std::vector<RAWINPUTDEVICELIST> CurrentDevices() {
    std::vector<RAWINPUTDEVICELIST> devices;
    for (auto* source : State().sources) source->ListDevices(devices);
    std::stable_sort(devices.begin(), devices.end(), [](const auto& a, const auto& b) { return a.dwType < b.dwType; });
    return devices;
}

UINT WINAPI GetRawInputDeviceListExport(RAWINPUTDEVICELIST* list, UINT* count, UINT entrySize) {
    if (!count || entrySize != sizeof(RAWINPUTDEVICELIST)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return kFailed;
    }
    auto& counted = State().counted;
    if (!list) {
        counted = CurrentDevices();
        *count = static_cast<UINT>(counted.size());
        return 0;
    }
    if (counted.empty()) counted = CurrentDevices();
    UINT devices = static_cast<UINT>(counted.size());
    if (*count < devices) {
        *count = devices;
        counted.clear();
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return kFailed;
    }
    std::copy(counted.begin(), counted.end(), list);
    counted.clear();
    return devices;
}

BOOL WINAPI RegisterRawInputDevicesExport(const RAWINPUTDEVICE* devices, UINT count, UINT size) {
    // Mice (generic desktop page 1, usage 2) in the foreground, following the focus, are what
    // this platform offers.
    bool mice = devices && count > 0 && size == sizeof(RAWINPUTDEVICE);
    for (UINT i = 0; mice && i < count; ++i)
        mice = devices[i].usUsagePage == 1 && devices[i].usUsage == 2 && devices[i].dwFlags == 0 && !devices[i].hwndTarget;
    if (!mice) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (State().registered) return TRUE;
    State().registered = true;
    for (auto* source : State().sources) source->Register();
    return TRUE;
}

UINT WINAPI GetRawInputDataExport(HRAWINPUT input, UINT command, void* data, UINT* size, UINT headerSize) {
    if (!size || command != RID_INPUT || headerSize != sizeof(RAWINPUTHEADER)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return kFailed;
    }
    const RawInput& state = State();
    if (!input || input != reinterpret_cast<HRAWINPUT>(state.packetSerial)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return kFailed;
    }
    UINT packetSize = state.packet.header.dwSize;
    if (!data) {
        *size = packetSize;
        return 0;
    }
    if (*size < packetSize) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return kFailed;
    }
    std::memcpy(data, &state.packet, packetSize);
    return packetSize;
}

class User32 : public BuiltinModule {
public:
    FARPROC Export(const std::string& name) const override {
        if (State().sources.empty()) return nullptr;
        if (name == "RegisterRawInputDevices") return reinterpret_cast<FARPROC>(&RegisterRawInputDevicesExport);
        if (name == "GetRawInputData") return reinterpret_cast<FARPROC>(&GetRawInputDataExport);
        if (name == "GetRawInputDeviceList") return reinterpret_cast<FARPROC>(&GetRawInputDeviceListExport);
        return nullptr;
    }
};

}  // namespace

// The receiver and the handles given so far stay: handles are never given twice in a run.
void SetRawInputSources(std::vector<RawInputSource*> sources) {
    RawInput& state = State();
    state.sources = std::move(sources);
    state.counted.clear();
    state.registered = false;
}

void SetRawInputReceiver(std::function<void(HRAWINPUT)> receiver) { State().receiver = std::move(receiver); }

void DeliverRawInput(const RAWINPUT& packet) {
    RawInput& state = State();
    state.packet = packet;
    auto handle = reinterpret_cast<HRAWINPUT>(++state.packetSerial);
    if (state.receiver) state.receiver(handle);
}

void DeliverMousePacket(HANDLE mouse, const RAWMOUSE& data) {
    RAWINPUT packet{};
    packet.header = {RIM_TYPEMOUSE, sizeof(RAWINPUT), mouse, 0};
    packet.data.mouse = data;
    DeliverRawInput(packet);
}

HANDLE RawInputDevice(HRAWINPUT packet) {
    const RawInput& state = State();
    return packet && packet == reinterpret_cast<HRAWINPUT>(state.packetSerial) ? state.packet.header.hDevice : nullptr;
}

HANDLE NewDeviceHandle() { return reinterpret_cast<HANDLE>(State().nextHandle++); }

const BuiltinModule& User32Module() {
    static const User32 module;
    return module;
}
