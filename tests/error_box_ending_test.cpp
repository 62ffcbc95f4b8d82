// An ending signal while the error box is up closes the program as it does at any other time: the
// main window closes, its log is complete, and the loop ends. A test program of its own, since the
// close ends the in-process application for good.
#include <gtest/gtest.h>

#include "failing_handler.h"
#include "in_process_program.h"
#include "log_records.h"
#include "virtual_mice.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <thread>

namespace {

// Enough records that the log holds some of them in its buffer, not yet in the file.
constexpr int kPackets = 50;

TEST(ErrorBoxEnding, AnEndingSignalWhileTheBoxIsUpClosesTheProgramWithItsLogComplete) {
    InProcessProgram& program = InProcessProgram::Get();
    XClient injector(program.Display());
    VirtualMice mice(injector.display(), 1);
    for (int i = 0; i < kPackets; ++i) mice.Move(0, 1, 0);
    mice.Sync();
    const TMemo& memo = *program.Form().Memo1;
    ASSERT_TRUE(program.PumpUntil([&] { return MemoRecords(memo) == kPackets; }));

    FailingMouseMove handler(program.Form(), 1);
    std::atomic<bool> loopEnded = false, boxShown = false, rescued = false;
    std::thread user([&] {
        XClient client(program.Display());
        MovePointer(client, program.FormWindow(), 10, 10);
        auto box = client.WaitForWindow("Error");
        boxShown = box.has_value();
        if (box) kill(getpid(), SIGTERM);
        // Should the signal leave the loop waiting, the box and the window are closed so that
        // the test ends.
        if (!WaitUntil([&] { return loopEnded.load(); }, std::chrono::seconds(30))) {
            rescued = true;
            for (Window open : ErrorBoxes(client)) client.RequestClose(open);
            client.RequestClose(program.FormWindow());
        }
    });
    Application->Run();
    loopEnded = true;
    user.join();

    EXPECT_TRUE(boxShown);
    EXPECT_FALSE(rescued) << "the signal did not end the loop while the box was up";
    EXPECT_TRUE(Application->Terminated());
    XClient client(program.Display());
    EXPECT_TRUE(ErrorBoxes(client).empty());
    std::vector<std::string> records = LogRecords(ReadFile(program.Directory().File("log.txt")));
    EXPECT_EQ(records.size(), static_cast<std::size_t>(kPackets));
}

}  // namespace
