// The device list of the platform's own user32.dll, on a live X server: the fill answers from the
// list the count query counted, so a device plugged in between the two calls does not make it fail.
#include <gtest/gtest.h>

#include "in_process_program.h"
#include "raw_input.h"
#include "virtual_mice.h"

#include <algorithm>
#include <vector>

namespace {

TEST(DeviceList, FillAnswersFromTheListCounted) {
    InProcessProgram& program = InProcessProgram::Get();
    auto list = reinterpret_cast<GetRawInputDeviceList_t>(
        reinterpret_cast<void (*)()>(GetProcAddress(LoadLibraryA("user32.dll"), "GetRawInputDeviceList")));
    ASSERT_NE(list, nullptr);

    UINT counted = 0;
    ASSERT_EQ(list(nullptr, &counted, sizeof(RAWINPUTDEVICELIST)), 0u);
    // A mouse plugged in, and the program told of it, between the count and the fill.
    VirtualMice plugged(program.Client().display(), 1);
    program.Pump();
    std::vector<RAWINPUTDEVICELIST> filled(counted);
    UINT size = counted;
    EXPECT_EQ(list(filled.data(), &size, sizeof(RAWINPUTDEVICELIST)), counted);

    // The next count has the new mouse's two slaves, pointer and keyboard; the first fill gave
    // entries of that list.
    UINT now = 0;
    ASSERT_EQ(list(nullptr, &now, sizeof(RAWINPUTDEVICELIST)), 0u);
    EXPECT_EQ(now, counted + 2);
    std::vector<RAWINPUTDEVICELIST> current(now);
    ASSERT_EQ(list(current.data(), &now, sizeof(RAWINPUTDEVICELIST)), now);
    for (const auto& device : filled)
        EXPECT_TRUE(std::any_of(current.begin(), current.end(),
                                [&](const auto& d) { return d.hDevice == device.hDevice && d.dwType == device.dwType; }));
}

}  // namespace
