// The kernel source on mice, keyboards and other devices made by umockdev: which are listed and
// read, the packets of each frame as the platform's user32.dll hands them out, plugging in and
// out, lost events, and the lines that say why a mouse cannot be read.
#include <gtest/gtest.h>

#include "kernel_raw_input.h"
#include "mock_input_devices.h"
#include "modules.h"

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

input_event Rel(unsigned short code, int value) { return Event(EV_REL, code, value); }
input_event Key(unsigned short code, int value) { return Event(EV_KEY, code, value); }

template <typename F>
F Export(const char* name) {
    return reinterpret_cast<F>(GetProcAddress(LoadLibraryA("user32.dll"), name));
}

class KernelRawInputTest : public testing::Test {
protected:
    KernelRawInputTest() { ReplaceModule("user32.dll", &User32Module()); }
    ~KernelRawInputTest() override {
        SetRawInputReceiver({});
        SetRawInputSources({});
    }

    // Opens the source as the platform's start-up does; returns what it printed.
    std::string Open() {
        testing::internal::CaptureStdout();
        source = OpenKernelRawInput();
        std::string printed = testing::internal::GetCapturedStdout();
        if (!source) return printed;
        SetRawInputSources({source.get()});
        SetRawInputReceiver([this](HRAWINPUT input) {
            RAWINPUT packet;
            UINT size = sizeof packet;
            auto read = Export<UINT(WINAPI*)(HRAWINPUT, UINT, void*, UINT*, UINT)>("GetRawInputData");
            ASSERT_EQ(read(input, RID_INPUT, &packet, &size, sizeof(RAWINPUTHEADER)), sizeof packet);
            packets.push_back(packet);
        });
        return printed;
    }

    std::vector<RAWINPUTDEVICELIST> List() {
        auto list = Export<UINT(WINAPI*)(RAWINPUTDEVICELIST*, UINT*, UINT)>("GetRawInputDeviceList");
        UINT count = 0;
        list(nullptr, &count, sizeof(RAWINPUTDEVICELIST));
        std::vector<RAWINPUTDEVICELIST> devices(count);
        EXPECT_EQ(list(devices.data(), &count, sizeof(RAWINPUTDEVICELIST)), count);
        return devices;
    }

    void Register() {
        RAWINPUTDEVICE mice{1, 2, 0, nullptr};
        ASSERT_TRUE(Export<BOOL(WINAPI*)(const RAWINPUTDEVICE*, UINT, UINT)>("RegisterRawInputDevices")(&mice, 1, sizeof mice));
    }

    // Reads as the event loop does until condition holds; false when the bound passed first.
    bool ReadUntil(const std::function<bool()>& condition) {
        auto deadline = std::chrono::steady_clock::now() + 10s;
        while (!condition()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            pollfd ready{source->Descriptor(), POLLIN, 0};
            poll(&ready, 1, 100);
            source->ReadBatch();
        }
        return true;
    }
    bool ReadPackets(std::size_t count) {
        return ReadUntil([&] { return packets.size() >= count; });
    }
    // Reads what a mouse sends up to a frame that marks its end.
    void ReadThrough(MockInputDevice& mouse) {
        std::size_t before = packets.size();
        mouse.Send({Rel(REL_Y, 99), Report()});
        ASSERT_TRUE(ReadUntil([&] { return packets.size() > before && packets.back().data.mouse.lLastY == 99; }));
        packets.pop_back();
    }

    MockInputDevices devices;
    std::unique_ptr<KernelRawInput> source;
    std::vector<RAWINPUT> packets;
};

HANDLE Handle(const RAWINPUT& packet) { return packet.header.hDevice; }

TEST_F(KernelRawInputTest, ListsMiceInNodeOrderThenKeyboardsAndOthersAndOpensOnlyMice) {
    auto& second = devices.Add(12);
    auto& keyboard = devices.Add(3, {MockKind::Keyboard, "Mock Keyboard"});
    auto& first = devices.Add(5);
    auto& touchpad = devices.Add(7, {MockKind::Touchpad, "Mock Touchpad"});
    auto& receiver = devices.Add(9, {MockKind::MouseAndKeyboard, "Mock Receiver"});
    ASSERT_EQ(Open(), "/dev/input/event9 (Mock Receiver): a keyboard and mouse in one device; not read, as Mistrel never reads a keyboard\n");
    ASSERT_TRUE(source);

    auto list = List();
    ASSERT_EQ(list.size(), 5u);
    std::vector<DWORD> types;
    for (const auto& device : list) types.push_back(device.dwType);
    EXPECT_EQ(types, (std::vector<DWORD>{RIM_TYPEMOUSE, RIM_TYPEMOUSE, RIM_TYPEKEYBOARD, RIM_TYPEKEYBOARD, RIM_TYPEHID}));
    for (std::size_t i = 0; i < list.size(); ++i) {
        EXPECT_GE(reinterpret_cast<std::uintptr_t>(list[i].hDevice), 0x10000u);
        for (std::size_t j = 0; j < i; ++j) EXPECT_NE(list[i].hDevice, list[j].hDevice);
    }

    Register();
    first.Send({Rel(REL_X, 1), Report()});
    ASSERT_TRUE(ReadPackets(1));
    second.Send({Rel(REL_X, 2), Report()});
    ASSERT_TRUE(ReadPackets(2));
    EXPECT_EQ(Handle(packets[0]), list[0].hDevice);
    EXPECT_EQ(Handle(packets[1]), list[1].hDevice);
    EXPECT_EQ(first.Opens(), 1);
    EXPECT_EQ(second.Opens(), 1);
    EXPECT_EQ(keyboard.Opens() + receiver.Opens() + touchpad.Opens(), 0);
    EXPECT_FALSE(first.Grabbed() || second.Grabbed());
}

TEST_F(KernelRawInputTest, MakesOnePacketPerFrameOnceRegistered) {
    auto& mouse = devices.Add(4);
    auto& fine = devices.Add(6, {MockKind::Mouse, "Fine Wheel Mouse", true});
    ASSERT_EQ(Open(), "");
    auto list = List();
    mouse.Send({Rel(REL_X, 7), Report()});  // before the registration: read, not delivered
}

}  // namespace
