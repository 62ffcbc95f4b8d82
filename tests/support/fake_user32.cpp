// The fake user32.dll's three functions, answering from the fake in place.
#include "fake_user32.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

// The fake the exported functions answer from. The constructor sets it and the destructor clears
// it, so the functions may run only while a FakeUser32 lives.
FakeUser32* current = nullptr;

constexpr UINT kFailed = static_cast<UINT>(-1);

// With a null list the call is a count query: it reports reportedCount, or else the number of
// devices, and returns countResult. Otherwise it copies at most *count devices. For example, with
// three devices and *count 2, it stores two and returns 2 unless fillResult is set.
UINT WINAPI FakeGetRawInputDeviceList(RAWINPUTDEVICELIST* list, UINT* count, UINT entrySize) {
    FakeUser32& fake = *current;
    ++fake.calls;
    EXPECT_EQ(entrySize, sizeof(RAWINPUTDEVICELIST));
    if (!list) {
        *count = fake.reportedCount.value_or(static_cast<UINT>(fake.devices.size()));
        return fake.countResult;
    }
    UINT stored = std::min(*count, static_cast<UINT>(fake.devices.size()));
    std::copy_n(fake.devices.begin(), stored, list);
    return fake.fillResult.value_or(stored);
}

// Keeps only the first device it is given, and sets the last error only when refusing, as a caller
// reads it only after a FALSE result.
BOOL WINAPI FakeRegisterRawInputDevices(const RAWINPUTDEVICE* devices, UINT count, UINT size) {
    FakeUser32& fake = *current;
    ++fake.calls;
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(size, sizeof(RAWINPUTDEVICE));
    fake.registered = devices[0];
    if (!fake.registerResult) SetLastError(fake.registerError);
    return fake.registerResult;
}

// An unknown handle gets (UINT)-1. A null data pointer is a size query. A read notes its buffer
// and copies at most *size bytes.
UINT WINAPI FakeGetRawInputData(HRAWINPUT input, UINT command, void* data, UINT* size, UINT headerSize) {
    FakeUser32& fake = *current;
    ++fake.calls;
    ++fake.dataCalls;
    EXPECT_EQ(command, RID_INPUT);
    EXPECT_EQ(headerSize, sizeof(RAWINPUTHEADER));
    auto served = fake.packets.find(input);
    if (served == fake.packets.end()) return kFailed;
    const ServedPacket& packet = served->second;
    if (!data) {
        *size = packet.size;
        return packet.queryResult;
    }
    fake.readBuffers.push_back(data);
    UINT copied = std::min(*size, static_cast<UINT>(packet.bytes.size()));
    std::memcpy(data, packet.bytes.data(), copied);
    return packet.readResult.value_or(copied);
}

}  // namespace

FakeUser32::FakeUser32() : replaced_(ReplaceModule("user32.dll", this)) { current = this; }

FakeUser32::~FakeUser32() {
    ReplaceModule("user32.dll", replaced_);
    current = nullptr;
}

FARPROC FakeUser32::Export(const std::string& name) const {
    if (name == "RegisterRawInputDevices" && exportsRegister) return reinterpret_cast<FARPROC>(&FakeRegisterRawInputDevices);
    if (name == "GetRawInputData" && exportsData) return reinterpret_cast<FARPROC>(&FakeGetRawInputData);
    if (name == "GetRawInputDeviceList" && exportsList) return reinterpret_cast<FARPROC>(&FakeGetRawInputDeviceList);
    return nullptr;
}

// Handles are numbered from the map's size plus one, so the first packet gets handle 1 and none is
// null.
HRAWINPUT FakeUser32::Serve(const ServedPacket& packet) {
    auto handle = reinterpret_cast<HRAWINPUT>(static_cast<std::uintptr_t>(packets.size() + 1));
    packets[handle] = packet;
    return handle;
}
