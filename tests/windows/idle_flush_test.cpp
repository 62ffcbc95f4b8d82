// The Windows message loop writes out what the log buffers once it falls due, while the loop
// waits for messages: a record shows in log.txt without more records and without closing.
// A test program of its own, since the close ends the application for good.
#include "log_stream.h"
#include "principal.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

namespace {

std::string ReadLog() {
    std::ifstream in("log.txt", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(IdleFlush, ARecordReachesTheLogWhileTheLoopWaits) {
    Application->Initialize();
    Application->CreateForm(Form1);  // opens log.txt
    Form1->Show();
    HWND window = FindWindowA("TForm", "Corvane");
    ASSERT_TRUE(window) << "no form window with the caption Corvane";
    ASSERT_TRUE(logFile.is_open());
    logFile.write("one record\r\n");

    // The window is closed once the record is in the file, or after a generous bound.
    std::atomic<bool> seen = false;
    std::thread watcher([&] {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!(seen = ReadLog() == "one record\r\r\n") && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        PostMessageA(window, WM_CLOSE, 0, 0);
    });
    Application->Run();
    watcher.join();

    EXPECT_TRUE(seen) << "the record stayed in the log's buffer";
    std::error_code ignored;
    std::filesystem::remove("log.txt", ignored);
}

}  // namespace
