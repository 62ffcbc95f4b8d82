// The X11 event loop. Events are read from the connection one buffer at a time and handled in
// order; the drawing requests go out whenever nothing is queued, and the labels and controls are
// painted then too, but at most once a display frame, so that a stream of packets costs about
// sixty paints a second and the picture is never more than a frame behind. Then each watched
// descriptor (kernel mice) gets one batch, and the loop waits only when nothing is ready.
#include "x11_driver.h"

#include "error_box.h"
#include "user32.h"

#include <poll.h>

#include <algorithm>
#include <cstdlib>

namespace {

constexpr std::chrono::milliseconds kFrame{16};

}  // namespace

X11Driver::X11Driver() = default;

X11Driver::~X11Driver() { SetRawInputReceiver(nullptr); }

void X11Driver::Initialize() {
    connection_ = std::make_unique<Connection>();
    signals_ = std::make_unique<EndingSignals>();
    // Raw input goes to the program only while its main window is the active window, and not
    // while an error box waits for the user.
    SetRawInputReceiver([this](HRAWINPUT packet) {
        if (windows_.empty() || ShowingError() || !focus_ || !focus_->Active()) return;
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
    for (auto* window : windows_) window->PaintChanged();
    XSync(connection_->display, False);
}

void X11Driver::ShowErrorBox(const String& message) {
    if (!connection_) return;
    ErrorBox box(*connection_, message);
    handlers_.push_back(&box);
    RunUntil([&] { return box.Closed() || Application->Terminated(); });
    handlers_.pop_back();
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
            PaintWhenDue();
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
    } catch (...) {
        ShowError(CaughtExceptionMessage());
    }
}

void X11Driver::PaintWhenDue() {
    bool changed = false;
    for (auto* window : windows_) changed = changed || window->Changed();
    if (!changed) return;
    auto now = std::chrono::steady_clock::now();
    if (now < lastPaint_ + kFrame) {
        paintDue_ = lastPaint_ + kFrame;
        return;
    }
    for (auto* window : windows_) window->PaintChanged();
    lastPaint_ = now;
    paintDue_.reset();
}

bool X11Driver::ReadWatched() {
    if (watches_.empty()) return false;
    std::vector<pollfd> fds;
    for (auto& watched : watches_) fds.push_back({watched.fd, POLLIN, 0});
    if (poll(fds.data(), fds.size(), 0) <= 0) return false;
    bool any = false;
    for (std::size_t i = 0; i < fds.size(); ++i)
        if (fds[i].revents & POLLIN) {
            any = true;
            try {
                watches_[i].ready();
            } catch (const Exception& error) {
                ShowError(error.Message);
            }
        }
    return any;
}

void X11Driver::Wait() {
    std::vector<pollfd> fds{{xcb_get_file_descriptor(connection_->xcb), POLLIN, 0}, {signals_->Descriptor(), POLLIN, 0}};
    for (auto& watched : watches_) fds.push_back({watched.fd, POLLIN, 0});
    int timeout = -1;
    if (paintDue_) {
        auto left = std::chrono::ceil<std::chrono::milliseconds>(*paintDue_ - std::chrono::steady_clock::now());
        timeout = static_cast<int>(std::max<std::chrono::milliseconds::rep>(0, left.count()));
    }
    poll(fds.data(), fds.size(), timeout);
}

void X11Driver::CloseMainWindow() {
    if (!windows_.empty()) windows_.front()->Form().Perform(WM_CLOSE, 0, 0);
    else Application->Terminate();
}
