// Closing the main window on Windows from outside: the message loop ends and the window stays.
// A test program of its own, since the close ends the application for good.
#include "principal.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

// The close comes from another thread, as it would from another program, and is handled inside
// the loop's message calls: the loop must end all the same. The window stays, since the system's
// own handling of WM_CLOSE, which destroys it, is not asked.
TEST(MainWindowClose, FromOutsideEndsTheLoopAndKeepsTheWindow) {
    Application->Initialize();
    Application->CreateForm(Form1);
    Form1->Show();
    HWND window = FindWindowA("TForm", "Corvane");
    ASSERT_TRUE(window) << "no form window with the caption Corvane";
    std::atomic<bool> loopEnded = false, wokenUp = false;
    LRESULT result = -1;
    std::thread closer([&] {
        result = SendMessageA(window, WM_CLOSE, 0, 0);
        // Should the loop go on waiting, a posted message wakes it, so that the test can end.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!loopEnded && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (!loopEnded) {
            wokenUp = true;
            PostMessageA(window, WM_NULL, 0, 0);
        }
    });
    Application->Run();
    loopEnded = true;
    closer.join();

    EXPECT_FALSE(wokenUp) << "the loop went on after the close";
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(Application->Terminated());
    EXPECT_TRUE(IsWindow(window));
}

}  // namespace
