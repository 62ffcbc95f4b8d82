// Starting the program on sway, and what the tests ask of it and of its log.
#include "sway_program.h"

#include <gtest/gtest.h>

#include "log_records.h"
#include "reference_record.h"
#include "running_program.h"
#include "wayland_dispatch.h"
#include "x_client.h"

std::vector<std::string> After(const std::vector<std::string>& records, std::size_t count) {
    return {records.begin() + static_cast<long>(std::min(count, records.size())), records.end()};
}

std::string ButtonRecord(int index, USHORT flags, short data) {
    RAWMOUSE mouse{};
    mouse.usButtonFlags = flags;
    mouse.usButtonData = static_cast<USHORT>(data);
    const std::string record = ReferenceRecord(index, mouse);
    return record.substr(0, record.size() - 2);
}

OtherWindow::OtherWindow(const HeadlessSway& sway) : display_(sway.SocketPath().c_str()), window_(display_, "Other", 200, 100, clWhite) {
    EXPECT_TRUE(DispatchUntil(display_, [&] { return !window_.Unpresented(); }, [&] { PresentIfDue(window_); }));
    wl_display_roundtrip(display_.display);
    EXPECT_TRUE(WaitUntil([&] { return sway.Query("get_tree").find("\"name\": \"Other\"") != std::string::npos; }))
        << "the other window did not open";
}

void SwayProgram::Start() {
    program = std::make_unique<ProgramProcess>(directory.Path(), "", sway.SocketPath());
    ASSERT_TRUE(WaitUntil([&] { return WindowShown(); })) << "the window did not open; " << program->Stderr();
    // The output's last pixel is the form's only once the window's picture fills the output.
    ASSERT_TRUE(WaitForPixel(HeadlessSway::kOutputWidth - 1, HeadlessSway::kOutputHeight - 1, kBackground))
        << "the window does not fill the output";
}

bool SwayProgram::WindowShown() const {
    const std::string tree = sway.Query("get_tree");
    return tree.find("\"app_id\": \"org.mistrel.Mistrel\"") != std::string::npos && tree.find("\"name\": \"Corvane\"") != std::string::npos;
}

std::size_t SwayProgram::FocusWith(const std::string& seat, int index) {
    for (int attempt = 0; attempt < 10; ++attempt) {
        devices.Click(seat);
        const std::string release = ButtonRecord(index, RI_MOUSE_LEFT_BUTTON_UP);
        if (!WaitUntil([&] { return RecordsThrough(release) > 0; }, std::chrono::seconds(2))) continue;
        // A click made again may be recorded after the one found: a motion of nothing, recorded
        // after all of them, marks their end (the seat's earlier motions may have made its record
        // too).
        const std::size_t clicked = RecordsThrough(release);
        devices.Move(seat, 0, 0);
        const std::string mark = MotionRecord(index, 0, 0);
        EXPECT_TRUE(WaitUntil([&] { return RecordsThrough(mark) > clicked; })) << "the motion after the click of " << seat << " was not recorded";
        return RecordsThrough(mark);
    }
    ADD_FAILURE() << "the click of " << seat << " was not recorded; standard error: " << program->Stderr()
                  << "; log: " << ReadFile(directory.File("log.txt"));
    return Records().size();
}

std::vector<std::string> SwayProgram::Records() const { return LogRecords(ReadFile(directory.File("log.txt"))); }

std::size_t SwayProgram::RecordsThrough(const std::string& record) const {
    const auto records = Records();
    return static_cast<std::size_t>(std::find(records.rbegin(), records.rend(), record).base() - records.begin());
}

// What the log holds is written at most a second after it was recorded.
bool SwayProgram::WaitForRecords(std::size_t count) const {
    return WaitUntil([&] { return Records().size() >= count; });
}

std::optional<int> SwayProgram::Close() {
    EXPECT_TRUE(sway.Command("[app_id=\"org.mistrel.Mistrel\"] kill"));
    return program->Wait();
}

::testing::AssertionResult SwayProgram::WaitForPixel(int x, int y, std::uint32_t color) const {
    std::uint32_t seen = 0;
    if (WaitUntil([&] { return (seen = sway.TakeScreenshot().Pixel(kClientX + x, kClientY + y)) == color; }))
        return ::testing::AssertionSuccess();
    char text[64];
    std::snprintf(text, sizeof text, "(%d, %d) is %06X, not %06X", x, y, seen, color);
    return ::testing::AssertionFailure() << text;
}
