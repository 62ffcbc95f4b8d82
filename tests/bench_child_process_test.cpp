// The benchmark's processes run on the servers the benchmark gives them: a compositor that its
// own environment names (its user's Wayland session) is not theirs.
#include <gtest/gtest.h>

#include "child_process.h"
#include "headless_sway.h"
#include "program_process.h"
#include "x_client.h"
#include "xvfb.h"

#include <cstdlib>

namespace {

TEST(ChildProcessTest, MistrelOpensOnTheXServerGivenUnderAWaylandSession) {
    HeadlessSway session;
    Xvfb xvfb;
    ASSERT_EQ(setenv("WAYLAND_DISPLAY", session.SocketPath().c_str(), 1), 0);
    TempDirectory directory;
    ChildProcess mistrel({ProgramPath()}, directory.Path(), xvfb.Display(), ChildProcess::Output::Files);
    XClient client(xvfb.Display());
    EXPECT_TRUE(client.WaitForFocusedWindow("Corvane")) << ReadFile(directory.File("stderr.txt"));
    unsetenv("WAYLAND_DISPLAY");
}

}  // namespace
