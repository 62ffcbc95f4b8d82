// The X11 event loop. Events are read from the connection one buffer at a time and handled in
// order; the labels and controls are painted when nothing is queued; then each watched
// descriptor (kernel mice) gets one batch, and the loop waits only when nothing is ready.
#include "x11_driver.h"

#include "error_box.h"
#include "user32.h"

#include <poll.h>

#include <cstdio>
#include <cstdlib>
#include <exception>

X11Driver::X11Driver() = default;

X11Driver::~X11Driver() { SetRawInputReceiver(nullptr); }

void X11Driver::Initialize() {
    connection_ = std::make_unique<Connection>();
    signals_ = std::make_unique<EndingSignals>();
    // Raw input goes to the program only while its main window is the active window, and not
    // while an error box waits for the user.
    SetRawInputReceiver([this](HRAWINPUT packet) {
    if (windows_.empty() || showingError_ || !focus_ || !focus_->Active()) return;
        windows_.front()->Form().Perform(WM_INPUT, 0, reinterpret_cast<LPARAM>(packet));
    });
}

std::unique_ptr<FormWindow> X11Driver::CreateFormWindow(TForm& form) {
    auto window = std::make_unique<X11FormWindow>(*connection_, form);
    if (windows_.empty()) focus_ = std::make_unique<FocusTracker>(*connection_, window->Id());
    windows_.push_back(window.get());
    return window;
}

void X11Driver::Run(TApplication& application) {
    RunUntil([&] { return application.Terminated(); });
}

void X11Driver::ProcessMessages(TApplication& application) {
    auto done = [&] { return application.Terminated(); };
    HandleX(done);
    ReadWatched();
    HandleX(done);
    XSync(connection_->display, False);
}

// One error box at a time: what goes wrong while one is up goes to standard error alone.
void X11Driver::ShowError(const String& message) {
    std::fprintf(stderr, "Mistrel: %s\n", message.c_str());
    if (!connection_ || showingError_) return;
    showingError_ = true;
    ErrorBox box(*connection_, message);
    handlers_.push_back(&box);
    RunUntil([&] { return box.Closed() || Application->Terminated(); });
    handlers_.pop_back();
    showingError_ = false;
}

void X11Driver::RunUntil(const std::function<bool()>& done) {
    while (!done()) {
        HandleX(done);
        if (done()) break;
        if (!ReadWatched() && !signals_->Pending()) Wait();
    }
}

// Handles every event that has arrived, reading the connection until it is empty; paints what
// changed and sends the batched requests whenever the queue runs dry.
void X11Driver::HandleX(const std::function<bool()>& done) {
    while (!done()) {
        if (signals_->TakeRequest()) {
            CloseMainWindow();
            continue;
        }
        xcb_generic_event_t* event = connection_->QueuedEvent();
        if (!event) {
            for (auto* window : windows_) window->PaintChanged();
            XFlush(connection_->display);
            event = connection_->ReadEvent();
            if (!event) break;
        }
        Dispatch(*event);
        std::free(event);
    }
    XFlush(connection_->display);
}

// An exception from a handler is shown, and the loop goes on.
void X11Driver::Dispatch(const xcb_generic_event_t& event) {
    try {
        for (auto* handler : handlers_)
            if (handler->Handle(event)) return;
        if (focus_ && focus_->Handle(event)) return;
        for (auto* window : windows_)
            if (window->Handle(event)) return;
    } catch (const Exception& error) {
        ShowError(error.Message);
    } catch (const std::exception& error) {
        ShowError(error.what());
    }
}

// Gives one batch to each watched descriptor that is readable or had more left; returns whether
// any was read.
bool X11Driver::ReadWatched() {
    if (watches_.empty()) return false;
    std::vector<pollfd> fds;
    for (auto& watched : watches_) fds.push_back({watched.fd, POLLIN, 0});
    poll(fds.data(), fds.size(), 0);
    bool any = false;
    for (std::size_t i = 0; i < fds.size(); ++i)
        if ((fds[i].revents & POLLIN) || watches_[i].more) {
            any = true;
            watches_[i].more = false;
            try {
                watches_[i].more = watches_[i].ready();
            } catch (const Exception& error) {
                ShowError(error.Message);
            }
        }
    return any;
}

void X11Driver::Wait() {
    std::vector<pollfd> fds{{xcb_get_file_descriptor(connection_->xcb), POLLIN, 0}, {signals_->Descriptor(), POLLIN, 0}};
    for (auto& watched : watches_) fds.push_back({watched.fd, POLLIN, 0});
    poll(fds.data(), fds.size(), -1);
}

void X11Driver::CloseMainWindow() {
    if (!windows_.empty()) windows_.front()->Form().Perform(WM_CLOSE, 0, 0);
    else Application->Terminate();
}
