// Starting the program on sway, and what the tests ask of it and of its log.
#include "sway_program.h"

#include <gtest/gtest.h>

#include "log_records.h"
#include "wayland_dispatch.h"
#include "x_client.h"

std::vector<std::string> After(const std::vector<std::string>& records, std::size_t count) {
    return {records.begin() + static_cast<long>(std::min(count, records.size())), records.end()};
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
}

bool SwayProgram::WindowShown() const {
    const std::string tree = sway.Query("get_tree");
    return tree.find("\"app_id\": \"org.mistrel.Mistrel\"") != std::string::npos && tree.find("\"name\": \"Corvane\"") != std::string::npos;
}

std::size_t SwayProgram::FocusWith(const std::string& seat, const std::string& releaseRecord) {
    auto recorded = [&] {
        const auto records = Records();
        return std::find(records.begin(), records.end(), releaseRecord) != records.end();
    };
    for (int attempt = 0; attempt < 10; ++attempt) {
        devices.Click(seat);
        if (WaitUntil(recorded, std::chrono::seconds(2))) return Records().size();
    }
    ADD_FAILURE() << "the click of " << seat << " was not recorded; standard error: " << program->Stderr()
                  << "; log: " << ReadFile(directory.File("log.txt"));
    return Records().size();
}

std::vector<std::string> SwayProgram::Records() const { return LogRecords(ReadFile(directory.File("log.txt"))); }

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
