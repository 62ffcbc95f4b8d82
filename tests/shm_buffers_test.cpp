// The window's buffers on sway's wl_shm: what each holds to copy as the window changes size, and
// the buffers that cannot be made.
#include "shm_buffers.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>

#include "file_size_limit.h"
#include "headless_sway.h"
#include "wayland_display.h"

namespace {

class ShmBuffersTest : public ::testing::Test {
protected:
    // The compositor took every request the test made.
    void TearDown() override { EXPECT_GE(wl_display_roundtrip(display_.display), 0) << "error " << wl_display_get_error(display_.display); }

    HeadlessSway sway_;
    WaylandDisplay display_{sway_.SocketPath().c_str()};
};

// A buffer the compositor holds while the window grows and comes back to its size gathers only
// rectangles of its own size: the larger canvas's would be copied past the end of its rows and
// of its memory once it is released and taken again.
TEST_F(ShmBuffersTest, ABufferHeldThroughASizeRoundTripHoldsOnlyItsOwnRectangles) {
    ShmBuffers buffers(display_.shm);
    const PixelCanvas small(800, 600, clBtnFace), large(900, 700, clBtnFace);
    std::vector<ShmBuffer*> taken;
    for (const PixelCanvas* canvas : {&small, &large, &small}) {
        buffers.Changed(*canvas, {{0, 0, canvas->Width(), canvas->Height()}});
        ShmBuffer& buffer = buffers.Take(*canvas);
        // The compositor holds it: it is never released here.
        buffer.Attached();
        taken.push_back(&buffer);
    }
    for (const ShmBuffer* buffer : taken)
        for (const PixelRect& rect : buffer->stale)
            EXPECT_TRUE(rect.x >= 0 && rect.y >= 0 && rect.x + rect.width <= buffer->Width() && rect.y + rect.height <= buffer->Height())
                << "a " << buffer->Width() << " x " << buffer->Height() << " buffer holds (" << rect.x << ", " << rect.y << ") "
                << rect.width << " x " << rect.height;
}

// What changed over several paints is copied once: a rectangle within one the buffer already
// holds to copy adds nothing, and one around those it holds takes their place.
TEST_F(ShmBuffersTest, ABufferHoldsEachChangedRectangleOnce) {
    ShmBuffers buffers(display_.shm);
    const PixelCanvas canvas(200, 100, clBtnFace);
    ShmBuffer& buffer = buffers.Take(canvas);
    buffer.Attached();
    const PixelRect memo{10, 20, 150, 60}, row{12, 70, 140, 10}, label{5, 5, 40, 10}, whole{0, 0, 200, 100};
    buffers.Changed(canvas, {memo, row, label});
    buffers.Changed(canvas, {memo, row});
    ASSERT_EQ(buffer.stale.size(), 2u);
    EXPECT_EQ(buffer.stale[0].x, memo.x);
    EXPECT_EQ(buffer.stale[1].x, label.x);
    buffers.Changed(canvas, {whole});
    ASSERT_EQ(buffer.stale.size(), 1u);
    EXPECT_EQ(buffer.stale[0].width, whole.width);
}

struct RefusedSize {
    const char* name;
    int width, height;
    const char* message;
};

class ShmBufferRefusal : public ShmBuffersTest, public ::testing::WithParamInterface<RefusedSize> {};

// A buffer larger than wl_shm takes (a pool's size is a signed 32-bit number) is refused with its
// size before anything is sent: the compositor sees no pool of a size wrapped round.
TEST_P(ShmBufferRefusal, IsSaidBeforeAnythingIsSent) {
    try {
        ShmBuffer buffer(display_.shm, GetParam().width, GetParam().height);
        ADD_FAILURE() << "the buffer was made";
    } catch (const Exception& error) {
        EXPECT_EQ(error.Message, GetParam().message);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, ShmBufferRefusal,
    ::testing::Values(RefusedSize{"WrapsToNegative", 23200, 23200,
                                  "a window of 23,200 x 23,200 pixels needs a 2,152,960,000-byte buffer, larger than the compositor takes "
                                  "(2,147,483,647 bytes at most)"},
                      RefusedSize{"WrapsToZero", 32768, 32768,
                                  "a window of 32,768 x 32,768 pixels needs a 4,294,967,296-byte buffer, larger than the compositor takes "
                                  "(2,147,483,647 bytes at most)"},
                      RefusedSize{"OneByteOver", 16384, 32768,
                                  "a window of 16,384 x 32,768 pixels needs a 2,147,483,648-byte buffer, larger than the compositor takes "
                                  "(2,147,483,647 bytes at most)"}),
    [](const auto& info) { return std::string(info.param.name); });

// The buffer's memory file as the compositor gets it: its memory taken when the buffer is made
// (memory that cannot be had fails then, not at a later write), and sealed against shrinking.
TEST_F(ShmBuffersTest, ItsMemoryFileIsTakenWholeAndCannotShrink) {
    ShmBuffer buffer(display_.shm, 688, 349);
    // The file is reached through its mapping, which /proc/self/map_files names by its addresses.
    std::ifstream maps("/proc/self/maps");
    std::string line, addresses;
    while (std::getline(maps, line))
        if (line.find("/memfd:mistrel-buffer") != std::string::npos) addresses = line.substr(0, line.find(' '));
    ASSERT_FALSE(addresses.empty()) << "no mapping of the buffer's memory file";
    const int fd = open(("/proc/self/map_files/" + addresses).c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0) << std::strerror(errno);
    struct stat file {};
    ASSERT_EQ(fstat(fd, &file), 0);
    EXPECT_EQ(file.st_size, 960'448);
    EXPECT_GE(file.st_blocks * 512, 960'448) << "the memory is not taken";
    EXPECT_NE(fcntl(fd, F_GET_SEALS) & F_SEAL_SHRINK, 0);
    EXPECT_NE(ftruncate(fd, 0), 0) << "the file shrank";
    close(fd);
}

// A buffer whose memory file cannot grow to its size says why, with the size.
TEST_F(ShmBuffersTest, ABufferPastAFileSizeLimitSaysWhy) {
    std::string said;
    WithFileSizeLimit(100 * 1024, [&] {
        try {
            ShmBuffer buffer(display_.shm, 688, 349);
        } catch (const Exception& error) {
            said = error.Message;
        }
    });
    EXPECT_EQ(said, "cannot make a 960,448-byte buffer for the window: File too large");
}

}  // namespace
