// The kernel source on mice, keyboards and other devices made by umockdev: which are listed and
// read, the packets of each frame as the platform's user32.dll hands them out, plugging in and
// out, lost events, and the lines that say why a mouse cannot be read.
#include <gtest/gtest.h>

#include "kernel_raw_input.h"
#include "mock_input_devices.h"
#include "modules.h"

#include <libudev.h>
#include <linux/capability.h>
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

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

    // Starts the source as the platform's start-up does, or one made by the test; returns what it
    // printed.
    std::string Open(std::unique_ptr<KernelRawInput> made = nullptr) {
        testing::internal::CaptureStdout();
        source = made ? StartKernelRawInput(std::move(made), notes, "X11 alone") : OpenKernelRawInput(notes, "X11 alone");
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
    // Reads all that has reached the source.
    void ReadPending() {
        pollfd ready{source->Descriptor(), POLLIN, 0};
        for (int wait = 10000; poll(&ready, 1, wait) > 0; wait = 100) source->ReadBatch();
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
    std::vector<std::string> notes;  // what start-up said about mice it cannot read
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
    // Read before the registration, so the kernel's buffer cannot fill, but not handed out.
    mouse.Send({Rel(REL_X, 7), Report()});
    ReadPending();
    EXPECT_TRUE(packets.empty());

    Register();
    mouse.Send({Rel(REL_X, 3), Rel(REL_Y, -2), Key(BTN_LEFT, 1), Event(EV_MSC, MSC_SCAN, 0x90001), Report()});
    mouse.Send({Key(BTN_LEFT, 0), Report()});
    mouse.Send({Report()});
    mouse.Send({Rel(REL_WHEEL, -1), Report()});
    mouse.Send({Rel(REL_WHEEL, 1), Rel(REL_HWHEEL, 1), Report()});
    ASSERT_TRUE(ReadPackets(5));
    fine.Send({Rel(REL_WHEEL_HI_RES, 30), Report()});
    fine.Send({Rel(REL_WHEEL_HI_RES, 90), Rel(REL_WHEEL, 1), Report()});
    ASSERT_TRUE(ReadPackets(7));

    struct Expected {
        HANDLE device;
        USHORT buttonFlags, buttonData;
        LONG x, y;
    };
    const Expected expected[] = {
        {list[0].hDevice, 0x0001, 0, 3, -2},      {list[0].hDevice, 0x0002, 0, 0, 0},  {list[0].hDevice, 0x0400, 0xff88, 0, 0},
        {list[0].hDevice, 0x0400, 120, 0, 0},     {list[0].hDevice, 0x0800, 120, 0, 0}, {list[1].hDevice, 0x0400, 30, 0, 0},
        {list[1].hDevice, 0x0400, 90, 0, 0},
    };
    ASSERT_EQ(packets.size(), std::size(expected));
    for (std::size_t i = 0; i < packets.size(); ++i) {
        const RAWINPUT& p = packets[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(p.header.dwType, RIM_TYPEMOUSE);
        EXPECT_EQ(p.header.dwSize, sizeof(RAWINPUT));
        EXPECT_EQ(p.header.wParam, 0u);
        EXPECT_EQ(p.header.hDevice, expected[i].device);
        EXPECT_EQ(p.data.mouse.usFlags, 0);
        EXPECT_EQ(p.data.mouse.usButtonFlags, expected[i].buttonFlags);
        EXPECT_EQ(p.data.mouse.usButtonData, expected[i].buttonData);
        EXPECT_EQ(p.data.mouse.lLastX, expected[i].x);
        EXPECT_EQ(p.data.mouse.lLastY, expected[i].y);
    }
}

TEST_F(KernelRawInputTest, AMousePluggedInLaterOrAgainGetsAHandleNeverGivenAndIsRead) {
    devices.Add(4);
    ASSERT_EQ(Open(), "");
    auto list = List();
    Register();
    devices.Add(6).Send({Rel(REL_X, 4), Report()});
    ASSERT_TRUE(ReadPackets(1));
    // Plugged in again (umockdev 0.17 cannot make a node's number twice, so it comes back as
    // another node; a handle is never given twice either way).
    devices.Unplug(4);
    devices.Add(5).Send({Rel(REL_X, 5), Report()});
    ASSERT_TRUE(ReadPackets(2));

    EXPECT_EQ(packets[0].data.mouse.lLastX, 4);
    EXPECT_EQ(packets[1].data.mouse.lLastX, 5);
    std::vector<HANDLE> handles{list[0].hDevice, Handle(packets[0]), Handle(packets[1])};
    for (std::size_t i = 0; i < handles.size(); ++i) {
        EXPECT_GE(reinterpret_cast<std::uintptr_t>(handles[i]), 0x10000u);
        for (std::size_t j = 0; j < i; ++j) EXPECT_NE(handles[i], handles[j]);
    }
}

TEST_F(KernelRawInputTest, AMouseUnpluggedMidStreamStopsAlone) {
    auto& leaving = devices.Add(1);
    auto& staying = devices.Add(2);
    ASSERT_EQ(Open(), "");
    Register();
    testing::internal::CaptureStdout();
    leaving.Send({Rel(REL_X, 1), Report()});
    staying.Send({Rel(REL_X, 2), Report()});
    ASSERT_TRUE(ReadPackets(2));
    leaving.Send({Rel(REL_X, 1), Report()});  // still unread when it goes
    devices.Unplug(1);
    for (int x : {3, 4}) {
        staying.Send({Rel(REL_X, x), Report()});
        ASSERT_TRUE(ReadUntil([&] { return packets.back().data.mouse.lLastX == x; }));
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(List().size(), 1u);
}

TEST_F(KernelRawInputTest, LostEventsGiveBackTheButtonsWithoutMadeUpPackets) {
    auto& mouse = devices.Add(3, {MockKind::Mouse, "Busy Mouse"});
    ASSERT_EQ(Open(), "");
    Register();
    mouse.Send({Key(BTN_LEFT, 1), Report()});
    ASSERT_TRUE(ReadPackets(1));
    const std::string line = "/dev/input/event3 (Busy Mouse): events were lost while Mistrel was busy; its buttons were read again\n";

    // The kernel's buffer overflowed in the middle of a frame, while the left button was let go
    // and the right one pressed.
    testing::internal::CaptureStdout();
    mouse.Send({Rel(REL_X, 5), Event(EV_SYN, SYN_DROPPED, 0)});
    mouse.Hold(BTN_LEFT, false);
    mouse.Hold(BTN_RIGHT, true);
    ASSERT_TRUE(ReadPackets(2));
    ReadThrough(mouse);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), line);
    ASSERT_EQ(packets.size(), 2u);
    EXPECT_EQ(packets[1].data.mouse.usButtonFlags, 0x0002 | 0x0004);
    EXPECT_EQ(packets[1].data.mouse.lLastX, 0);

    // Nothing changed in the gap: no packet at all.
    testing::internal::CaptureStdout();
    mouse.Send({Rel(REL_X, 5), Event(EV_SYN, SYN_DROPPED, 0)});
    ReadPending();
    ReadThrough(mouse);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), line);
    EXPECT_EQ(packets.size(), 2u);

    // And the buttons go on from the state read back.
    mouse.Send({Key(BTN_RIGHT, 0), Report()});
    ASSERT_TRUE(ReadPackets(3));
    EXPECT_EQ(packets[2].data.mouse.usButtonFlags, 0x0008);
}

// A udev monitor whose socket overflows when told: everything waiting on it is lost, and the
// receive fails with ENOBUFS, as the kernel reports it. Watching a mouse fails with watchError
// while that is set.
class OverflowingMonitor : public KernelRawInput {
public:
    bool overflow = false;
    int watchError = 0;

protected:
    udev_device* ReceiveDevice(udev_monitor* monitor) override {
        if (!overflow) return KernelRawInput::ReceiveDevice(monitor);
        overflow = false;
        while (udev_device* lost = KernelRawInput::ReceiveDevice(monitor)) udev_device_unref(lost);
        errno = ENOBUFS;
        return nullptr;
    }
    int WatchDescriptor(int epoll, int fd, epoll_event& watch) override {
        if (!watchError) return KernelRawInput::WatchDescriptor(epoll, fd, watch);
        errno = watchError;
        return -1;
    }
};

// After an overflow the devices are listed again: a mouse whose coming was lost is read with a
// handle of its own, one whose going was lost is dropped.
TEST_F(KernelRawInputTest, AfterTheMonitorLostEventsTheDevicesAreListedAgain) {
    devices.Add(4);
    auto made = std::make_unique<OverflowingMonitor>();
    OverflowingMonitor& monitor = *made;
    ASSERT_EQ(Open(std::move(made)), "");
    auto list = List();
    Register();

    monitor.overflow = true;
    auto& late = devices.Add(6);
    devices.Unplug(4);
    late.Send({Rel(REL_X, 6), Report()});
    ASSERT_TRUE(ReadPackets(1)) << "the mouse plugged in during the overflow is not read";
    EXPECT_NE(Handle(packets[0]), list[0].hDevice);
    auto listed = List();
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].hDevice, Handle(packets[0]));
}

// Every listing after an overflow tries the mice that are not read again: each says why once,
// and again only when its reason changes.
TEST_F(KernelRawInputTest, AMouseNotReadIsSaidOnceAReasonHoweverOftenTheDevicesAreListed) {
    devices.AddUnopenableMouse(3);
    devices.Add(4);
    auto made = std::make_unique<OverflowingMonitor>();
    OverflowingMonitor& monitor = *made;
    ASSERT_EQ(Open(std::move(made)), "/dev/input/event3 (Lost Mouse): cannot be opened: No such file or directory\n");
    Register();
    // The device plugged in makes the monitor readable, and the overflow has the devices listed
    // again.
    auto listAgainWith = [&](int number, MockMake make) -> MockInputDevice& {
        monitor.overflow = true;
        auto& device = devices.Add(number, std::move(make));
        EXPECT_TRUE(ReadUntil([&] { return !monitor.overflow; })) << "no overflow with event" << number;
        return device;
    };
    const MockMake keyboard{MockKind::Keyboard, "Keyboard"};

    testing::internal::CaptureStdout();
    monitor.watchError = ENOSPC;
    auto& unwatched = listAgainWith(5, {});
    listAgainWith(6, keyboard);
    monitor.watchError = ENOMEM;
    listAgainWith(7, keyboard);
    listAgainWith(8, keyboard);
    monitor.watchError = 0;
    listAgainWith(9, keyboard);
    unwatched.Send({Rel(REL_X, 5), Report()});
    ASSERT_TRUE(ReadPackets(1)) << "the mouse watched at last is not read";
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "/dev/input/event5 (Mock Mouse): cannot be watched for input: No space left on device\n"
              "/dev/input/event5 (Mock Mouse): cannot be watched for input: Cannot allocate memory\n");
    EXPECT_EQ(List().size(), 6u);
}

// A source that cannot watch the first mouse it opens, as when the epoll set is full.
class UnwatchableFirstMouse : public KernelRawInput {
protected:
    int WatchDescriptor(int epoll, int fd, epoll_event& watch) override {
        if (watched_++ > 0) return KernelRawInput::WatchDescriptor(epoll, fd, watch);
        errno = ENOSPC;
        return -1;
    }

private:
    int watched_ = 0;
};

// A mouse that cannot be watched gets one line, a note for the memo, and is not listed as if it
// were read; the others are read.
TEST_F(KernelRawInputTest, AMouseThatCannotBeWatchedIsSaidAndNotListed) {
    devices.Add(4);
    auto& watched = devices.Add(5);
    ASSERT_EQ(Open(std::make_unique<UnwatchableFirstMouse>()),
              "/dev/input/event4 (Mock Mouse): cannot be watched for input: No space left on device\n");
    ASSERT_EQ(notes, std::vector<std::string>{"/dev/input/event4 (Mock Mouse): cannot be watched for input: No space left on device"});
    auto list = List();
    ASSERT_EQ(list.size(), 1u);
    Register();
    watched.Send({Rel(REL_X, 5), Report()});
    ASSERT_TRUE(ReadPackets(1));
    EXPECT_EQ(Handle(packets[0]), list[0].hDevice);
}

// Root opens a file whatever its mode: while this lasts, the calling thread has that power no
// longer (CAP_DAC_OVERRIDE and CAP_DAC_READ_SEARCH leave its effective set), so that a node's
// mode refuses it as it refuses a user. For a user it changes nothing.
class AsAUser {
public:
    AsAUser() {
        EXPECT_EQ(syscall(SYS_capget, &header_, saved_), 0);
        __user_cap_data_struct lowered[2] = {saved_[0], saved_[1]};
        lowered[0].effective &= ~(CAP_TO_MASK(CAP_DAC_OVERRIDE) | CAP_TO_MASK(CAP_DAC_READ_SEARCH));
        EXPECT_EQ(syscall(SYS_capset, &header_, lowered), 0);
    }
    ~AsAUser() { EXPECT_EQ(syscall(SYS_capset, &header_, saved_), 0); }
    AsAUser(const AsAUser&) = delete;
    AsAUser& operator=(const AsAUser&) = delete;

private:
    __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved_[2]{};
};

// Kernel mode or not, and the lines start-up prints, for the devices there are, as a user who
// is given no access to them would see them.
TEST(KernelRawInputStart, SaysWhyAMouseCannotBeRead) {
    struct Case {
        const char* name;
        std::function<void(MockInputDevices&)> plug;
        bool kernelMode;
        std::string printed;
    };
    const std::string lost = "/dev/input/event3 (Lost Mouse): cannot be opened: No such file or directory\n";
    const std::string forbidden =
        "/dev/input/event3 (Forbidden Mouse): cannot be opened: Permission denied. Give your user access to mice with Mistrel's udev "
        "rule or the input group: see \"Several mice on Wayland\" in the manual (man mistrel) or in README.md\n";
    const Case cases[] = {
        {"no input device", [](MockInputDevices&) {}, false, ""},
        {"keyboards and a touchpad only",
         [](MockInputDevices& d) {
             d.Add(1, {MockKind::Keyboard, "Keyboard"});
             d.Add(2, {MockKind::Touchpad, "Touchpad"});
             d.Add(5, {MockKind::MouseAndKeyboard, "Receiver"});
         },
         false, ""},
        {"a mouse that cannot be opened beside one that can",
         [](MockInputDevices& d) {
             d.AddUnopenableMouse(3);
             d.Add(4);
         },
         true, lost},
        {"a mouse its user may not open beside one that can",
         [](MockInputDevices& d) {
             d.AddForbiddenMouse(3);
             d.Add(4);
         },
         true, forbidden},
        {"no mouse can be opened", [](MockInputDevices& d) { d.AddUnopenableMouse(3); }, false,
         lost + "No mouse device could be opened: Mistrel reads the mice through X11 alone\n"},
    };
    for (const auto& c : cases) {
        MockInputDevices devices;
        c.plug(devices);
        AsAUser user;
        testing::internal::CaptureStdout();
        std::vector<std::string> notes;
        auto source = OpenKernelRawInput(notes, "X11 alone");
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.printed) << c.name;
        // Each line says why a mouse is not read: each is a note for the memo too.
        std::string noted;
        for (const auto& note : notes) noted += note + "\n";
        EXPECT_EQ(noted, c.printed) << c.name;
        EXPECT_EQ(source != nullptr, c.kernelMode) << c.name;
        if (!source) continue;
        std::vector<RAWINPUTDEVICELIST> listed;
        source->ListDevices(listed);
        EXPECT_EQ(listed.size(), 1u) << c.name;
    }
}

}  // namespace
