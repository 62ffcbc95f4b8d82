// The X11 driver: opens the display, makes the form windows and runs the one event loop that
// turns X events, raw input and signals into the forms' messages.
#include "connection.h"
#include "driver.h"
#include "error_box.h"
#include "form_window.h"
#include "raw_input.h"

#include <poll.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <fcntl.h>

namespace {

// Signals that ask the program to end; the loop closes the main form as the user would.
volatile std::sig_atomic_t closeRequested = 0;
int wakeFd = -1;

void OnCloseSignal(int) {
    closeRequested = 1;
    char byte = 0;
    [[maybe_unused]] auto ignored = write(wakeFd, &byte, 1);
}

class X11Platform : public PlatformDriver {
public:
    ~X11Platform() override { SetRawInputSources({}); }

    void Initialize() override {
        connection_ = std::make_unique<Connection>();
        rawInput_ = std::make_unique<X11RawInput>(*connection_);
        if (rawInput_->Available()) SetRawInputSources({rawInput_.get()});
        ReplaceModule("user32.dll", &User32Module());
        // Raw input goes to the program only while its main window has the focus.
        SetRawInputReceiver([this](HRAWINPUT packet) {
            auto& main = static_cast<X11FormWindow&>(Application->MainForm->Window());
            if (main.Focused()) Application->MainForm->Perform(WM_INPUT, 0, reinterpret_cast<LPARAM>(packet));
        });
        int fds[2];
        if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
            wakeFd = fds[1];
            wakeRead_ = fds[0];
            struct sigaction action{};
            action.sa_handler = OnCloseSignal;
            for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
        }
    }

    std::unique_ptr<FormWindow> CreateFormWindow(TForm& form) override {
        auto window = std::make_unique<X11FormWindow>(*connection_, form);
        windows_.push_back(window.get());
        return window;
    }

    void Run(TApplication& application) override {
        while (!application.Terminated()) {
            HandleQueued(application);
            if (!application.Terminated() && !closeRequested) WaitForInput();
        }
    }

    // Also waits until the server has carried out every request sent, so that what was drawn is
    // on the screen when it returns.
    void ProcessMessages(TApplication& application) override {
        HandleQueued(application);
        XSync(connection_->display, False);
    }

    void ShowError(const String& message) override {
        std::fprintf(stderr, "Mistrel: %s\n", message.c_str());
        if (connection_) ShowErrorBox(*connection_, message);
    }

private:
    // Handles every event that has arrived, then paints what changed and sends the batched
    // requests: output goes out only when the queue is empty.
    void HandleQueued(TApplication& application) {
        Display* display = connection_->display;
        while (!application.Terminated()) {
            if (closeRequested) {
                closeRequested = 0;
                application.MainForm->Perform(WM_CLOSE, 0, 0);
                continue;
            }
            if (XEventsQueued(display, QueuedAlready) == 0) {
                for (auto* window : windows_) window->PaintChanged();
                XFlush(display);
                if (XEventsQueued(display, QueuedAfterReading) == 0) break;
            }
            XEvent event;
            XNextEvent(display, &event);
            Handle(application, event);
        }
        XFlush(display);
    }

    void Handle(TApplication&, XEvent& event) {
        if (rawInput_->IsInputEvent(event)) {
            rawInput_->Read(event);
            return;
        }
        for (auto* window : windows_)
            if (window->Handle(event)) return;
    }

    void WaitForInput() {
        pollfd fds[] = {{ConnectionNumber(connection_->display), POLLIN, 0}, {wakeRead_, POLLIN, 0}};
        if (poll(fds, wakeRead_ >= 0 ? 2 : 1, -1) > 0 && fds[1].revents & POLLIN) {
            char bytes[16];
            while (read(wakeRead_, bytes, sizeof bytes) > 0) {}
        }
    }

    std::unique_ptr<Connection> connection_;
    std::unique_ptr<X11RawInput> rawInput_;
    std::vector<X11FormWindow*> windows_;
    int wakeRead_ = -1;
};

}  // namespace

std::unique_ptr<PlatformDriver> CreatePlatformDriver() { return std::make_unique<X11Platform>(); }
