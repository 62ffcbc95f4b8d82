// The device lines start-up writes into the memo in kernel mode, on mice, a keyboard and a
// touchpad made by umockdev: the X server's virtual pointer first, the kernel's mice in node
// order with the table's next entries, then the keyboards and the other devices; after them, why
// a mouse cannot be read, as the program prints it.
#include <gtest/gtest.h>

#include "in_process_program.h"
#include "mock_input_devices.h"

#include <string>
#include <vector>

namespace {

TEST(KernelModeMemo, ListsTheVirtualPointerThenTheKernelsMiceThenKeyboardsAndOthersThenWhatCannotBeRead) {
    // Made before the program, which lists them at start-up; kept until the process ends.
    static MockInputDevices devices;
    devices.Add(9, {MockKind::Mouse, "Third Mouse"});
    devices.Add(2, {MockKind::Keyboard, "Mock Keyboard"});
    devices.Add(4, {MockKind::Mouse, "First Mouse"});
    devices.Add(7, {MockKind::Touchpad, "Mock Touchpad"});
    devices.Add(6, {MockKind::Mouse, "Second Mouse"});
    devices.AddUnopenableMouse(3, "Lost \x1b[1mSouris \xc3\xa9");
    TForm1& form = InProcessProgram::Get().Form();

    // Kernel devices take handles from 65536 on, in node order; Xvfb's own mouse and keyboard
    // (6 and 7) are left out, its virtual core XTEST pointer and keyboard (4 and 5) are not.
    const std::vector<std::string> expected = {
        "0 4  Mouse",       "Amouse[0] = 4",     "1 65537  Mouse", "Amouse[1] = 65537", "2 65538  Mouse", "Amouse[2] = 65538",
        "3 65540  Mouse",   "Amouse[3] = 65540", "4 5  Keyboard",  "5 65536  Keyboard", "6 65539  HID",
        "/dev/input/event3 (Lost \\x1b[1mSouris \xc3\xa9): cannot be opened: No such file or directory",
    };
    std::vector<std::string> shown;
    for (int i = 0; i < form.Memo1->Lines->Count(); ++i) shown.push_back((*form.Memo1->Lines)[i]);
    EXPECT_EQ(shown, expected);
}

}  // namespace
