// Raw input start-up on fake user32 modules: every failure path, the device and table lines in
// the memo, the mouse table, and what a second call does.
#include <gtest/gtest.h>

#include "fake_user32.h"
#include "in_process_program.h"
#include "log_stream.h"
#include "raw_input.h"
#include "scarce_address_space.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

HANDLE Handle(std::uintptr_t value) { return reinterpret_cast<HANDLE>(value); }

std::vector<RAWINPUTDEVICELIST> Mice(int count) {
    std::vector<RAWINPUTDEVICELIST> mice;
    for (int i = 0; i < count; ++i) mice.push_back({Handle(100 + i), RIM_TYPEMOUSE});
    return mice;
}

class RawInputStart : public ::testing::Test {
protected:
    void SetUp() override {
        raw_input_reset();
        linesBefore = program.Form().Memo1->Lines->Count();
    }
    void TearDown() override { raw_input_reset(); }

    // Calls raw_input_init and returns its result, with the lines it added and what it printed.
    int Start() {
        ::testing::internal::CaptureStdout();
        int result = raw_input_init(&program.Form());
        printed = ::testing::internal::GetCapturedStdout();
        added.clear();
        for (int i = linesBefore; i < program.Form().Memo1->Lines->Count(); ++i) added.push_back((*program.Form().Memo1->Lines)[i]);
        linesBefore = program.Form().Memo1->Lines->Count();
        return result;
    }

    static bool Empty() {
        const RawInputState& state = raw_input_state;
        return state.mouse_count == 0 && !state.RegisterRawInputDevices_f && !state.GetRawInputData_f && !state.GetRawInputDeviceList_f &&
               !state.packet_buffer && state.packet_buffer_size == 0 && std::all_of(std::begin(state.Amouse), std::end(state.Amouse), [](HANDLE h) { return !h; });
    }

    InProcessProgram& program = InProcessProgram::Get();
    FakeUser32 module;
    int linesBefore = 0;
    std::string printed;
    std::vector<std::string> added;
};

struct FailureCase {
    const char* name;
    void (*arrange)(FakeUser32&);
    // Whether the heap refuses a block of gigabytes, as in a 32-bit process, whatever this
    // machine's memory.
    bool scarceAddressSpace = false;
};

class RawInputStartFailure : public RawInputStart, public ::testing::WithParamInterface<FailureCase> {};

// Each failure before the registration: result 0, the state empty again, no memo line, nothing printed.
TEST_P(RawInputStartFailure, LeavesEverythingEmptyAndSilent) {
    GetParam().arrange(module);
    module.devices = Mice(2);
    int result = -1;
    if (GetParam().scarceAddressSpace) WithScarceAddressSpace([&] { result = Start(); });
    else result = Start();
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(Empty());
    EXPECT_TRUE(added.empty());
    EXPECT_EQ(printed, "");
    EXPECT_FALSE(module.registered);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RawInputStartFailure,
    ::testing::Values(FailureCase{"LibraryMissing", [](FakeUser32&) { ReplaceModule("user32.dll", nullptr); }},
                      FailureCase{"RegisterMissing", [](FakeUser32& m) { m.exportsRegister = false; }},
                      FailureCase{"DataMissing", [](FakeUser32& m) { m.exportsData = false; }},
                      FailureCase{"DeviceListMissing", [](FakeUser32& m) { m.exportsList = false; }},
                      FailureCase{"CountQueryFails", [](FakeUser32& m) { m.countResult = static_cast<UINT>(-1); }},
                      FailureCase{"ArrayCannotBeAllocated", [](FakeUser32& m) { m.reportedCount = 0xFFFFFFFF; }, true},
                      FailureCase{"FillFails", [](FakeUser32& m) { m.fillResult = static_cast<UINT>(-1); }}),
    [](const auto& info) { return std::string(info.param.name); });

struct ListingCase {
    const char* name;
    std::vector<RAWINPUTDEVICELIST> devices;
    std::vector<std::string> lines;
    std::vector<std::uintptr_t> mice;
};

class RawInputStartListing : public RawInputStart, public ::testing::WithParamInterface<ListingCase> {};

// A successful start: one device line per examined entry, a table line per mouse, registered for all mice.
TEST_P(RawInputStartListing, ListsDevicesAndRemembersMice) {
    module.devices = GetParam().devices;
    EXPECT_EQ(Start(), 1);
    EXPECT_EQ(added, GetParam().lines);
    EXPECT_EQ(printed, "");
    ASSERT_EQ(raw_input_state.mouse_count, static_cast<int>(GetParam().mice.size()));
    for (std::size_t i = 0; i < RAW_INPUT_MAX_DEVICES; ++i)
        EXPECT_EQ(raw_input_state.Amouse[i], Handle(i < GetParam().mice.size() ? GetParam().mice[i] : 0)) << "slot " << i;
    ASSERT_TRUE(module.registered);
    EXPECT_EQ(module.registered->usUsagePage, 1);
    EXPECT_EQ(module.registered->usUsage, 2);
    EXPECT_EQ(module.registered->dwFlags, 0u);
    EXPECT_EQ(module.registered->hwndTarget, nullptr);
    EXPECT_EQ(raw_input_state.packet_buffer, nullptr);
    EXPECT_EQ(raw_input_state.packet_buffer_size, 0u);
}

std::vector<RAWINPUTDEVICELIST> TwelveWithMiceAt3And11() {
    std::vector<RAWINPUTDEVICELIST> devices;
    for (int i = 0; i < 12; ++i) devices.push_back({Handle(200 + i), i == 3 || i == 11 ? RIM_TYPEMOUSE : RIM_TYPEKEYBOARD});
    return devices;
}

std::vector<std::string> TenMiceLines() {
    std::vector<std::string> lines;
    for (int i = 0; i < 10; ++i) {
        lines.push_back(std::to_string(i) + " " + std::to_string(100 + i) + "  Mouse");
        lines.push_back("Amouse[" + std::to_string(i) + "] = " + std::to_string(100 + i));
    }
    return lines;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RawInputStartListing,
    ::testing::Values(
        ListingCase{"OneOfEachType",
                    {{Handle(65), RIM_TYPEMOUSE}, {Handle(67), RIM_TYPEKEYBOARD}, {Handle(0), RIM_TYPEMOUSE}, {Handle(71), RIM_TYPEHID}},
                    {"0 65  Mouse", "Amouse[0] = 65", "1 67  Keyboard", "2 0  Mouse", "3 71  HID"},
                    {65}},
        ListingCase{"TwelveDevicesWithMiceAt3And11",
                    TwelveWithMiceAt3And11(),
                    {"0 200  Keyboard", "1 201  Keyboard", "2 202  Keyboard", "3 203  Mouse", "Amouse[0] = 203", "4 204  Keyboard",
                     "5 205  Keyboard", "6 206  Keyboard", "7 207  Keyboard", "8 208  Keyboard", "9 209  Keyboard"},
                    {203}},
        ListingCase{"TenMiceFillTheTable", Mice(10), TenMiceLines(), {100, 101, 102, 103, 104, 105, 106, 107, 108, 109}},
        ListingCase{"UnknownTypeAndTopBitHandle",
                    {{Handle(9), 7}, {Handle(0x80000005u), RIM_TYPEMOUSE}},
                    {"0 9  ", "1 -2147483643  Mouse", "Amouse[0] = -2147483643"},
                    {0x80000005u}},
        ListingCase{"NoDevices", {}, {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// A device removed between the count and the fill leaves fewer entries than counted: only the
// entries the platform filled are examined.
TEST_F(RawInputStart, ExaminesOnlyTheEntriesFilled) {
    module.devices = Mice(2);
    module.reportedCount = 3;
    EXPECT_EQ(Start(), 1);
    EXPECT_EQ(added, (std::vector<std::string>{"0 100  Mouse", "Amouse[0] = 100", "1 101  Mouse", "Amouse[1] = 101"}));
    EXPECT_EQ(raw_input_state.mouse_count, 2);
}

TEST_F(RawInputStart, RefusedRegistrationReportsTheErrorAndKeepsTheTable) {
    module.devices = Mice(1);
    module.registerResult = FALSE;
    module.registerError = 0x57;
    EXPECT_EQ(Start(), 0);
    EXPECT_EQ(printed, "RegisterRawInputDevices_f failed: 0x00000057\n");
    EXPECT_EQ(added, (std::vector<std::string>{"0 100  Mouse", "Amouse[0] = 100"}));
    EXPECT_EQ(raw_input_state.mouse_count, 1);
    EXPECT_NE(raw_input_state.RegisterRawInputDevices_f, nullptr);
    EXPECT_NE(raw_input_state.GetRawInputData_f, nullptr);
}

// After a start that reached the registration, accepted or refused, a second call returns 1 at
// once: no platform call, no memo line, nothing printed.
TEST_F(RawInputStart, SecondCallAfterRegistrationDoesNothing) {
    for (BOOL accepted : {TRUE, FALSE}) {
        raw_input_reset();
        module.devices = Mice(1);
        module.registerResult = accepted;
        Start();
        int calls = module.calls;
        EXPECT_EQ(Start(), 1) << "accepted " << accepted;
        EXPECT_EQ(module.calls, calls);
        EXPECT_TRUE(added.empty());
        EXPECT_EQ(printed, "");
    }
}

TEST_F(RawInputStart, SecondCallAfterFailureRunsAgain) {
    module.devices = Mice(1);
    module.countResult = static_cast<UINT>(-1);
    EXPECT_EQ(Start(), 0);
    module.countResult = 0;
    EXPECT_EQ(Start(), 1);
    EXPECT_EQ(added, (std::vector<std::string>{"0 100  Mouse", "Amouse[0] = 100"}));
}

// The window's creation handler adds its own line after the refused registration's. The log is
// closed first, so that the handler opens it anew and leaves it open and unfailed, as it was.
TEST_F(RawInputStart, CreationReportsARefusedRegistrationInTwoLines) {
    module.devices = Mice(1);
    module.registerResult = FALSE;
    module.registerError = 5;
    logFile.close();
    ::testing::internal::CaptureStdout();
    program.Form().FormCreate(&program.Form());
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "RegisterRawInputDevices_f failed: 0x00000005\nraw_input_init() failed\n");
}

}  // namespace
