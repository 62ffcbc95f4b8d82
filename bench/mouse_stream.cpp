// The injecting process: makes the mice, waits for the window's focus, sends the bursts.
#include "mouse_stream.h"

#include "slave_pointer.h"
#include "virtual_mice.h"
#include "x_client.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>

namespace {

// Runs of motion one way on each axis, long enough to cross the window, so that the tracks
// move all over it and clamp at its edges now and then.
void Step(int mouse, long round, int& dx, int& dy) {
    // The axis formulas match Roam. For mouse 0 at round 0: dx = 1 and dy = -1. At round 185 dx
    // turns negative, and at round 130 dy turns positive.
    dx = static_cast<int>((1 + (round + mouse) % 5) * (round / (185 + 37 * mouse) % 2 ? -1 : 1));
    dy = static_cast<int>((1 + (3 * round + mouse) % 4) * (round / (130 + 23 * mouse) % 2 ? 1 : -1));
}

// Runs in the child process, with the write end of ready, the read end of next and the write end
// of sent.
void Inject(const std::string& display, const std::string& window, const std::vector<long>& bursts, int ready, int next, int sent) {
    XClient client(display);
    SlavePointer xvfbMouse(client.display(), "Xvfb mouse");
    VirtualMice mice(client.display(), MouseStream::kMice - 1);
    char byte = 1;
    // If this byte is never written, the child ends. The parent's read then gets end-of-file and
    // throws.
    if (write(ready, &byte, 1) != 1) return;
    close(ready);
    auto focused = [&] {
        Window focus = client.Focus();
        return focus != None && focus != PointerRoot && client.Name(focus) == window;
    };
    if (!WaitUntil(focused, std::chrono::seconds(60))) {
        std::fprintf(stderr, "mistrel_bench: the window %s did not take the focus\n", window.c_str());
        return;
    }
    long round = 0;
    for (std::size_t burst = 0; burst < bursts.size(); ++burst) {
        // The first burst starts as soon as the focus arrives. Each later burst waits for the byte
        // that Next writes.
        if (burst > 0 && read(next, &byte, 1) != 1) return;
        // Rounds carry on across bursts, so the motion pattern never restarts. A burst of 300
        // packets is 100 rounds of 3 motions.
        for (long end = round + bursts[burst] / MouseStream::kMice; round < end; ++round) {
            int dx, dy;
            Step(0, round, dx, dy);
            xvfbMouse.Move(dx, dy);
            for (int mouse = 1; mouse < MouseStream::kMice; ++mouse) {
                Step(mouse, round, dx, dy);
                mice.Move(mouse - 1, dx, dy);
            }
        }
        // The sync returns only once the server has processed every motion of the burst.
        XSync(client.display(), False);
        // No byte is written for the first burst, because Next was never called for it.
        if (burst > 0 && write(sent, &byte, 1) != 1) return;
    }
    // Keeps the virtual mice alive until the parent closes its end of next, which the destructor
    // does.
    while (read(next, &byte, 1) > 0) {}
}

}  // namespace

MouseStream::MouseStream(const std::string& display, const std::string& window, const std::vector<long>& bursts) {
    int ready[2], next[2], sent[2];
    if (pipe(ready) != 0 || pipe(next) != 0 || pipe(sent) != 0) throw std::runtime_error("pipe failed");
    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
        close(ready[0]);
        close(next[1]);
        close(sent[0]);
        try {
            Inject(display, window, bursts, ready[1], next[0], sent[1]);
        } catch (const std::exception& error) {
            std::fprintf(stderr, "mistrel_bench: %s\n", error.what());
        }
        // The parent's objects (its Xvfb above all) belong to the parent: no destructors here.
        _exit(0);
    }
    close(ready[1]);
    close(next[0]);
    close(sent[1]);
    next_ = next[1];
    sent_ = sent[0];
    char byte = 0;
    // Blocks until the child has made its mice. End-of-file here means the child ended first.
    bool made = read(ready[0], &byte, 1) == 1;
    close(ready[0]);
    if (!made) throw std::runtime_error("the virtual mice could not be made");
}

MouseStream::~MouseStream() {
    // Closing next ends the child's drain loop, so the wait that follows can return.
    close(next_);
    close(sent_);
    waitpid(pid_, nullptr, 0);
}

void MouseStream::Next() {
    char byte = 1;
    // A byte goes out, then the call blocks until the child reports the burst as taken.
    if (write(next_, &byte, 1) != 1 || read(sent_, &byte, 1) != 1) throw std::runtime_error("the injecting process has ended");
}
