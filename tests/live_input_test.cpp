// The real program as a process on a server of its own, fed by virtual mice: each raw event of
// a mouse becomes one record in log.txt, with the mouse's index, motion, buttons and wheel,
// while the window has the focus, and none while it has not.
#include <gtest/gtest.h>

#include "program_process.h"
#include "reference_record.h"
#include "virtual_mice.h"
#include "x_client.h"
#include "xvfb.h"

#include <X11/extensions/XInput2.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

// The mouse index the program gives a device: its place among the pointers with X and Y axes,
// which it lists first, in id order; -1 from the eleventh on.
int ExpectedIndex(Display* display, int deviceId) {
    int count = 0;
    XIDeviceInfo* info = XIQueryDevice(display, XIAllDevices, &count);
    std::vector<int> mice;
    for (int i = 0; i < count; ++i) {
        if (info[i].use == XIMasterPointer || info[i].use == XIMasterKeyboard) continue;
        bool x = false, y = false;
        for (int c = 0; c < info[i].num_classes; ++c)
            if (info[i].classes[c]->type == XIValuatorClass) {
                int number = reinterpret_cast<const XIValuatorClassInfo*>(info[i].classes[c])->number;
                x = x || number == 0;
                y = y || number == 1;
            }
        if (x && y) mice.push_back(info[i].deviceid);
    }
    XIFreeDeviceInfo(info);
    std::sort(mice.begin(), mice.end());
    auto found = std::find(mice.begin(), mice.end(), deviceId);
    int index = static_cast<int>(found - mice.begin());
    return found == mice.end() || index >= 10 ? -1 : index;
}

// One record as log.txt stores it: its CR LF as CR CR LF.
std::string Record(int index, unsigned buttonFlags, unsigned buttonData, int dx, int dy) {
    RAWMOUSE mouse{};
    mouse.usButtonFlags = static_cast<USHORT>(buttonFlags);
    mouse.usButtonData = static_cast<USHORT>(buttonData);
    mouse.lLastX = dx;
    mouse.lLastY = dy;
    std::string record = ReferenceRecord(index, mouse);
    return record.insert(record.size() - 1, "\r");
}

std::string Motion(int index, int dx, int dy) { return Record(index, 0, 0, dx, dy); }

class LiveInputTest : public testing::Test {
protected:
    void SetUp() override {
        program_.emplace(directory_.Path(), xvfb_.Display());
        auto window = client_.WaitForFocusedWindow("Corvane");
        ASSERT_TRUE(window) << "the window did not open with the focus; " << program_->Stderr();
        window_ = *window;
    }

    Display* display() { return client_.display(); }

    void GiveFocusBack() {
        XSetInputFocus(display(), window_, RevertToParent, CurrentTime);
        XSync(display(), False);
    }

    // Closes the window as the user would; log.txt once the program has ended.
    std::string CloseAndReadLog() {
        XSync(display(), False);
        client_.RequestClose(window_);
        EXPECT_EQ(program_->Wait(), 0) << program_->Stderr();
        return ReadFile(directory_.File("log.txt"));
    }

    Xvfb xvfb_;
    XClient client_{xvfb_.Display()};
    // Made before the program starts, so that they are among the mice it finds.
    VirtualMice mice_{display(), 3};
    TempDirectory directory_;
    std::optional<ProgramProcess> program_;
    Window window_ = 0;
};

// What pressing and releasing an X button reports; the wheel buttons report only their press.
struct ButtonCase {
    unsigned button;
    unsigned pressFlags, pressData;
    std::optional<unsigned> releaseFlags;
};

const ButtonCase buttonCases[] = {
    {1, 0x0001, 0, 0x0002}, {2, 0x0010, 0, 0x0020}, {3, 0x0004, 0, 0x0008}, {8, 0x0040, 0, 0x0080}, {9, 0x0100, 0, 0x0200},
    {4, 0x0400, 0x0078, {}}, {5, 0x0400, 0xFF88, {}}, {6, 0x0800, 0xFF88, {}}, {7, 0x0800, 0x0078, {}},
};

TEST_F(LiveInputTest, RecordsEachPacketWithItsMouseIndex) {
    int index[3];
    for (int i = 0; i < 3; ++i) index[i] = ExpectedIndex(display(), mice_.DeviceId(i));
    // Xvfb's own pointers come first, then the mice in the order they were made.
    ASSERT_GT(index[0], 0);
    EXPECT_EQ(index[1], index[0] + 1);
    EXPECT_EQ(index[2], index[0] + 2);

    std::string expected;
    const int motions[][2] = {{3, -2}, {-5, 7}, {11, 1}, {-1, -1}};
    for (int step = 0; step < 4; ++step) {
        int mouse = step % 3;
        mice_.Move(mouse, motions[step][0], motions[step][1]);
        expected += Motion(index[mouse], motions[step][0], motions[step][1]);
    }
    for (std::size_t c = 0; c < std::size(buttonCases); ++c) {
        const ButtonCase& button = buttonCases[c];
        int mouse = static_cast<int>(c % 3);
        mice_.Button(mouse, button.button, true);
        mice_.Button(mouse, button.button, false);
        expected += Record(index[mouse], button.pressFlags, button.pressData, 0, 0);
        if (button.releaseFlags) expected += Record(index[mouse], *button.releaseFlags, 0, 0, 0);
    }
    EXPECT_EQ(CloseAndReadLog(), expected);
}

TEST_F(LiveInputTest, NothingIsRecordedWhileAnotherWindowHasTheFocus) {
    const int first = ExpectedIndex(display(), mice_.DeviceId(0));
    const int second = ExpectedIndex(display(), mice_.DeviceId(1));
    mice_.Move(0, 1, 2);

    client_.FocusRoot();
    mice_.Move(0, 20, 20);
    mice_.Button(1, 1, true);
    mice_.Button(1, 1, false);
    mice_.Button(1, 4, true);
    mice_.Button(0, 3, true);

    // Each event counts by the focus when it was sent: the release comes, its press did not.
    GiveFocusBack();
    mice_.Button(0, 3, false);

    // Another application's window takes the focus.
    Window other = XCreateSimpleWindow(display(), DefaultRootWindow(display()), 0, 0, 50, 50, 0, 0, 0);
    XMapWindow(display(), other);
    XSync(display(), False);
    XSetInputFocus(display(), other, RevertToParent, CurrentTime);
    XSync(display(), False);
    mice_.Move(1, -20, 5);

    GiveFocusBack();
    mice_.Move(1, 3, 4);

    EXPECT_EQ(CloseAndReadLog(), Motion(first, 1, 2) + Record(first, 0x0008, 0, 0, 0) + Motion(second, 3, 4));
}

TEST_F(LiveInputTest, MouseAddedAfterStartUpHasNoIndex) {
    VirtualMice late(display(), 1);
    // The program selects the new mouse's events once it hears of it; until then its motion goes
    // unseen. Move it until records reach the file (a buffer of 4096 characters fills first).
    const std::string log = directory_.File("log.txt");
    ASSERT_TRUE(WaitUntil([&] {
        for (int i = 0; i < 40; ++i) late.Move(0, 1, 0);
        late.Sync();
        return std::filesystem::file_size(log) > 0;
    }));
    late.Move(0, 4, 5);
    mice_.Move(2, 6, 7);

    std::string records = CloseAndReadLog();
    const std::string seen = Motion(-1, 1, 0);
    std::size_t count = 0;
    while (records.compare(count * seen.size(), seen.size(), seen) == 0) ++count;
    EXPECT_GT(count, 0u);
    EXPECT_EQ(records.substr(count * seen.size()), Motion(-1, 4, 5) + Motion(ExpectedIndex(display(), mice_.DeviceId(2)), 6, 7));
}

}  // namespace
