// What the X11 event loop does with an exception from an event handler, on the main window made
// in-process: it says it on standard error, shows it in one error box at a time, keeps reading
// raw input (and drops it) while the box is up, and goes on once the box is closed. The box's wait
// holds the thread that pumps the loop, so the loop runs on a thread of its own here and the test
// acts as the user through a connection of its own.
#include <gtest/gtest.h>

#include "failing_handler.h"
#include "in_process_program.h"
#include "log_records.h"
#include "loop_thread.h"
#include "virtual_mice.h"

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <optional>

namespace {

// Standard error into a file for as long as it lives, readable while it is written.
class StandardErrorFile {
public:
    StandardErrorFile() : path_(directory_.File("stderr.txt")), saved_(dup(2)) {
        std::fflush(stderr);
        std::FILE* file = std::fopen(path_.c_str(), "w");
        dup2(fileno(file), 2);
        std::fclose(file);
    }
    ~StandardErrorFile() {
        std::fflush(stderr);
        dup2(saved_, 2);
        close(saved_);
    }
    // How many lines the file holds that are exactly this one.
    int Count(const std::string& line) const {
        std::ifstream file(path_);
        int count = 0;
        for (std::string read; std::getline(file, read);) count += read == line;
        return count;
    }

private:
    TempDirectory directory_;
    std::string path_;
    int saved_;
};

std::string ErrorLine(int n) { return "Mistrel: " + FailingMouseMove::Message(n); }

class HandlerException : public testing::Test {
protected:
    // The loop runs on its own thread until StopLoop; the program's state is the test's again after.
    void StartLoop() {
        loop_.emplace([this] { program_.Pump(); });
    }
    // Closes any box still up, so that a box that outlived its test does not hold the loop.
    void StopLoop() {
        if (!loop_) return;
        XClient closer(program_.Display());
        WaitUntil([&] {
            for (Window box : ErrorBoxes(closer)) closer.RequestClose(box);
            return ErrorBoxes(closer).empty();
        });
        loop_.reset();
    }

    // A handler that fails on its first calls, in place of the form's own until the test ends.
    FailingMouseMove& Fail(int failures) { return handler_.emplace(program_.Form(), failures); }

    // The boxes took the focus; the window gets it back, as the tests after this one find it.
    void TearDown() override {
        StopLoop();
        handler_.reset();
        XClient& client = program_.Client();
        XSetInputFocus(client.display(), program_.FormWindow(), RevertToParent, CurrentTime);
        EXPECT_TRUE(program_.PumpUntil([&] { return client.Focus() == program_.FormWindow(); }));
    }

    InProcessProgram& program_ = InProcessProgram::Get();
    XClient user_{program_.Display()};
    std::optional<FailingMouseMove> handler_;
    std::optional<LoopThread> loop_;
};

TEST_F(HandlerException, IsShownInABoxAndOnStandardErrorAndTheLoopGoesOn) {
    StandardErrorFile standardError;
    FailingMouseMove& handler = Fail(1);
    StartLoop();
    MovePointer(user_, program_.FormWindow(), 10, 10);
    auto box = user_.WaitForWindow("Error");
    ASSERT_TRUE(box) << "no error box";
    EXPECT_TRUE(WaitUntil([&] { return standardError.Count(ErrorLine(1)) == 1; }));

    user_.RequestClose(*box);
    EXPECT_TRUE(WaitUntil([&] { return ErrorBoxes(user_).empty(); }));
    MovePointer(user_, program_.FormWindow(), 20, 20);
    EXPECT_TRUE(WaitUntil([&] { return handler.LastAt(20, 20); })) << "the loop did not go on after the box";
}

TEST_F(HandlerException, WhileTheBoxIsUpGoesToStandardErrorAlone) {
    StandardErrorFile standardError;
    FailingMouseMove& handler = Fail(2);
    StartLoop();
    MovePointer(user_, program_.FormWindow(), 10, 10);
    ASSERT_TRUE(user_.WaitForWindow("Error")) << "no error box";
    // The second motion fails within the box's wait; the third one is handled after that failure.
    MovePointer(user_, program_.FormWindow(), 20, 20);
    MovePointer(user_, program_.FormWindow(), 30, 30);
    ASSERT_TRUE(WaitUntil([&] { return handler.LastAt(30, 30); })) << "the box's wait did not handle the pointer's motion";

    EXPECT_EQ(ErrorBoxes(user_).size(), 1u);
    EXPECT_EQ(standardError.Count(ErrorLine(1)), 1);
    EXPECT_EQ(standardError.Count(ErrorLine(2)), 1);
}

TEST_F(HandlerException, RawInputWhileTheBoxIsUpIsReadAndMakesNoRecord) {
    VirtualMice mice(user_.display(), 1);
    TMemo& memo = *program_.Form().Memo1;
    int before = MemoRecords(memo);
    mice.Move(0, 1, 0);
    mice.Sync();
    ASSERT_TRUE(program_.PumpUntil([&] { return MemoRecords(memo) == before + 1; })) << "the mouse makes no record at all";

    FailingMouseMove& handler = Fail(1);
    StartLoop();
    MovePointer(user_, program_.FormWindow(), 10, 10);
    auto box = user_.WaitForWindow("Error");
    ASSERT_TRUE(box) << "no error box";
    for (int i = 0; i < 5; ++i) mice.Move(0, 1, 0);
    mice.Sync();
    // The server sends events in order: once the form hears of this motion, the raw events sent
    // before it have been read.
    MovePointer(user_, program_.FormWindow(), 40, 40);
    ASSERT_TRUE(WaitUntil([&] { return handler.LastAt(40, 40); })) << "the box's wait did not handle the pointer's motion";
    user_.RequestClose(*box);
    StopLoop();
    EXPECT_EQ(MemoRecords(memo), before + 1) << "a record was made while the box was up";

    // The user gives the window the focus again, and its mice are recorded again.
    XSetInputFocus(user_.display(), program_.FormWindow(), RevertToParent, CurrentTime);
    mice.Move(0, 1, 0);
    mice.Sync();
    EXPECT_TRUE(program_.PumpUntil([&] { return MemoRecords(memo) == before + 2; })) << "no record after the box was closed";
}

}  // namespace
