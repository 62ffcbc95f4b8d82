// Starting the program on its own server with virtual mice, and reading what it drew and logged.
#include <gtest/gtest.h>

#include "running_program.h"

#include "log_records.h"
#include "reference_record.h"

#include <stdexcept>

namespace {

// The form's background, and the inside of a marker drawn over it by exclusive-or with white.
constexpr std::uint32_t kMarkerInside = 0xD4D0C8 ^ 0xFFFFFF;

}  // namespace

RunningProgram::RunningProgram(int mice, const std::function<void(RunningProgram&)>& beforeStart) {
    client = std::make_unique<XClient>(xvfb.Display());
    this->mice = std::make_unique<VirtualMice>(client->display(), mice);
    if (beforeStart) beforeStart(*this);
    program = std::make_unique<ProgramProcess>(directory.Path(), xvfb.Display());
    auto found = client->WaitForFocusedWindow("Corvane");
    if (!found) throw std::runtime_error("the window did not open with the focus: " + program->Stderr());
    window = *found;
}

RunningProgram::~RunningProgram() { EXPECT_EQ(XClient::Errors(), clientErrors_) << "X errors met by the test's own requests"; }

bool RunningProgram::SendPackets() {
    for (int i = 0; i < kPackets; ++i) mice->Move(0, 1, 0);
    mice->Sync();
    moved_ += kPackets;
    return WaitForMarkerAt(kStartX + moved_, kTrackY);
}

// A pixel inside the 6 × 6 marker that stands to the right of (x, y), off the trail's row.
bool RunningProgram::MarkerAt(int x, int y) { return client->Pixel(window, x + 4, y - 1) == kMarkerInside; }

bool RunningProgram::WaitForMarkerAt(int x, int y) {
    return WaitUntil([&] { return MarkerAt(x, y); });
}

std::optional<int> RunningProgram::Close() {
    XSync(display(), False);
    client->RequestClose(window);
    return program->Wait();
}

std::vector<std::string> RunningProgram::Records() const { return LogRecords(ReadFile(directory.File("log.txt"))); }

std::string MotionRecord(int index, int dx, int dy) {
    RAWMOUSE mouse{};
    mouse.lLastX = dx;
    mouse.lLastY = dy;
    std::string record = ReferenceRecord(index, mouse);
    return record.substr(0, record.size() - 2);
}
