// The program under load: four mice at once send well over a hundred thousand packets as fast as
// the server takes them. Every packet must reach the log, in each mouse's own order, and the
// tracks must end where the clamped sums of their motion put them.
#include <gtest/gtest.h>

#include "log_records.h"
#include "program_process.h"
#include "reference_record.h"
#include "slave_pointer.h"
#include "virtual_mice.h"
#include "x_client.h"
#include "xvfb.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

// Xvfb's own mouse is the second pointer the program lists (mouse index 1, track 1); the three
// virtual mice follow it with indexes 2, 3 and 4. Index 4 has no track.
constexpr int kSenders = 4;
constexpr int kFirstIndex = 1;
constexpr int kStepsPerSender = 34000;
constexpr int kTracks = 3;

struct Point {
    int x, y;
};
constexpr Point kTrackStarts[kTracks] = {{120, 120}, {150, 150}, {100, 100}};
constexpr Point kClient = {688, 349};

struct Box {
    int x, y, width, height;
    bool Intersects(const Box& other) const {
        return x < other.x + other.width && other.x < x + width && y < other.y + other.height && other.y < y + height;
    }
};

// What the program paints over the canvas or keeps from it: memo, edit box, button, and the
// labels with room for their longest readouts. A marker checked by its pixels must stay clear.
constexpr Box kControls[] = {{8, 8, 377, 105}, {464, 88, 121, 21}, {272, 296, 75, 25}, {40, 248, 130, 95}, {416, 304, 40, 13}};

constexpr std::uint32_t kMarkerColors[kTracks] = {0x00FF00, 0x00FF00, 0xFF00FF};

// The motion of sender s at step k: runs of steps one way on each axis, of 1 to 5 pixels
// across and 1 to 4 up or down, long enough to cross the window, so that the tracks clamp at
// its edges now and then.
Point Step(int s, int k) {
    int xRun = 185 + 37 * s, yRun = 130 + 23 * s;
    int dx = (1 + (k + s) % 5) * (k / xRun % 2 ? -1 : 1);
    int dy = (1 + (3 * k + s) % 4) * (k / yRun % 2 ? 1 : -1);
    return {dx, dy};
}

int Clamp(int position, int delta, int limit) { return std::clamp(position + delta, 0, limit); }

// The record a relative motion packet makes, without its line end.
std::string Record(int index, Point motion) {
    RAWMOUSE mouse{};
    mouse.lLastX = motion.x;
    mouse.lLastY = motion.y;
    std::string record = ReferenceRecord(index, mouse);
    return record.substr(0, record.size() - 2);
}

// The index a record names after "num ", or -2 when it has none.
int RecordIndex(const std::string& record) {
    int index = -2;
    std::sscanf(record.c_str(), "Mouse: num %d,", &index);
    return index;
}

class LoadTest : public testing::Test {
protected:
    void SetUp() override {
        pointer = std::make_unique<SlavePointer>(injector.display(), "Xvfb mouse");
        mice = std::make_unique<VirtualMice>(injector.display(), kSenders - 1);
        program = std::make_unique<ProgramProcess>(directory.Path(), xvfb.Display());
        auto found = client.WaitForFocusedWindow("Corvane");
        ASSERT_TRUE(found) << "the window did not open with the focus";
        window = *found;
        edit = client.EditBox(window);
        ASSERT_NE(edit, 0u) << "no edit box";
    }

    void Move(int sender, Point motion) {
        if (sender == 0) pointer->Move(motion.x, motion.y);
        else mice->Move(sender - 1, motion.x, motion.y);
        sent[sender].push_back(Record(kFirstIndex + sender, motion));
    }

    // Waits until the program has handled everything sent so far and its drawing has reached the
    // server.
    bool WaitForProgram() {
        XSync(injector.display(), False);
        return client.WaitForEventsHandled(edit);
    }

    Xvfb xvfb;
    XClient client{xvfb.Display()};
    XClient injector{xvfb.Display()};
    std::unique_ptr<SlavePointer> pointer;
    std::unique_ptr<VirtualMice> mice;
    TempDirectory directory;
    std::unique_ptr<ProgramProcess> program;
    Window window = 0;
    Window edit = 0;
    std::array<std::vector<std::string>, kSenders> sent;
};

TEST_F(LoadTest, EveryPacketIsLoggedInOrderAndEveryTrackEndsWhereItsClampedStepsLead) {
    ASSERT_EQ(client.GetGeometry(window).width, kClient.x);
    ASSERT_EQ(client.GetGeometry(window).height, kClient.y);

    std::array<Point, kTracks> ends;
    std::copy(std::begin(kTrackStarts), std::end(kTrackStarts), ends.begin());
    for (int k = 0; k < kStepsPerSender; ++k)
        for (int s = 0; s < kSenders; ++s) {
            Point motion = Step(s, k);
            Move(s, motion);
            if (s < kTracks) ends[s] = {Clamp(ends[s].x, motion.x, kClient.x), Clamp(ends[s].y, motion.y, kClient.y)};
        }
    ASSERT_TRUE(WaitForProgram()) << "the program did not catch up with the packets";

    // Each track's marker must stand at its end: one more packet moves the track to the right
    // edge, and the marker's removal must flip exactly the marker's box by exclusive-or.
    for (int t = 0; t < kTracks; ++t) {
        SCOPED_TRACE("track " + std::to_string(t + 1) + " ending at (" + std::to_string(ends[t].x) + ", " + std::to_string(ends[t].y) +
                     ")");
        const Box marker{ends[t].x, ends[t].y - 3, 6, 6};
        const Box around{marker.x - 4, marker.y - 4, marker.width + 8, marker.height + 8};
        ASSERT_TRUE(
            around.x >= 0 && around.y >= 0 && around.x + around.width <= kClient.x && around.y + around.height <= kClient.y &&
            std::none_of(std::begin(kControls), std::end(kControls), [&](const Box& control) { return control.Intersects(around); }))
            << "the motion pattern leaves this end where its marker cannot be seen whole; change the pattern";
        auto before = client.Pixels(window, around.x, around.y, around.width, around.height);
        Move(t, {2000, 0});
        ASSERT_TRUE(WaitForProgram());
        auto after = client.Pixels(window, around.x, around.y, around.width, around.height);

        // The bounds of the pixels that changed, but for the end's own row, where the new trail
        // segment runs.
        int left = kClient.x, top = kClient.y, right = -1, bottom = -1;
        for (int row = 0; row < around.height; ++row) {
            int y = around.y + row;
            if (y == ends[t].y) continue;
            for (int column = 0; column < around.width; ++column) {
                std::uint32_t flipped = before[row * around.width + column] ^ after[row * around.width + column];
                if (flipped == 0) continue;
                int x = around.x + column;
                EXPECT_TRUE(flipped == kMarkerColors[t] || flipped == 0xFFFFFF)
                    << "pixel (" << x << ", " << y << ") changed by " << std::hex << flipped;
                left = std::min(left, x), top = std::min(top, y);
                right = std::max(right, x), bottom = std::max(bottom, y);
            }
        }
        EXPECT_EQ(left, marker.x);
        EXPECT_EQ(top, marker.y);
        EXPECT_EQ(right, marker.x + marker.width - 1);
        EXPECT_EQ(bottom, marker.y + marker.height - 1);
    }

    client.RequestClose(window);
    ASSERT_EQ(program->Wait(std::chrono::seconds(120)), 0);

    auto records = LogRecords(ReadFile(directory.File("log.txt")));
    std::size_t total = 0;
    for (const auto& packets : sent) total += packets.size();
    EXPECT_EQ(records.size(), total) << "records in the log against packets sent";

    std::map<int, std::vector<std::string>> received;
    for (const auto& record : records) received[RecordIndex(record)].push_back(record);
    for (int s = 0; s < kSenders; ++s) {
        int index = kFirstIndex + s;
        SCOPED_TRACE("mouse index " + std::to_string(index));
        const auto& got = received[index];
        EXPECT_EQ(got.size(), sent[s].size());
        auto mismatch = std::mismatch(sent[s].begin(), sent[s].end(), got.begin(), got.end());
        if (mismatch.first != sent[s].end())
            ADD_FAILURE() << "packet " << mismatch.first - sent[s].begin() << " of this mouse: expected\n  " << *mismatch.first
                          << "\nlogged\n  " << (mismatch.second != got.end() ? *mismatch.second : "nothing");
        received.erase(index);
    }
    for (const auto& [index, stray] : received)
        ADD_FAILURE() << stray.size() << " records of mouse index " << index << ", which sent nothing";
}

}  // namespace
