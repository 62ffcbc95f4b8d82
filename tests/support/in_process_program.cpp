// Creating the main window in-process, exactly as the entry does, but without its blocking loop.
#include "in_process_program.h"

#include <unistd.h>

#include <stdexcept>
#include <thread>

// A function-local static: built on the first call only, and destroyed at exit.
InProcessProgram& InProcessProgram::Get() {
    static InProcessProgram program;
    return program;
}

InProcessProgram::InProcessProgram() : xvfb_({}, Xvfb::Ending::WithLastClient) {
    // Set before anything of the program runs, for every X connection later made from DISPLAY.
    setenv("DISPLAY", xvfb_.Display().c_str(), 1);
    // Files the program writes by relative path land in the test's directory.
    if (chdir(directory_.Path().c_str()) != 0) throw std::runtime_error("cannot enter " + directory_.Path());
    client_ = std::make_unique<XClient>(xvfb_.Display());
    Application->Initialize();
    Application->CreateForm(Form1);
    Form1->Show();
    // Pumps until a root child named "Corvane" exists and holds the focus.
    bool shown = PumpUntil([&] {
        for (Window window : client_->Children(DefaultRootWindow(client_->display())))
            if (client_->Name(window) == "Corvane") window_ = window;
        return window_ && client_->Focus() == window_;
    });
    if (!shown) throw std::runtime_error("the main window did not show with the focus");
    // One more pump, so the first paint has gone out before Get returns.
    Pump();
}

void InProcessProgram::Pump() {
    Application->ProcessMessages();
    XSync(client_->display(), False);
    Application->ProcessMessages();
}

bool InProcessProgram::PumpUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
        Pump();
        if (condition()) return true;
        // The condition is checked after every pump, at least once even with a zero timeout.
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}
