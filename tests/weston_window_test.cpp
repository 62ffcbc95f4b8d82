// The program's Wayland window on weston 10 (headless, drawn by pixman): weston offers no
// server-side frames, so the frame library draws the window's own, and no seat, so there is no
// input; what is checked is that the form's picture shows inside that frame. (weston showed the
// buffers of the format without alpha, XRGB8888, all black.)
#include <gtest/gtest.h>

#include "program_process.h"
#include "x_client.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

namespace {

// weston on its headless back end, in a runtime directory of the test's, stopped at the end. Its
// pictures come from weston-screenshooter, which weston serves only with --debug.
class HeadlessWeston {
public:
    static constexpr const char* kSocket = "mistrel-weston";

    HeadlessWeston() {
        pid_ = fork();
        if (pid_ == 0) {
            setenv("XDG_RUNTIME_DIR", runtime_.Path().c_str(), 1);
            const std::string log = runtime_.File("weston.log");
            execlp("weston", "weston", "--backend=headless-backend.so", "--use-pixman", "--debug", "--socket", kSocket, "--width=1024",
                   "--height=768", "--idle-time=0", ("--log=" + log).c_str(), nullptr);
            _exit(127);
        }
        if (pid_ < 0 || !WaitUntil([&] { return std::filesystem::exists(SocketPath()); }))
            throw std::runtime_error("weston did not start: " + ReadFile(runtime_.File("weston.log")));
    }
    ~HeadlessWeston() {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    HeadlessWeston(const HeadlessWeston&) = delete;
    HeadlessWeston& operator=(const HeadlessWeston&) = delete;

    std::string SocketPath() const { return runtime_.File(kSocket); }

    // How many pixels of the output's picture are of the colour (0xRRGGBB); -1 without a picture.
    long CountPixels(std::uint32_t color) const {
        const std::string dir = runtime_.Path();
        const std::string command = "cd " + dir + " && rm -f *.png shot.ppm && XDG_RUNTIME_DIR=" + dir + " WAYLAND_DISPLAY=" + kSocket +
                                    " weston-screenshooter >/dev/null 2>&1 && convert *.png -alpha off ppm:shot.ppm";
        if (std::system(command.c_str()) != 0) return -1;
        const std::string ppm = ReadFile(runtime_.File("shot.ppm"));
        // "P6\n<width> <height>\n255\n" and the rows.
        std::size_t start = 0;
        for (int lines = 0; lines < 3 && start != std::string::npos; ++lines) start = ppm.find('\n', start) + 1;
        long count = 0;
        for (std::size_t i = start; i + 2 < ppm.size(); i += 3) {
            const auto byte = [&](std::size_t k) { return static_cast<std::uint32_t>(static_cast<unsigned char>(ppm[k])); };
            count += (byte(i) << 16 | byte(i + 1) << 8 | byte(i + 2)) == color;
        }
        return count;
    }

private:
    TempDirectory runtime_;
    pid_t pid_ = -1;
};

TEST(WestonWindow, ShowsTheFormInsideTheFramesOwnFrame) {
    HeadlessWeston weston;
    TempDirectory directory;
    ProgramProcess program(directory.Path(), "", weston.SocketPath());
    // Most of the client area, 688 × 349, is the form's background.
    constexpr std::uint32_t kBackground = 0xD4D0C8;
    long shown = 0;
    EXPECT_TRUE(WaitUntil([&] { return (shown = weston.CountPixels(kBackground)) > 688 * 349 / 2; }))
        << shown << " pixels of the background; " << program.Stderr();
    program.Signal(SIGTERM);
    EXPECT_EQ(program.Wait(), 0) << program.Stderr();
}

}  // namespace
