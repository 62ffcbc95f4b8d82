// What the Wayland loop does with an exception from a handler, on the main window made in-process
// on sway: it says it on standard error, shows it in its error box (a second window), and goes on
// once the box is closed. The box's wait holds the thread that pumps the loop, so the loop runs
// on a thread of its own and the test acts as the user through virtual seat devices.
#include <gtest/gtest.h>

#include "failing_handler.h"
#include "headless_sway.h"
#include "loop_thread.h"
#include "principal.h"
#include "program_process.h"
#include "virtual_seat_devices.h"
#include "x_client.h"

#include <linux/input-event-codes.h>

#include <cstdlib>
#include <filesystem>

namespace {

bool ErrorBoxShown(const HeadlessSway& sway) { return sway.Query("get_tree").find("\"name\": \"Error\"") != std::string::npos; }

TEST(WaylandHandlerError, IsShownInABoxAndTheLoopGoesOnOnceItIsClosed) {
    HeadlessSway sway;
    VirtualSeatDevices devices(sway.SocketPath());
    devices.AddTo("seat0");
    setenv("WAYLAND_DISPLAY", sway.SocketPath().c_str(), 1);
    TempDirectory directory;  // for the form's log
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(directory.Path());
    {
        TApplication application;
        application.Initialize();
        // The form's code knows its form as the global one.
        application.CreateForm(Form1);
        TForm1* form = Form1;
        form->Show();
        FailingMouseMove handler(*form, 1);
        LoopThread loop([&] { application.ProcessMessages(); });

        // The window hears of the pointer once sway has placed it: the pointer moves until the
        // handler's failure shows the box.
        EXPECT_TRUE(WaitUntil([&] {
            devices.Move("seat0", 1, 1);
            return ErrorBoxShown(sway);
        })) << "no error box";
        // The box takes the focus: a key closes it.
        EXPECT_TRUE(WaitUntil([&] { return sway.Focused("Error"); })) << "the box did not take the focus";
        devices.Key("seat0", KEY_ENTER, true);
        devices.Key("seat0", KEY_ENTER, false);
        EXPECT_TRUE(WaitUntil([&] { return !ErrorBoxShown(sway); })) << "the box did not close";
        // The window has the pointer's motion again.
        devices.MoveTo("seat0", 20, 30, HeadlessSway::kOutputWidth, HeadlessSway::kOutputHeight);
        EXPECT_TRUE(WaitUntil([&] { return handler.LastAt(20, 30); })) << "the loop did not go on after the box";
        loop.Stop();
        form->Close();
        Form1 = nullptr;
    }
    std::filesystem::current_path(before);
    unsetenv("WAYLAND_DISPLAY");
}

}  // namespace
