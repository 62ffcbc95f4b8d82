// An exception from an event handler on Windows: said on standard error, shown in one message box
// at a time, and the message loop goes on once the box is closed. The box's own message loop holds
// the thread that runs the program's loop, so a second thread acts as the user, with posted
// messages. A test program of its own, since the loop ends only with the application.
#include "principal.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace {

// The points the user moves the pointer to; the handler fails at the first two.
constexpr int kFailing[] = {10, 20};
constexpr int kAfterFailures = 30, kAfterBox = 40;

bool WaitUntil(const std::function<bool()>& condition) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// The system's message boxes called "Error" that are up now.
int ErrorBoxes() {
    int count = 0;
    for (HWND box = FindWindowExA(nullptr, nullptr, "#32770", "Error"); box; box = FindWindowExA(nullptr, box, "#32770", "Error"))
        if (IsWindowVisible(box)) ++count;
    return count;
}

void MovePointer(HWND window, int x) { PostMessageA(window, WM_MOUSEMOVE, 0, MAKELPARAM(x, x)); }

TEST(HandlerException, IsShownInOneBoxAtATimeAndTheLoopGoesOn) {
    char directory[MAX_PATH], path[MAX_PATH];
    ASSERT_TRUE(GetTempPathA(MAX_PATH, directory) && GetTempFileNameA(directory, "err", 0, path));
    ASSERT_TRUE(std::freopen(path, "w", stderr));

    Application->Initialize();
    Application->CreateForm(Form1);
    HWND window = FindWindowA("TForm", "Corvane");
    ASSERT_TRUE(window) << "no form window with the caption Corvane";
    // The points the form has heard of, one bit each; the system may add moves of its own.
    std::atomic<unsigned> seen = 0;
    Form1->OnMouseMove = [&](TObject*, TShiftState, int x, int) {
        seen |= 1u << (x / 10);
        for (int failing : kFailing)
            if (x == failing) throw Exception("failure at " + IntToStr(x));
    };
    auto saw = [&](int x) { return (seen & 1u << (x / 10)) != 0; };

    std::atomic<bool> loopEnded = false;
    bool boxShown = false, failuresHandled = false, boxClosed = false, loopWentOn = false;
    int boxesUp = 0;
    std::thread user([&] {
        MovePointer(window, kFailing[0]);
        boxShown = WaitUntil([] { return ErrorBoxes() > 0; });
        // The second failure comes within the box's loop; the next move is handled after it.
        MovePointer(window, kFailing[1]);
        MovePointer(window, kAfterFailures);
        failuresHandled = WaitUntil([&] { return saw(kAfterFailures); });
        boxesUp = ErrorBoxes();
        PostMessageA(FindWindowA("#32770", "Error"), WM_COMMAND, IDOK, 0);
        boxClosed = WaitUntil([] { return ErrorBoxes() == 0; });
        MovePointer(window, kAfterBox);
        loopWentOn = WaitUntil([&] { return saw(kAfterBox); });
        // The close ends the loop: a quit message would end a box still up, too.
        PostMessageA(window, WM_CLOSE, 0, 0);
        if (!WaitUntil([&] { return loopEnded.load(); })) PostMessageA(window, WM_NULL, 0, 0);
    });
    Application->Run();
    loopEnded = true;
    user.join();
    std::fflush(stderr);

    EXPECT_TRUE(boxShown) << "no message box called Error";
    EXPECT_TRUE(failuresHandled) << "the box's loop did not handle the form's messages";
    EXPECT_EQ(boxesUp, 1);
    EXPECT_TRUE(boxClosed);
    EXPECT_TRUE(loopWentOn) << "the loop did not go on after the box";
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    EXPECT_EQ(text.str(), "error_box_test: failure at 10\nerror_box_test: failure at 20\n");
    file.close();
    DeleteFileA(path);
}

}  // namespace
